#pragma once

#include "engine/rowstate.h"

#include <QHash>
#include <QObject>
#include <QString>

class EntryRows;

// Whether any conversion runs or waits, from what the entries become: an entry
// counts from the moment it is queued until its conversion ends or its slide
// goes away.
class ConversionActivity : public QObject
{
    Q_OBJECT

public:
    explicit ConversionActivity(EntryRows &rows, QObject *parent = nullptr);

    bool isActive() const { return !m_active.isEmpty(); }
    // Entries queued, starting or converting.
    int activeCount() const { return int(m_active.size()); }

signals:
    void activeChanged(bool active);

private:
    void entryChanged(const QString &videoId, RowState state);
    // Slides removed or the list emptied: their entries no longer count.
    void forgetRemoved();
    void announceIfChanged(bool wasActive);

    EntryRows &m_rows;
    QHash<QString, RowState> m_active;
};
