/*
 * Keeps the listed entries in row order and tells listeners of each change. Two tables mirror each
 * other: m_rows gives the index in m_videos for a row, m_rowOfEntry the row for an index, or -1
 * once the entry has left the list. Removing a row leaves its record in m_videos, so indexes stay
 * valid. The mark methods all write through change(), which keeps m_summary in step; signals go
 * out after the tables and the summary are up to date.
 */
#include "engine/entryrows.h"

#include "engine/statewords.h"
#include "i18n/translate.h"

#include <algorithm>

EntryRows::EntryRows(QObject *parent)
    : QObject(parent)
    , m_model(*this)
{
}

const Tconv_video &EntryRows::addEntry(const QString &sourcePath)
{
    const Tconv_video &entry = m_videos.createEntry(sourcePath);
    const int row = count();
    // Relies on createEntry() having put the new record last. m_rowOfEntry grows by one with each
    // record, so that both share one index.
    m_rows.push_back(m_videos.size() - 1);
    m_rowOfEntry.push_back(row);
    // Counted, not just noted: the same source can be listed more than once, and remove() drops
    // the path with its last entry.
    ++m_listedSources[entry.SourcePath];
    m_summary.add(standingOf(entry));
    emit added(entry.VideoID, row);
    emit summaryChanged();
    return entry;
}

void EntryRows::markProbed(const QString &videoId, const QString &detailsLine, const QImage &thumbnail,
                           const QImage &actionPicture, const ProbedSource &probed)
{
    change(videoId, [&](Tconv_video &entry) {
        entry.Details = detailsLine;
        entry.Probed = probed;
        entry.ActionPicture = actionPicture;
        // An entry given its state back from a saved list keeps it.
        if (entry.State == RowState::Probing)
            entry.State = RowState::Ready;
        // A null thumbnail keeps the picture the entry already has.
        if (!thumbnail.isNull())
            entry.Thumbnail = thumbnail;
    });
}

void EntryRows::markReady(const QString &videoId)
{
    change(videoId, [](Tconv_video &entry) { entry.State = RowState::Ready; });
}

void EntryRows::markWaiting(const QString &videoId)
{
    change(videoId, [](Tconv_video &entry) {
        entry.Percent = 0;
        entry.State = RowState::Waiting;
        entry.CameBackStopped = false;
    });
}

void EntryRows::markStarting(const QString &videoId)
{
    change(videoId, [](Tconv_video &entry) { entry.State = RowState::Starting; });
}

// The first call on an entry that is not running resets it to 1 percent without an estimate; an
// empty optional then keeps the value as it is. From Starting, (none, 90) gives 1 percent and 90
// seconds; a following (40, none) gives 40 percent and still 90 seconds.
void EntryRows::markRunning(const QString &videoId, std::optional<qint64> percent,
                            std::optional<qint64> remainingSeconds)
{
    change(videoId, [&](Tconv_video &entry) {
        if (entry.State != RowState::Running) {
            entry.RemainingSeconds = -1;
            entry.Percent = 1;
            entry.State = RowState::Running;
        }
        if (percent)
            entry.Percent = int(*percent);
        if (remainingSeconds)
            entry.RemainingSeconds = *remainingSeconds;
    });
}

void EntryRows::markEnded(const QString &videoId, Ending ending, const QString &reason)
{
    change(videoId, [&](Tconv_video &entry) {
        entry.RemainingSeconds = -1;
        switch (ending) {
        case Ending::Done:
            entry.Percent = 0;
            entry.State = RowState::Done;
            break;
        case Ending::Stopped:
            entry.Percent = 0;
            entry.State = RowState::Stopped;
            break;
        case Ending::Failed:
            // Percent stays where the run broke off. The reason survives only because the state
            // becomes Failed in the same write: change() clears it for other states.
            entry.FailureReason = reason;
            entry.State = RowState::Failed;
            break;
        }
    });
}

void EntryRows::markCameBackStopped(const QString &videoId)
{
    change(videoId, [](Tconv_video &entry) {
        entry.RemainingSeconds = -1;
        entry.Percent = 0;
        entry.State = RowState::Stopped;
        entry.CameBackStopped = true;
    });
}

void EntryRows::markOutput(const QString &videoId, const QString &outputPath)
{
    change(videoId, [&](Tconv_video &entry) { entry.OutputPath = outputPath; });
}

void EntryRows::remove(const QString &videoId)
{
    const int row = rowOf(videoId);
    if (row < 0)
        return;
    Tconv_video &entry = listed(row);
    // Must come before the erase, while m_rows still holds this row's index.
    m_rowOfEntry[size_t(m_rows[size_t(row)])] = -1;
    m_rows.erase(m_rows.begin() + row);
    // The rows behind the gap have moved up by one. When the last row went, first is greater than
    // last and nothing is renumbered.
    renumber(row, count() - 1);
    if (--m_listedSources[entry.SourcePath] <= 0)
        m_listedSources.remove(entry.SourcePath);
    m_summary.take(standingOf(entry));
    forgetPictures(entry);
    emit removed(videoId, row);
    emit summaryChanged();
}

