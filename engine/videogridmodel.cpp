/*
 * Turns the entries of EntryRows into the cells, pictures, tooltips and spoken lines of a table,
 * each made afresh when asked for. A view's data() call checks the cell with validCell(), fetches
 * the entry and hands it to the free functions below, which text(), picture() and spokenText()
 * share. Changes run the other way: a signal of EntryRows reaches a private method, which sets its
 * update of m_shownRows between Qt's begin and end calls. moveRows() passes on a request, and the
 * grid changes once the moved signal arrives.
 */
#include "engine/videogridmodel.h"

#include "engine/detailstext.h"
#include "engine/entryrows.h"
#include "engine/gridcolumn.h"
#include "engine/statewords.h"
#include "engine/videolist.h"
#include "i18n/translate.h"
#include "shell/systemfilename.h"

#include <algorithm>

namespace {
// The action cell's text: the state word of the Parts' rows.
QString stateWordOf(RowState state)
{
    switch (ActionOf(state)) {
    case RowAction::None:
        return StateWord::Probing;
    case RowAction::Convert:
        return StateWord::Convert;
    case RowAction::Stop:
        return StateWord::StopConv;
    case RowAction::Play:
        return StateWord::Play;
    }
    return StateWord::Probing;
}

// The status line under the bar. A slide that has not been queued yet shows none.
QString statusOf(const Tconv_video &entry)
{
    switch (entry.State) {
    case RowState::Probing:
        return {};
    case RowState::Ready:
        return entry.Probed.unreadable ? Translate(StatusText::Unreadable) : QString();
    case RowState::Waiting:
    case RowState::Starting:
        // The line keeps saying the entry waits until the encoder is launched.
        return Translate(StatusText::Waiting);
    case RowState::Running:
        // An estimate of 0 seconds is still an estimate; a negative one, such as the initial -1,
        // falls back to the converting text.
        return entry.RemainingSeconds >= 0 ? EntryRows::estimateText(entry.RemainingSeconds)
                                           : Translate(StatusText::Converting);
    case RowState::Done:
        return Translate(StatusText::ReadyToPlay);
    case RowState::Failed:
        return Translate(StatusText::Failed);
    case RowState::Stopped:
        return Translate(StatusText::Stopped);
    }
    return {};
}

QString cellText(const Tconv_video &entry, int row, int column)
{
    switch (column) {
    case nx_poza_yt:
    case nx_delete_image:
    case nx_quality_no:
        return QStringLiteral("0");
    case nx_nume_video:
        return SystemFileName::forDisplay(entry.FileName);
    case nx_quality:
        return entry.Details ? DetailsText::shown(*entry.Details) : Translate(StatusText::GettingDetails);
    case NxProgressColumn1:
        return QString::number(entry.Percent);
    case nx_file_size:
        return statusOf(entry);
    case nx_download_image:
        return stateWordOf(entry.State);
    case nx_video_ID:
        return entry.VideoID;
    // A file of 3000000000 bytes gives -1294967296 and one of 5368709120 bytes gives 1073741824,
    // so the text fits the int that number() parses it into.
    case nx_video_size:
        // The hidden size column holds only the low 32 bits, as a signed value.
        return QString::number(qint32(quint32(quint64(entry.FileSize) & 0xffffffffu)));
    case nx_count:
        return QString::number(row + 1);
    default:
        return {};
    }
}

QImage cellPicture(const Tconv_video &entry, int column)
{
    switch (column) {
    case nx_poza_yt:
        return entry.Thumbnail;
    case nx_download_image:
        return entry.ActionPicture;
    default:
        return {};
    }
}
}

// The count of shown rows starts at 0 and grows through added() alone, so the model has to be
// connected before the first entry is added. It keeps a reference to rows, which must outlive it.
VideoGridModel::VideoGridModel(EntryRows &rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
{
    connect(&rows, &EntryRows::added, this, [this](const QString &, int row) { added(row); });
    connect(&rows, &EntryRows::changed, this, [this](const QString &videoId) { changed(videoId); });
    connect(&rows, &EntryRows::removed, this, [this](const QString &, int row) { removed(row); });
    connect(&rows, &EntryRows::cleared, this, &VideoGridModel::cleared);
    connect(&rows, &EntryRows::moved, this, [this](const QString &, int from, int to) { moved(from, to); });
}

int VideoGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int VideoGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant VideoGridModel::data(const QModelIndex &index, int role) const
{
    // entryAt() can give nullptr, so this check has to come before the dereference.
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return {};
    const Tconv_video &entry = *entryAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(entry, index.row(), index.column());
    case Qt::DecorationRole: {
        const QImage picture = cellPicture(entry, index.column());
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case StateRole:
        return QVariant::fromValue(entry.State);
    case VideoIdRole:
        return entry.VideoID;
    case Qt::ToolTipRole: {
        const QString hint = VideoGridModel::hint(index.row(), index.column());
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::AccessibleTextRole:
        return spokenText(index.row());
    case Qt::AccessibleDescriptionRole:
        return spokenDetails(index.row());
    default:
        return {};
    }
}

bool VideoGridModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                              const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1)
        return false;
    // Qt counts the target before the move, EntryRows after it: dragging row 1 to before row 4
    // asks for row 3, while dragging row 3 to before row 1 asks for row 1.
    return m_rows.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
}

