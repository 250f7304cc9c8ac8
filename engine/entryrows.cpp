/*
 * Keeps the video list and the grid rows in step and reports state changes through one signal. A
 * new entry gets its slide first and is then announced; later state changes pass through change(),
 * which runs a small write function on the entry, refreshes its row and emits entryChanged().
 * Queries go by row, so an entry without a slide answers with a default even though the list still
 * holds it. Removing or clearing slides drops their pictures and emits no entryChanged().
 */
#include "engine/entryrows.h"

#include "engine/statewords.h"
#include "i18n/translate.h"

// The model works on m_videos, so m_videos must stay declared before m_model: members are built in
// declaration order.
EntryRows::EntryRows(QObject *parent)
    : QObject(parent)
    , m_model(m_videos)
{
}

Tconv_video &EntryRows::addEntry(const QString &sourcePath)
{
    Tconv_video &entry = m_videos.createEntry(sourcePath);
    m_model.appendRow(m_videos.GetListIndexbyVideoID(entry.VideoID));
    announce(entry);
    return entry;
}

void EntryRows::markProbed(const QString &videoId, const QString &detailsLine, const QImage &thumbnail,
                           const QImage &actionPicture)
{
    change(videoId, [&](Tconv_video &entry) {
        entry.Details = detailsLine;
        entry.ActionPicture = actionPicture;
        // An entry given its state back from a saved list keeps it.
        if (entry.State == RowState::Probing)
            entry.State = RowState::Ready;
        // A null thumbnail leaves the earlier one in place; the action picture above has no such
        // test, so leaving it out replaces the old one with a null image.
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
    });
}

void EntryRows::markStarting(const QString &videoId)
{
    change(videoId, [](Tconv_video &entry) { entry.State = RowState::Starting; });
}

void EntryRows::markRunning(const QString &videoId, std::optional<qint64> percent,
                            std::optional<qint64> remainingSeconds)
{
    change(videoId, [&](Tconv_video &entry) {
        // Entry values are set before the arguments are applied, so a first call with 37 percent
        // announces 37, not 1, and a first call without a percentage announces 1.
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
        // Percent is left alone here, so a run that failed at 42 still shows 42. The reason is
        // stored only in this case.
        case Ending::Failed:
            entry.FailureReason = reason;
            entry.State = RowState::Failed;
            break;
        }
    });
}

void EntryRows::remove(const QString &videoId)
{
    const int row = rowOf(videoId);
    if (row < 0)
        return;
    // The row goes first, so the model no longer lists the entry when its pictures are dropped.
    m_model.removeRow(row);
    forgetPictures(*m_videos.find(videoId));
}

void EntryRows::clear()
{
    // Must run before the model is cleared, because videoIdAt() finds the entries through their
    // rows.
    for (int row = 0; row < count(); ++row)
        forgetPictures(*m_videos.find(videoIdAt(row)));
    m_model.clear();
}

const Tconv_video *EntryRows::entry(const QString &videoId) const
{
    return m_model.entryAt(rowOf(videoId));
}

RowState EntryRows::state(const QString &videoId) const
{
    return m_model.state(rowOf(videoId));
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

QString EntryRows::videoIdAt(int row) const
{
    const Tconv_video *listed = m_model.entryAt(row);
    return listed ? listed->VideoID : QString();
}

int EntryRows::percentAt(int row) const
{
    const Tconv_video *listed = m_model.entryAt(row);
    return listed ? listed->Percent : 0;
}

QString EntryRows::estimateText(qint64 remainingSeconds)
{
    // For 3725 seconds: 3725 / 3600 gives 1 h, the rest of 125 gives 2 min, and 3725 % 60 gives 5
    // sec.
    const qint64 hours = remainingSeconds / 3600;
    const QString label = Translate(StatusText::ReadyIn);
    if (hours == 0)
        return QStringLiteral("%1 %2 min %3 sec").arg(label).arg(remainingSeconds / 60).arg(remainingSeconds % 60);
    return QStringLiteral("%1 %2 h %3 min %4 sec")
        .arg(label)
        .arg(hours)
        .arg((remainingSeconds % 3600) / 60)
        .arg(remainingSeconds % 60);
}

void EntryRows::change(const QString &videoId, const std::function<void(Tconv_video &entry)> &write)
{
    // A mark for an entry whose slide was removed changes nothing and tells no one.
    const int row = rowOf(videoId);
    if (row < 0)
        return;
    Tconv_video &entry = *m_videos.find(videoId);
    write(entry);
    // Queuing a failed entry again therefore drops its old reason, without the mark calls having
    // to do it.
    if (entry.State != RowState::Failed)
        entry.FailureReason.clear();
    // The row is refreshed before the signal, and a directly connected slot runs before the mark
    // call returns.
    m_model.rowChanged(row);
    announce(entry);
}

void EntryRows::announce(const Tconv_video &entry)
{
    emit entryChanged(entry.VideoID, entry.State, entry.Percent, entry.RemainingSeconds);
}

void EntryRows::forgetPictures(Tconv_video &entry)
{
    entry.Thumbnail = QImage();
    entry.ActionPicture = QImage();
}
