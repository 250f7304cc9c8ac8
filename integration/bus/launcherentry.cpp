#include "integration/bus/launcherentry.h"

#include "engine/entryrows.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>

const QString LauncherEntry::ObjectPath = QStringLiteral("/com/orvanta/FreeVideoConverter/LauncherEntry");
const QString LauncherEntry::Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString LauncherEntry::AppUri = QStringLiteral("application://com.orvanta.FreeVideoConverter.desktop");

LauncherEntry::LauncherEntry(EntryRows &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_activity(rows)
    , m_bus(QDBusConnection::sessionBus())
{
    connect(&rows, &EntryRows::entryChanged, this,
            [this](const QString &videoId, RowState state, int percent) { entryChanged(videoId, state, percent); });
    connect(&rows.model(), &QAbstractItemModel::rowsRemoved, this, &LauncherEntry::forgetRemoved);
    connect(&rows.model(), &QAbstractItemModel::modelReset, this, &LauncherEntry::forgetRemoved);
    connect(&m_activity, &ConversionActivity::activeChanged, this, &LauncherEntry::activeChanged);
}

void LauncherEntry::entryChanged(const QString &videoId, RowState state, int percent)
{
    switch (state) {
    case RowState::Waiting:
    case RowState::Starting:
        m_batch.insert(videoId, 0);
        break;
    case RowState::Running:
        m_batch.insert(videoId, std::clamp(percent, 0, 100));
        break;
    case RowState::Done:
    case RowState::Failed:
    case RowState::Stopped:
        if (m_batch.contains(videoId))
            m_batch.insert(videoId, 100);
        break;
    case RowState::Probing:
    case RowState::Ready:
        m_batch.remove(videoId);
        break;
    }
    // The activity has already had its say on this change: its end clears the entry.
    if (m_activity.isActive())
        update();
}

void LauncherEntry::forgetRemoved()
{
    m_batch.removeIf([this](const auto &entry) { return !m_rows.contains(entry.key()); });
    if (m_activity.isActive())
        update();
}

void LauncherEntry::activeChanged(bool active)
{
    if (active)
        return;
    // The whole batch ended: show it full once, then take the entry away.
    if (!m_batch.isEmpty() && m_sentPermille >= 0 && m_sentPermille < 1000)
        send(1.0, 0, true);
    m_batch.clear();
    send(0.0, 0, false);
    m_sentPermille = -1;
    m_sentCount = -1;
}

void LauncherEntry::update()
{
    if (m_batch.isEmpty())
        return;
    qint64 sum = 0;
    for (const int percent : std::as_const(m_batch))
        sum += percent;
    const int permille = int(sum * 10 / m_batch.size());
    const int count = m_activity.activeCount();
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
