#pragma once

#include "engine/rowstate.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

class EntryRows;

// Shows how far the list is on the program's taskbar button or dock icon, through
// the launcher entry signal that docks and task managers listen to: the share of
// the batch done and the files still to finish, cleared when nothing runs or
// waits. The batch is every entry queued since the list was last idle: those still
// active, at their bars, and those ended since, in full.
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
    void summaryChanged();
    // Sends the batch's state when it shows something new.
    void update();
    void send(double progress, int count, bool visible);

    const EntryRows &m_rows;
    QDBusConnection m_bus;
    bool m_active = false;
    // Entries of the batch whose conversion has ended; a removed slide leaves the batch.
    QSet<QString> m_ended;
    int m_sentPermille = -1;
    int m_sentCount = -1;
};
