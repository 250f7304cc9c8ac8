/*
 * Keeps the ids of entries that wait, start or run, and signals when that set becomes empty or
 * stops being empty. State changes and removed rows both update m_active; each handler notes
 * isActive() before its change, so moves within a non-empty set stay silent.
 */
#include "engine/conversionactivity.h"

#include "engine/entryrows.h"

namespace {
bool RunsOrWaits(RowState state)
{
    return state == RowState::Waiting || state == RowState::Starting || state == RowState::Running;
}
} // namespace

ConversionActivity::ConversionActivity(EntryRows &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
{
    connect(&rows, &EntryRows::entryChanged, this,
            [this](const QString &videoId, RowState state) { entryChanged(videoId, state); });
    connect(&rows.model(), &QAbstractItemModel::rowsRemoved, this, &ConversionActivity::forgetRemoved);
    connect(&rows.model(), &QAbstractItemModel::modelReset, this, &ConversionActivity::forgetRemoved);
}

void ConversionActivity::entryChanged(const QString &videoId, RowState state)
{
    const bool wasActive = isActive();
    if (RunsOrWaits(state))
        m_active.insert(videoId, state);
    else
        m_active.remove(videoId);
    announceIfChanged(wasActive);
}

void ConversionActivity::forgetRemoved()
{
    const bool wasActive = isActive();
    // With two entries active and the row of one removed, the count drops to 1 and no signal
    // follows.
    m_active.removeIf([this](const auto &entry) { return !m_rows.contains(entry.key()); });
    announceIfChanged(wasActive);
}

void ConversionActivity::announceIfChanged(bool wasActive)
{
    if (isActive() != wasActive)
        emit activeChanged(isActive());
}
