#pragma once

#include "engine/rowstate.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <vector>

class VideoList;
struct Tconv_video;

// The grid: a view of the entries, one row each, in the order the user sees them.
// It keeps only that order; the eleven cells of a row are made in data() from the
// row's entry, so they always show its state, in the current language. Rows are
// found by VideoID, never by position, since the user moves and removes them at
// any moment. EntryRows adds and removes rows and says when an entry changed.
class VideoGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        StateRole = Qt::UserRole + 1, // RowState
        VideoIdRole,                  // QString
    };

    explicit VideoGridModel(const VideoList &videos, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Appends the row of the entry at listIndex in the video list.
    void appendRow(int listIndex);
    void clear();
    // The entry of row changed: every cell of it is drawn again.
    void rowChanged(int row);
    // Texts of every row are drawn again, as after a change of language.
    void allRowsChanged();

    // The cells as the slides show them, by row and column index.
    QString text(int row, int column) const;
    int number(int row, int column) const;
    QImage picture(int row, int column) const;
    // A hint that explains a cell's text, such as why a conversion failed.
    QString hint(int row, int column) const;
    RowState state(int row) const;

    // The entry shown at row, or nullptr.
    const Tconv_video *entryAt(int row) const;
    // Index of the row of videoId, or -1.
    int GetRowbyVideoID(const QString &videoId) const;

private:
    bool validCell(int row, int column) const;

    const VideoList &m_videos;
    // The list index of each row's entry.
    std::vector<int> m_rows;
    // VideoID -> row, rebuilt lazily after rows move or disappear.
    mutable QHash<QString, int> m_rowByVideoId;
    mutable bool m_indexValid = true;
};
