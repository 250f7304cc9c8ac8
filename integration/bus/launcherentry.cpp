/*
 * Turns row changes into one overall progress value and broadcasts it on the session bus. The row
 * signals keep m_ended, the batch's finished entries, up to date, while summaryChanged() decides
 * whether to refresh the figures through update() or to close the batch. The last values sent are
 * remembered, so that repeats stay off the bus.
 */
#include "integration/bus/launcherentry.h"

#include "engine/entryrows.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <utility>

const QString LauncherEntry::ObjectPath = QStringLiteral("/com/orvanta/FreeVideoConverter/LauncherEntry");
const QString LauncherEntry::Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherEntry::AppUri = QStringLiteral("application://com.orvanta.FreeVideoConverter.desktop");

LauncherEntry::LauncherEntry(EntryRows &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_bus(QDBusConnection::sessionBus())
{
    // Only an entry that was active and then finished, failed or was stopped joins the ended ones;
    // a failed one counts as much as a finished one.
    connect(&rows, &EntryRows::changed, this, [this](const QString &videoId, RowState before, RowState after) {
        // Queued again, it counts at its bar once more.
        if (IsActive(after))
            m_ended.remove(videoId);
        else if (IsActive(before) && (after == RowState::Done || after == RowState::Failed || after == RowState::Stopped))
            m_ended.insert(videoId);
    });
    connect(&rows, &EntryRows::removed, this, [this](const QString &videoId) { m_ended.remove(videoId); });
    connect(&rows, &EntryRows::cleared, this, [this] { m_ended.clear(); });
    connect(&rows, &EntryRows::summaryChanged, this, &LauncherEntry::summaryChanged);
}

void LauncherEntry::summaryChanged()
{
    const bool active = m_rows.summary().active() > 0;
    if (std::exchange(m_active, active) && !active) {
        // The whole batch ended: show it full once, then take the entry away.
        if (m_sentPermille >= 0 && m_sentPermille < 1000)
            send(1.0, 0, true);
        m_ended.clear();
        send(0.0, 0, false);
        // No real value is -1, so the first update of the next batch is sent even at 0 progress.
        m_sentPermille = -1;
        m_sentCount = -1;
        return;
    }
    if (active)
        update();
}

void LauncherEntry::update()
{
    const EntrySummary &summary = m_rows.summary();
    const int count = summary.active();
    // Never zero, as update() is called only while something is active.
    const qint64 batch = count + m_ended.size();
    const qint64 sum = summary.activePercentSum() + 100 * qint64(m_ended.size());
    // Two active entries with a percent sum of 65 and one ended give 165 * 10 / 3 = 550, sent as
    // 0.55.
    const int permille = int(sum * 10 / batch);
    if (permille == m_sentPermille && count == m_sentCount)
        return;
    m_sentPermille = permille;
    m_sentCount = count;
    send(permille / 1000.0, count, true);
}

void LauncherEntry::send(double progress, int count, bool visible)
{
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, Interface, QStringLiteral("Update"));
    signal << AppUri
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible},
                          {QStringLiteral("count"), qint64(count)},
                          {QStringLiteral("count-visible"), visible && count > 0}};
    m_bus.send(signal);
}
