/*
 * Presents the entries of a VideoList as a table without copying them. Each row is an index into
 * that list, so moving or removing rows changes the vector of indices and leaves the entries
 * alone. data() and the direct accessors such as text() and picture() share the same cell
 * functions, which keeps views and slides in agreement. A hash from VideoID to row speeds up
 * lookups; moves and removals mark it stale, and the next GetRowbyVideoID() rebuilds it.
 */
#include "engine/videogridmodel.h"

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
    // Goes through ActionOf(), so the word follows the action and not the state itself: Ready,
    // Waiting, Failed and Stopped all give the convert word.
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
    case RowState::Ready:
        return {};
    case RowState::Waiting:
    case RowState::Starting:
        // The line keeps saying the entry waits until the encoder is launched.
        return Translate(StatusText::Waiting);
    case RowState::Running:
        // A negative value means there is no estimate yet; zero still counts as one.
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
        // Details that are set but empty show as an empty cell; the placeholder stands for details
        // not yet set.
        return entry.Details ? *entry.Details : Translate(StatusText::GettingDetails);
    case NxProgressColumn1:
        return QString::number(entry.Percent);
    case nx_file_size:
        return statusOf(entry);
    case nx_download_image:
        return stateWordOf(entry.State);
    case nx_video_ID:
        return entry.VideoID;
    // A size of 3221225472 bytes (3 GiB) thus reads as -1073741824, and 5 GiB reads as 1073741824,
    // so the cell is no measure of a large file.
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

VideoGridModel::VideoGridModel(const VideoList &videos, QObject *parent)
    : QAbstractTableModel(parent)
    , m_videos(videos)
{
}

int VideoGridModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks for the children of a cell this way too; a flat table has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VideoGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant VideoGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return {};
    const Tconv_video &entry = *entryAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(entry, index.row(), index.column());
    case Qt::DecorationRole: {
        const QImage picture = cellPicture(entry, index.column());
        // An invalid QVariant tells the view there is no decoration, where a null image would
        // still count as a value.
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
    default:
        return {};
    }
}

// destinationChild is the row, counted before the move, in front of which the block lands. With
// rows A B C D, moving row 0 to 3 gives B C A D, and moving row 3 to 1 gives A D B C.
bool VideoGridModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                              const QModelIndex &destinationParent, int destinationChild)
{
    const int rows = rowCount();
    // A destination inside the block or directly behind it would change nothing: for two rows from
    // row 1, the values 1, 2 and 3 are refused.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > rows || destinationChild < 0 || destinationChild > rows
        || (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    // Qt takes the last row inclusively, hence the - 1. After a refusal m_rows must stay
    // untouched, as no move has been announced.
    if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild))
        return false;
    const auto first = m_rows.begin() + sourceRow;
    const auto last = first + count;
    if (destinationChild < sourceRow)
        std::rotate(m_rows.begin() + destinationChild, first, last);
    else
        std::rotate(first, last, m_rows.begin() + destinationChild);
    // Marked stale before endMoveRows(), whose signal may lead a listener to look up a row.
    m_indexValid = false;
    endMoveRows();
    // The rows between carry new numbers.
    const int top = std::min(sourceRow, destinationChild);
    emit dataChanged(index(top, nx_count), index(rows - 1, nx_count), {Qt::DisplayRole});
    return true;
}

// Takes rows out of the grid only. The entries stay in the video list, so the indices held by the
// remaining rows still fit.
bool VideoGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_indexValid = false;
    endRemoveRows();
    return true;
}

void VideoGridModel::appendRow(int listIndex)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(listIndex);
    // A valid hash is extended in place, before endInsertRows() tells listeners about the row. A
    // stale one is left alone, since the next lookup rebuilds it from m_rows.
    if (m_indexValid && !m_rowByVideoId.contains(m_videos.at(listIndex).VideoID))
        m_rowByVideoId.insert(m_videos.at(listIndex).VideoID, row);
    endInsertRows();
}

void VideoGridModel::clear()
{
    // An empty grid sends no reset, which listeners would take for a change of the list.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rowByVideoId.clear();
    // An empty hash is the right one for no rows, so no rebuild is due.
    m_indexValid = true;
    endResetModel();
}

void VideoGridModel::rowChanged(int row)
{
    // The -1 that GetRowbyVideoID() gives for a removed row ends here without a signal.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, GridColumnCount - 1));
}

void VideoGridModel::allRowsChanged()
{
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, GridColumnCount - 1));
}

QString VideoGridModel::text(int row, int column) const
{
    return validCell(row, column) ? cellText(*entryAt(row), row, column) : QString();
}

int VideoGridModel::number(int row, int column) const
{
    // Text that is no number gives 0, as does a cell outside the grid.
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
    const Tconv_video *entry = entryAt(row);
    // A row that does not exist reads as Probing, the state that offers no action.
    return entry ? entry->State : RowState::Probing;
}

const Tconv_video *VideoGridModel::entryAt(int row) const
{
    return row >= 0 && row < rowCount() ? &m_videos.at(m_rows[size_t(row)]) : nullptr;
}

int VideoGridModel::GetRowbyVideoID(const QString &videoId) const
{
    // One pass over the rows serves all lookups until the next move or removal. The members are
    // mutable because this happens in a const method.
    if (!m_indexValid) {
        m_rowByVideoId.clear();
        m_rowByVideoId.reserve(qsizetype(m_rows.size()));
        for (int row = 0; row < rowCount(); ++row)
            m_rowByVideoId.insert(m_videos.at(m_rows[size_t(row)]).VideoID, row);
        m_indexValid = true;
    }
    return m_rowByVideoId.value(videoId, -1);
}

bool VideoGridModel::validCell(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < GridColumnCount;
}
