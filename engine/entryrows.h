#pragma once

#include "engine/rowstate.h"
#include "engine/videogridmodel.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The one way into the grid's rows. Every entry has a row of eleven cells that hold
// the texts and pictures its slide shows; this class alone knows which cell holds
// what, which words mark the states and which status lines belong to them. Everyone
// else speaks in VideoIDs and RowState: changes go in through the mark calls, and
// entryChanged() tells what a change made of the entry.
class EntryRows : public QObject
{
    Q_OBJECT

public:
    enum class Ending { Done, Failed, Stopped };

    explicit EntryRows(QObject *parent = nullptr);

    // What the slide view shows. Its cells are written only through this class.
    VideoGridModel &model() { return m_model; }
    const VideoGridModel &model() const { return m_model; }

    // The slide of a newly added file: its name, "Getting file details..." and the
    // probing state.
    void addEntry(const QString &videoId, const QString &fileName, qint64 fileSize);
    // The probe has ended: its details line and, when it made one, the thumbnail.
    // The entry becomes ready whatever the probe found, so that even an unreadable
    // file can be queued.
    void markProbed(const QString &videoId, const QString &detailsLine, const QImage &thumbnail,
                    const QImage &actionPicture = {});
    // Ready without a probe: the command-line tool reads all it needs while converting.
    void markReady(const QString &videoId);
    void markWaiting(const QString &videoId);
    void markStarting(const QString &videoId);
    // The encoder runs. Entering this state shows "Converting file..." at 1 %; later
    // calls show the percentage read (none: the bar keeps its value) and the
    // remaining time, when there is a new estimate.
    void markRunning(const QString &videoId, std::optional<qint64> percent = {},
                     std::optional<qint64> remainingSeconds = {});
    // Done and Stopped reset the bar. A failure keeps it and explains itself with the
    // reason, shown as the status line's hint.
    void markEnded(const QString &videoId, Ending ending, const QString &reason = {});

    void remove(const QString &videoId);
    void clear();

    bool contains(const QString &videoId) const { return rowOf(videoId) >= 0; }
    // RowState::Probing for an entry without a row.
    RowState state(const QString &videoId) const;
    int percent(const QString &videoId) const;
    // The latest estimate shown, in seconds; -1 while none has been.
    qint64 remainingSeconds(const QString &videoId) const;
    // Why the entry's last conversion failed; empty unless it failed.
    QString failureReason(const QString &videoId) const;

    // Rows in the order the user sees them.
    int count() const { return m_model.rowCount(); }
    int rowOf(const QString &videoId) const { return m_model.GetRowbyVideoID(videoId); }
    QString videoIdAt(int row) const;
    RowState stateAt(int row) const { return m_model.state(row); }
    int percentAt(int row) const;

    // "Ready in: 2 min 30 sec" / "Ready in: 1 h 2 min 5 sec", with the translated label.
    static QString estimateText(qint64 remainingSeconds);

signals:
    void entryChanged(const QString &videoId, RowState state, int percent, qint64 remainingSeconds);

private:
    void setState(int row, RowState state);
    void setPercent(int row, qint64 percent);
    void setStatus(int row, const QString &text);
    // Runs write on the entry's row, then tells what the entry has become.
    void change(const QString &videoId, const std::function<void(int row)> &write);
    // Tells what the entry at row has become; writes never move rows.
    void announce(const QString &videoId, int row);
    void renumberFrom(int row);
    void renumberLater(int fromRow);

    VideoGridModel m_model;
    QHash<QString, qint64> m_remaining;
    int m_renumberFrom = -1;
};
