#pragma once

#include "engine/entrysummary.h"
#include "engine/rowstate.h"
#include "engine/videogridmodel.h"
#include "engine/videolist.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The entries and the list of slides, and the one way to change either. Each added
// file is an entry of the video list (keyed by VideoID) and, while it is listed, a
// slide at a place in the order the user sees. Entries leave only as const: every
// change goes in through a mark call (or add, remove, move, clear), and the signals
// tell what it made of the list, so the grid and every listener follow the same
// story. A removed entry keeps its place in the video list, so late news of it finds
// it, but marks on it change nothing.
class EntryRows : public QObject
{
    Q_OBJECT

public:
    explicit EntryRows(QObject *parent = nullptr);

    // What the slide view shows.
    VideoGridModel &model() { return m_model; }
    const VideoGridModel &model() const { return m_model; }
    // Every entry ever added, listed or not.
    const VideoList &videos() const { return m_videos; }

    // The entry and the slide of a newly added file, at the end of the list: its
    // name, "Getting file details..." and the probing state.
    const Tconv_video &addEntry(const QString &sourcePath);
    // The probe has ended: its details line and, when it made one, the thumbnail.
    // A probing entry becomes ready whatever the probe found, so that even an
    // unreadable file can be queued one by one; probed.unreadable marks its slide
    // and keeps it out of "Convert Videos".
    void markProbed(const QString &videoId, const QString &detailsLine, const QImage &thumbnail,
                    const QImage &actionPicture = {}, const ProbedSource &probed = {});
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
    // Stopped, as an entry whose conversion the last run left unfinished comes back:
    // the overall bar counts it as still to do until it is queued again.
    void markCameBackStopped(const QString &videoId);
    // Where the latest attempt writes, or wrote, its output; empty while an attempt
    // has none yet. The state stays as it is.
    void markOutput(const QString &videoId, const QString &outputPath);

    // The slide goes; its entry stays in the video list without its pictures.
    void remove(const QString &videoId);
    // Every slide goes.
    void clear();
    // The slide at row from moves to row to (counted after the move); the others
    // keep their order. False for a row that is not there or a move onto itself.
    bool move(int from, int to);
    // The texts of every slide are made again, in the language now chosen.
    void retranslate() { m_model.allRowsChanged(); }

    // How the listed entries stand as a whole.
    const EntrySummary &summary() const { return m_summary; }

    // The listed entry of videoId, or nullptr when it has no slide.
    const Tconv_video *entry(const QString &videoId) const;
    bool contains(const QString &videoId) const { return rowOf(videoId) >= 0; }
    // Some slide shows the file at sourcePath.
    bool listsSource(const QString &sourcePath) const { return m_listedSources.value(sourcePath) > 0; }
    // RowState::Probing for an entry without a slide.
    RowState state(const QString &videoId) const;
    int percent(const QString &videoId) const;
    // The latest estimate shown, in seconds; -1 while none has been.
    qint64 remainingSeconds(const QString &videoId) const;
    // Why the entry's last conversion failed; empty unless it failed.
    QString failureReason(const QString &videoId) const;

    // Slides in the order the user sees them.
    int count() const { return int(m_rows.size()); }
    // Index of the slide of videoId, or -1.
    int rowOf(const QString &videoId) const;
    // The entry shown at row, or nullptr.
    const Tconv_video *entryAt(int row) const;
    QString videoIdAt(int row) const;
    RowState stateAt(int row) const;
    int percentAt(int row) const;

    // "Ready in: 2 min 30 sec" / "Ready in: 1 h 2 min 5 sec", with the translated label.
    static QString estimateText(qint64 remainingSeconds);

signals:
    // A slide was appended at row.
    void added(const QString &videoId, int row);
    // A mark changed the listed entry of videoId; its state was before and is after,
    // which may be the same. The entry already holds everything else that is new.
    void changed(const QString &videoId, RowState before, RowState after);
    // The slide of videoId, which stood at row, went; the entry is still in videos().
    void removed(const QString &videoId, int row);
    // Every slide went at once.
    void cleared();
    // The slide of videoId went from row from to row to.
    void moved(const QString &videoId, int from, int to);
    // The summary is not what it was; follows the signal of the change that made it so.
    void summaryChanged();

private:
    // Runs write on the listed entry of videoId, then tells what it has become.
    void change(const QString &videoId, const std::function<void(Tconv_video &entry)> &write);
    Tconv_video &listed(int row) { return m_videos.at(m_rows[size_t(row)]); }
    // Writes down the rows first to last anew after they shifted.
    void renumber(int first, int last);
    static EntrySummary::Standing standingOf(const Tconv_video &entry);
    // What a slide no longer needs once it is gone.
    static void forgetPictures(Tconv_video &entry);

    VideoList m_videos;
    // The list index of each slide's entry, in the order the user sees.
    std::vector<int> m_rows;
    // The row of each entry of the video list, -1 for one without a slide. A VideoID
    // gives its list index at once, so a lookup costs nothing; a removal or a move
    // renumbers only the rows it shifted.
    std::vector<int> m_rowOfEntry;
    EntrySummary m_summary;
    // How many slides show each source, so that a second add of a file is seen at once.
    QHash<QString, int> m_listedSources;
    // Declared last: it follows the signals from the start and reads the rows above.
    VideoGridModel m_model;
};