void VideoGridModel::added(int row)
{
    beginInsertRows({}, row, row);
    // The count changes between the two calls because Qt expects rowCount() to give the old number
    // when the insertion begins and the new one when it ends.
    ++m_shownRows;
    endInsertRows();
}

void VideoGridModel::changed(const QString &videoId)
{
    // An entry that is no longer listed, or whose row is not announced yet, is passed over, since
    // the views know no such row.
    const int row = m_rows.rowOf(videoId);
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, GridColumnCount - 1));
}

void VideoGridModel::removed(int row)
{
    beginRemoveRows({}, row, row);
    --m_shownRows;
    endRemoveRows();
}

void VideoGridModel::cleared()
{
    beginResetModel();
    m_shownRows = 0;
    endResetModel();
}

// A move from 1 to 3 is told to Qt as 4, one from 3 to 1 as 1. The two must differ, as
// beginMoveRows refuses a move onto the row's own place. The number of rows stays the same, so
// m_shownRows is left alone.
void VideoGridModel::moved(int from, int to)
{
    // Qt counts the destination as the row before which the moved one lands, before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    endMoveRows();
    // The rows between carry new numbers.
    emit dataChanged(index(std::min(from, to), nx_count), index(std::max(from, to), nx_count), {Qt::DisplayRole});
}

void VideoGridModel::allRowsChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, GridColumnCount - 1));
}

QString VideoGridModel::text(int row, int column) const
{
    return validCell(row, column) ? cellText(*entryAt(row), row, column) : QString();
}

QString VideoGridModel::spokenText(int row) const
{
    const Tconv_video *entry = entryAt(row);
    if (!entry)
        return {};
    QStringList parts{cellText(*entry, row, nx_nume_video)};
    switch (entry->State) {
    case RowState::Probing:
        parts << Translate(StatusText::GettingDetails);
        break;
    case RowState::Ready:
        break;
    case RowState::Running:
        parts << Translate(StatusText::Converting) << QString::number(entry->Percent) + QStringLiteral(" %");
        // Without an estimate statusOf() gives the converting text again, which would then be
        // spoken twice.
        if (entry->RemainingSeconds >= 0)
            parts << statusOf(*entry);
        break;
    default:
        parts << statusOf(*entry);
        break;
    }
    return parts.join(QStringLiteral(", "));
}

QString VideoGridModel::spokenDetails(int row) const
{
    const Tconv_video *entry = entryAt(row);
    if (!entry)
        return {};
    QStringList parts;
    if (entry->Details)
        parts << DetailsText::shown(*entry->Details);
    if (entry->State == RowState::Failed && !entry->FailureReason.isEmpty())
        parts << entry->FailureReason;
    return parts.join(QStringLiteral(". "));
}

int VideoGridModel::number(int row, int column) const
{
    // Text that is no number and a cell that does not exist both give 0, so 0 alone does not prove
    // that there is a cell.
    return text(row, column).toInt();
}

QImage VideoGridModel::picture(int row, int column) const
{
    return validCell(row, column) ? cellPicture(*entryAt(row), column) : QImage();
}

QString VideoGridModel::hint(int row, int column) const
{
    if (!validCell(row, column) || column != nx_file_size)
        return {};
    const Tconv_video &entry = *entryAt(row);
    return entry.State == RowState::Failed ? entry.FailureReason : QString();
}

RowState VideoGridModel::state(int row) const
{
    return m_rows.stateAt(row);
}

// Reads the list as it is now, without regard to the announced rows; for cells, validCell() is
// asked first.
const Tconv_video *VideoGridModel::entryAt(int row) const
{
    return m_rows.entryAt(row);
}

int VideoGridModel::GetRowbyVideoID(const QString &videoId) const
{
    return m_rows.rowOf(videoId);
}

// With 3 entries of which 2 are announced, row 2 is refused; with 2 entries left and 3 still
// announced, row 2 is refused as well.
bool VideoGridModel::validCell(int row, int column) const
{
    // Between a change of the list and its announcement the two counts differ; a row
    // is there only when both have it.
    return row >= 0 && row < rowCount() && row < m_rows.count() && column >= 0 && column < GridColumnCount;
}
