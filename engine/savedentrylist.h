#pragma once

#include "engine/rowstate.h"

#include <QList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QString>
#include <optional>

class EntryRows;

// The list of slides kept on disk, so that a crash, a kill or a power cut loses
// none of it: each entry's source, state, output and failure reason, in the order
// of the slides, as JSON. It is written anew, whole and atomically, once a change
// of the list or of a state has been made, but at most once a second however many
// changes come (thousands of probes ending at once write it a few times, not a
// thousand), and at the end; progress alone writes nothing.
class SavedEntryList : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString source;
        RowState state = RowState::Ready;
        QString output;
        QString failureReason;
    };

    SavedEntryList(EntryRows &rows, const QString &path, QObject *parent = nullptr);

    // The saved entries. A file that is not there gives an empty list; one that
    // cannot be read or makes no sense is kept aside under another name, and
    // problem says what happened to it.
    QList<Entry> read(QString *problem) const;

    // Gives the newly added entry of a saved one the state it can have again: a
    // done one whose output is still there is done, a failed one keeps its
    // reason, and one whose conversion was under way comes back stopped.
    static void restoreState(EntryRows &rows, const QString &videoId, const Entry &saved);

    // From now on every change is saved: once the event that made it is over, and
    // no sooner than a second after the last save.
    void startSaving();
    // The shortest time between two saves; tests make it shorter.
    void setMinimumIntervalMs(int ms) { m_minimumIntervalMs = ms; }
    // A change waits to be saved.
    bool savePending() const { return m_savePending; }
    // Saves the list as it is now; false when the file could not be written.
    bool saveNow();

    QString path() const { return m_path; }

private:
    void saveLater();

    EntryRows &m_rows;
    const QString m_path;
    bool m_saving = false;
    bool m_savePending = false;
    int m_minimumIntervalMs = 1000;
    QTimer m_saveTimer;
    QElapsedTimer m_sinceSave;
};
