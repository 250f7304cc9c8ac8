#pragma once

#include "encoder/jobqueue.h"
#include "engine/conversionjob.h"
#include "engine/conversionsettings.h"
#include "engine/entryrows.h"
#include "engine/outputreservations.h"
#include "engine/videolist.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class Desktop;

// Owns the video list, the grid rows, the start queue and every conversion job,
// and turns user actions and job ends into entry changes. The window and the
// command-line tool only call its operations, keyed by VideoID, and follow the
// entries through the signals of rows().
class ConversionEngine : public QObject
{
    Q_OBJECT

public:
    // Waiting entries reach the encoder as soon as a place is free: every free place
    // is filled when an entry is queued and when a conversion ends, and the encoder is
    // launched without a delay. The tick keeps the counters and the overall bar (and
    // starts what a missed end left waiting).
    explicit ConversionEngine(Desktop &desktop, QObject *parent = nullptr);
    ~ConversionEngine() override;

    EntryRows &rows() { return m_rows; }
    const EntryRows &rows() const { return m_rows; }
    // What the slide view shows.
    VideoGridModel &grid() { return m_rows.model(); }
    const VideoList &videos() const { return m_rows.videos(); }

    // How many conversions may run at once: 1 to 4.
    void setMaxParallel(int count);
    // Seam to the rest of the program: the profile chosen right now.
    void setSelectedProfileReader(std::function<int()> reader) { m_settings.selectedProfile = std::move(reader); }
    void setOutputFolder(const QString &folder) { m_settings.outputFolder = folder; }
    // The output of videoId goes into this folder under the output folder ("a/b").
    // A path that would lead out of the output folder is not taken.
    void setOutputSubfolder(const QString &videoId, const QString &subfolder);
    // The output of videoId takes this name, reserved beforehand with an empty file
    // (OutputReservations::adopt), at every attempt. Empty: a free name as usual.
    void setReservedOutput(const QString &videoId, const QString &path);
    QString outputFolder() const { return m_settings.outputFolder; }
    // The output folder as a full path: a relative one counts from the program
    // folder, where the encoder runs. Empty when no folder is set.
    QString outputFolderPath() const { return m_settings.outputFolderPath(); }
    // Off by default: the unfinished output of a conversion that failed or was
    // stopped is deleted. On, it is kept under its reserved name.
    void setPartialOutputsKept(bool on) { m_settings.keepPartialOutputs = on; }
    // On by default: an output is done only once the encoder has read it back and
    // found audio or video in it. Off only to measure what that costs.
    void setOutputsReadBack(bool on) { m_settings.readOutputsBack = on; }
    // The read-back's time limit; by default it grows with the output's size.
    void setReadBackTimeLimitMs(int ms) { m_settings.readBackTimeLimitMs = ms; }
    // On by default: a source of at least leastSeconds (2 minutes) is cut into
    // segments converted at once on the free cores, where its profile allows it.
    void setSegmentsAllowed(bool on) { m_settings.segmentsAllowed = on; }
    void setSegmentLeastSeconds(double seconds) { m_settings.segmentLeastSeconds = seconds; }
    // The cores the conversions share; by default those this process may run on.
    void setCores(int cores) { m_settings.cores = std::max(cores, 1); }
    // Seam for tests: what a cut reads of a source (SourceLayout::read by default).
    void setSourceLayoutReader(std::function<std::optional<SourceLayout>(const QString &, int)> reader)
    {
        m_settings.readSourceLayout = std::move(reader);
    }
    // How long finished segments of a conversion that did not end stay for a later
    // run to go on from: a week by default.
    void setResumableKeptSeconds(qint64 seconds) { m_outputs.setResumableKeptSeconds(seconds); }
    static constexpr qint64 DefaultResumableKeptSeconds = 7 * 24 * 3600;

    // Queues every entry that is ready, or whose last attempt failed or was stopped.
    // When there is none, nothing runs or waits and some are done, it offers to
    // convert the done ones again (the safe answer is No).
    void convertAll();
    // Queues an entry whose conversion is not under way, a done one included: its
    // new output takes a free name, so the earlier one stays as it is.
    void convertAgain(const QString &videoId);
    static QString ConvertFinishedAgainQuestion(int finished);
    void QueueEntry(const QString &videoId);
    void StopEntry(const QString &videoId);
    // Empties the list; the conversions of its entries end at once.
    void clearList();
    // Takes every waiting entry off the queue (stopped) and stops every starting or
    // running one.
    void stopAll();
    void OpenOutput(const QString &videoId);
    void openSource(const QString &videoId);
    // Removes the slide; its conversion ends at once, whatever its state: a pending
    // start is cancelled, a running encoder is stopped and its output deleted.
    void remove(const QString &videoId);
    // What the slide's action icon offers: convert, stop or play.
    void activate(const QString &videoId);

    // The once-a-second tick: counters and overall bar.
    void tick();
    // Counts the slides again for the counters and the overall bar.
    void refreshCounters();
    // No queued entry starts from now on, and the tick ends; what runs goes on.
    void stopStarting();

    int videosConverting() const { return m_videosConverting; }
    int videosToProcess() const { return m_videosToProcess; }
    int overallProgress() const { return m_overallProgress; }
    int MaxConversions() const { return m_queue.places(); }
    // The VideoIDs waiting for a place, first in line first.
    std::deque<QString> ConvertQueue() const;
    // The conversion of videoId that has not ended yet, or nullptr. The job of a
    // removed slide lasts until its encoder has gone.
    const ConversionJob *job(const QString &videoId) const { return m_jobs.value(videoId); }
    // Conversions that have not ended, removed slides' included.
    int jobCount() const { return int(m_jobs.size()); }
    QTimer &tickTimer() { return m_tick; }

signals:
    void countersChanged();
    // The last running conversion ended and nothing waits to start. Counts the
    // conversions that ended since the list last finished: done and failed ones;
    // stopped ones and those of removed slides count in neither, and a list
    // whose conversions were all stopped does not finish.
    void listFinished(int converted, int failed);

private:
    void jobStepped(ConversionJob *job);
    void jobEnded(ConversionJob *job, const ConversionJob::Result &result);
    // Ends the conversions of entries that are leaving the list or being stopped:
    // those that wait first, so that no freed place starts one of them.
    void endJobsOf(const QStringList &videoIds);
    // The VideoIDs of the slides, in their order.
    QStringList listedIds() const;
    struct Counters
    {
        int running;
        int toProcess;
        int overall;
    };
    Counters countSlides() const;
    void updateCounters(const Counters &counters);
    // Looks, once the current event is done, whether the list has finished.
    void checkFinishedLater();
    void checkFinished();

    Desktop &m_desktop;
    EntryRows m_rows;
    ConversionSettings m_settings;
    OutputReservations m_outputs;
    JobQueue m_queue{1};
    // Every job that has not ended, by VideoID; the engine owns them.
    QHash<QString, ConversionJob *> m_jobs;
    QTimer m_tick;
    int m_videosConverting = 0;
    int m_videosToProcess = 0;
    int m_overallProgress = 0;
    int m_endedDone = 0;
    int m_endedFailed = 0;
};
