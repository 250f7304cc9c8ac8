#pragma once

#include "engine/rowstate.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>
#include <vector>

// The grid's rows: the store of every entry's visible state. Each cell holds a
// text and, for picture columns, a picture; each row holds its entry's RowState,
// handed to views on every cell as StateRole. Rows are found by the text of their
// key column (the VideoID), never by position, since the user moves and removes
// them at any moment. EntryRows, which says what each column holds, is the only
// writer.
class VideoGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        StateRole = Qt::UserRole + 1, // RowState
        VideoIdRole,                  // QString
    };

    VideoGridModel(int columnCount, int keyColumn, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // Appends a row of empty cells and returns its index.
    int appendRow();
    void clear();

    // Cell access by row and column index. Setters on a row that does not exist
    // change nothing and return false.
    QString text(int row, int column) const;
    bool setText(int row, int column, const QString &text);
    int number(int row, int column) const;
    bool setNumber(int row, int column, qint64 value);
    QImage picture(int row, int column) const;
    bool setPicture(int row, int column, const QImage &picture);
    // A hint that explains a cell's text, such as why a conversion failed. It belongs
    // to the text it was set for: a new text clears it.
    QString hint(int row, int column) const;
    bool setHint(int row, int column, const QString &hint);

    RowState state(int row) const;
    bool setState(int row, RowState state);

    // Index of the first row whose VideoID cell equals videoId, or -1.
    int GetRowbyVideoID(const QString &videoId) const;

private:
    struct Row {
        explicit Row(int columns) : text(size_t(columns)), picture(size_t(columns)), hint(size_t(columns)) {}

        std::vector<QString> text;
        std::vector<QImage> picture;
        std::vector<QString> hint;
        RowState state = RowState::Probing;
    };

    bool validCell(int row, int column) const;
    void cellChanged(int row, int column, int role);

    const int m_columnCount;
    const int m_keyColumn;
    std::vector<Row> m_rows;
    // VideoID -> row, rebuilt lazily after rows move or disappear.
    mutable QHash<QString, int> m_rowByVideoId;
    mutable bool m_indexValid = true;
};
