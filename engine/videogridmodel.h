#pragma once

#include "engine/rowstate.h"

#include <QAbstractTableModel>
#include <QImage>

class EntryRows;
struct Tconv_video;

// The grid: the slides of EntryRows, one row each, in its order. It holds nothing of
// its own but the number of rows it has announced; it turns EntryRows' signals into
// the model's, and makes the eleven cells of a row in data() from the row's entry, so
// they always show its state, in the current language. A drag in the view comes in
// as moveRows() and is handed to EntryRows, which makes the move and tells it back.
class VideoGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        StateRole = Qt::UserRole + 1, // RowState
        VideoIdRole,                  // QString
    };

    explicit VideoGridModel(EntryRows &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Asks EntryRows to move one row; destinationChild is the row before which it
    // lands, counted before the move.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    // Texts of every row are drawn again, as after a change of language.
    void allRowsChanged();

    // The cells as the slides show them, by row and column index.
    QString text(int row, int column) const;
    int number(int row, int column) const;
    QImage picture(int row, int column) const;
    // A hint that explains a cell's text, such as why a conversion failed.
    QString hint(int row, int column) const;
    // The slide as a screen reader reads it, one line from the texts it shows:
    // "clip.mp4, Converting file..., 17 %, Ready in: 0 min 11 sec". Every cell
    // answers it as Qt::AccessibleTextRole, and the details line with the reason
    // of a failure as Qt::AccessibleDescriptionRole.
    QString spokenText(int row) const;
    QString spokenDetails(int row) const;
    RowState state(int row) const;

    // The entry shown at row, or nullptr.
    const Tconv_video *entryAt(int row) const;
    // Index of the row of videoId, or -1.
    int GetRowbyVideoID(const QString &videoId) const;

private:
    void added(int row);
    void changed(const QString &videoId);
    void removed(int row);
    void cleared();
    void moved(int from, int to);
    bool validCell(int row, int column) const;

    EntryRows &m_rows;
    // The rows announced so far. Each signal of EntryRows comes once the list has
    // changed; until the model has told its views, they go on counting the old rows.
    int m_shownRows = 0;
};