void EntryRows::clear()
{
    if (m_rows.empty())
        return;
    for (int row = 0; row < count(); ++row) {
        forgetPictures(listed(row));
        m_rowOfEntry[size_t(m_rows[size_t(row)])] = -1;
    }
    m_rows.clear();
    m_listedSources.clear();
    m_summary.reset();
    emit cleared();
    emit summaryChanged();
}

// to is the row the entry ends up in. With A B C D, move(0, 2) gives B C A D and move(2, 0) gives
// C A B D. Only rows between the two change their numbers.
bool EntryRows::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    const auto first = m_rows.begin();
    if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
    else
        std::rotate(first + from, first + from + 1, first + to + 1);
    renumber(std::min(from, to), std::max(from, to));
    emit moved(videoIdAt(to), from, to);
    return true;
}

const Tconv_video *EntryRows::entry(const QString &videoId) const
{
    return entryAt(rowOf(videoId));
}

RowState EntryRows::state(const QString &videoId) const
{
    return stateAt(rowOf(videoId));
}

int EntryRows::percent(const QString &videoId) const
{
    return percentAt(rowOf(videoId));
}

qint64 EntryRows::remainingSeconds(const QString &videoId) const
{
    const Tconv_video *listed = entry(videoId);
    return listed ? listed->RemainingSeconds : -1;
}

QString EntryRows::failureReason(const QString &videoId) const
{
    const Tconv_video *listed = entry(videoId);
    return listed && listed->State == RowState::Failed ? listed->FailureReason : QString();
}

// -1 for an unknown VideoID as well as for a removed entry; the lookups by VideoID built on it
// then return their defaults.
int EntryRows::rowOf(const QString &videoId) const
{
    const int index = m_videos.GetListIndexbyVideoID(videoId);
    return index < 0 ? -1 : m_rowOfEntry[size_t(index)];
}

const Tconv_video *EntryRows::entryAt(int row) const
{
    return row >= 0 && row < count() ? &m_videos.at(m_rows[size_t(row)]) : nullptr;
}

QString EntryRows::videoIdAt(int row) const
{
    const Tconv_video *listed = entryAt(row);
    return listed ? listed->VideoID : QString();
}

RowState EntryRows::stateAt(int row) const
{
    const Tconv_video *listed = entryAt(row);
    // Probing is also the answer for a row that does not exist, so it does not prove that an entry
    // is listed.
    return listed ? listed->State : RowState::Probing;
}

int EntryRows::percentAt(int row) const
{
    const Tconv_video *listed = entryAt(row);
    return listed ? listed->Percent : 0;
}

// Hours appear only from 3600 seconds on: 3599 gives 59 min 59 sec, 3725 gives 1 h 2 min 5 sec.
QString EntryRows::estimateText(qint64 remainingSeconds)
{
    const qint64 hours = remainingSeconds / 3600;
    const QString label = Translate(StatusText::ReadyIn);
    const QString min = Translate(QStringLiteral("min"));
    const QString sec = Translate(QStringLiteral("sec"));
    if (hours == 0)
        return QStringLiteral("%1 %2 %3 %4 %5").arg(label).arg(remainingSeconds / 60).arg(min).arg(remainingSeconds % 60).arg(sec);
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(label)
        .arg(hours)
        .arg(Translate(QStringLiteral("h")))
        .arg((remainingSeconds % 3600) / 60)
        .arg(min)
        .arg(remainingSeconds % 60)
        .arg(sec);
}

void EntryRows::change(const QString &videoId, const std::function<void(Tconv_video &entry)> &write)
{
    // A mark for an entry whose slide was removed changes nothing and tells no one.
    const int row = rowOf(videoId);
    if (row < 0)
        return;
    Tconv_video &entry = listed(row);
    // A copy taken before the write: the summary must give back exactly what it was given for this
    // entry.
    const EntrySummary::Standing before = standingOf(entry);
    write(entry);
    if (entry.State != RowState::Failed)
        entry.FailureReason.clear();
    const EntrySummary::Standing after = standingOf(entry);
    const bool summaryMoved = after != before;
    if (summaryMoved) {
        m_summary.take(before);
        m_summary.add(after);
    }
    // Sent even when the state stayed the same, as for a new output path; summaryChanged() follows
    // only if a value in the standing differs.
    emit changed(videoId, before.state, after.state);
    if (summaryMoved)
        emit summaryChanged();
}

void EntryRows::renumber(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_rowOfEntry[size_t(m_rows[size_t(row)])] = row;
}

// What the summary counts an entry by. A field that the summary is to follow has to be in here, or
// change() will not notice it.
EntrySummary::Standing EntryRows::standingOf(const Tconv_video &entry)
{
    return {entry.State, entry.Percent, entry.RemainingSeconds, entry.CameBackStopped};
}

// The record outlives its row, so its pictures are released here to free their memory.
void EntryRows::forgetPictures(Tconv_video &entry)
{
    entry.Thumbnail = QImage();
    entry.ActionPicture = QImage();
}
