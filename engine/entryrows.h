#pragma once

#include "engine/rowstate.h"
#include "engine/videogridmodel.h"
#include "engine/videolist.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The entries and their slides, and the one way to change an entry's state. Each
// added file is an entry of the video list (keyed by VideoID) and a row of the
// grid, which shows the entry as it is. Changes go in through the mark calls, and
// entryChanged() tells what a change made of the entry. A removed entry keeps its
// place in the list, so late news of it finds it, but marks on it change nothing.
class EntryRows : public QObject
{
    Q_OBJECT

public:
    explicit EntryRows(QObject *parent = nullptr);

    // What the slide view shows.
    VideoGridModel &model() { return m_model; }
    const VideoGridModel &model() const { return m_model; }
    // Every entry ever added, listed or not.
    VideoList &videos() { return m_videos; }
    const VideoList &videos() const { return m_videos; }

    // The entry and the slide of a newly added file: its name, "Getting file
    // details..." and the probing state.
    Tconv_video &addEntry(const QString &sourcePath);
    // The probe has ended: its details line and, when it made one, the thumbnail.
    // A probing entry becomes ready whatever the probe found, so that even an
    // unreadable file can be queued.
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
    // The texts of every slide are made again, in the language now chosen.
    void retranslate() { m_model.allRowsChanged(); }

    // The listed entry of videoId, or nullptr when it has no slide.
    const Tconv_video *entry(const QString &videoId) const;
    bool contains(const QString &videoId) const { return rowOf(videoId) >= 0; }
    // RowState::Probing for an entry without a slide.
    RowState state(const QString &videoId) const;
    int percent(const QString &videoId) const;
    // The latest estimate shown, in seconds; -1 while none has been.
    qint64 remainingSeconds(const QString &videoId) const;
    // Why the entry's last conversion failed; empty unless it failed.
    QString failureReason(const QString &videoId) const;

    // Slides in the order the user sees them.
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
    // Runs write on the listed entry of videoId, then shows and tells what it has become.
    void change(const QString &videoId, const std::function<void(Tconv_video &entry)> &write);
    void announce(const Tconv_video &entry);
    // What a slide no longer needs once it is gone.
    static void forgetPictures(Tconv_video &entry);

    VideoList m_videos;
    VideoGridModel m_model;
};
