#pragma once

#include "engine/conversionactivity.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class EntryRows;

// Shows how far the list is on the program's taskbar button or dock icon, through
// the launcher entry signal that docks and task managers listen to: the share of
// the batch done and the files still to finish, cleared when nothing runs or
// waits. The batch is every entry queued since the list was last idle.
class LauncherEntry : public QObject
{
    Q_OBJECT

public:
    static const QString ObjectPath;
    static const QString Interface;
    static const QString AppUri;

    explicit LauncherEntry(EntryRows &rows, QObject *parent = nullptr);

    // Replaces the session bus (tests).
    void setBus(const QDBusConnection &bus) { m_bus = bus; }

private:
    void entryChanged(const QString &videoId, RowState state, int percent);
    void forgetRemoved();
    void activeChanged(bool active);
    // Sends the batch's state when it shows something new.
    void update();
    void send(double progress, int count, bool visible);

    EntryRows &m_rows;
    ConversionActivity m_activity;
    QDBusConnection m_bus;
    // Percent of each entry of the batch; 100 once it ended.
    QHash<QString, int> m_batch;
    int m_sentPermille = -1;
    int m_sentCount = -1;
};
