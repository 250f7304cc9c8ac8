#pragma once

#include <QObject>

class EntryRows;
class SleepInhibitor;

// Holds the sleep inhibitor from the first conversion queued until nothing runs
// or waits any more; the window and the command-line tool both keep one.
class KeepAwakeWhileConverting : public QObject
{
    Q_OBJECT

public:
    // The reason the system shows beside the lock, before the count of files.
    static const QString ReasonText;

    KeepAwakeWhileConverting(EntryRows &rows, SleepInhibitor &inhibitor, QObject *parent = nullptr);

private:
    void summaryChanged();

    const EntryRows &m_rows;
    SleepInhibitor &m_inhibitor;
    bool m_active = false;
};
