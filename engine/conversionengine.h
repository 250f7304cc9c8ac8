#pragma once

#include "engine/entryrows.h"
#include "engine/outputreservations.h"
#include "engine/videolist.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>

class Desktop;
class TConverterProc;
class TLoadTimer;
struct TFFMPEG_Params_2;

// Owns the video list, the grid rows, the start queue and every running
// conversion, and turns user actions and encoder events into entry changes.
// The window and the command-line tool only call its operations, keyed by
// VideoID, and follow the entries through the signals of rows().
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
    // The encoder runner of the entry's conversion, from its launch until it has ended.
    TConverterProc *runnerOf(const QString &videoId) const { return m_runners.value(videoId); }

    // How many conversions may run at once: 1 to 4.
    void setMaxParallel(int count);
    // Seam to the rest of the program: the profile chosen right now.
    void setSelectedProfileReader(std::function<int()> reader) { m_selectedProfile = std::move(reader); }
    void setOutputFolder(const QString &folder) { m_outputFolder = folder; }
    QString outputFolder() const { return m_outputFolder; }
    // The output folder as a full path: a relative one counts from the program
    // folder, where the encoder runs. Empty when no folder is set.
    QString outputFolderPath() const;
    // Off by default: the unfinished output of a conversion that failed or was
    // stopped is deleted. On, it is kept under its reserved name.
    void setPartialOutputsKept(bool on) { m_keepPartialOutputs = on; }
    // On by default: an output is done only once the encoder has read it back and
    // found audio or video in it. Off only to measure what that costs.
    void setOutputsReadBack(bool on) { m_readOutputsBack = on; }

    // Queues every entry that is ready, or whose last attempt failed or was stopped.
    void convertAll();
    void QueueEntry(const QString &videoId);
    void StopEntry(const QString &videoId);
    // Empties the list; the conversions of its entries end at once.
    void clearList();
    // Conversions waiting, starting or running: what quitting or emptying would stop.
    int activeCount() const;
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
    void Convert_start(const QString &videoId);

    int videosConverting() const { return m_videosConverting; }
    int videosToProcess() const { return m_videosToProcess; }
    int overallProgress() const { return m_overallProgress; }
    int MaxConversions() const { return m_maxConversions; }
    const std::deque<QString> &ConvertQueue() const { return m_convertQueue; }
    QTimer &tickTimer() { return m_tick; }

signals:
    void countersChanged();
    // The last running conversion ended and nothing waits to start. Counts the
    // conversions that ended since the list last finished: done and failed ones;
    // stopped ones and those of removed slides count in neither, and a list
    // whose conversions were all stopped does not finish.
    void listFinished(int converted, int failed);

private:
    void ConvertVideoTimer(TLoadTimer *timer);
    void ConvertFile(const Tconv_video &entry, const TFFMPEG_Params_2 &profile);
    void failStart(const QString &videoId, const QString &reason);
    QString failureOf(TConverterProc *runner, int exitCode, const QString &outputPath) const;
    void converterRead(TConverterProc *runner, const QString &line, bool startsOnNewLine, bool worthLogging);
    void converterTerminated(TConverterProc *runner, int exitCode);
    // Starts reading back the output of a run that ended well; false when there is nothing to read back.
    bool readOutputBack(TConverterProc *runner, int exitCode);
    void endConversion(TConverterProc *runner, int exitCode, const QString &readBackFailure);
    int runningCount() const;
    // Starts waiting entries while places are free.
    void startWhileFree();
    // A place became free; the start follows once the caller is done.
    void placeFreed();
    struct Counters {
        int running;
        int toProcess;
        int overall;
    };
    Counters countSlides() const;
    void updateCounters(const Counters &counters);
    // Cancels the pending start or stops the encoder of an entry that is leaving the list.
    void endConversionOf(const QString &videoId);
    // What becomes of an output that is not whole.
    OutputReservations::Fate partialFate() const;
    void noteEnded(Ending ending);
    // Looks, once the current event is done, whether the list has finished.
    void checkFinishedLater();
    void checkFinished();

    Desktop &m_desktop;
    EntryRows m_rows;
    std::deque<QString> m_convertQueue;
    QTimer m_tick;
    int m_maxConversions = 1;
    QString m_outputFolder;
    OutputReservations m_outputs;
    bool m_keepPartialOutputs = false;
    bool m_readOutputsBack = true;
    std::function<int()> m_selectedProfile = [] { return 1; };
    // A stop belongs to the entry whose stop icon was clicked.
    QSet<QString> m_stopRequested;
    bool m_startsHeld = false;
    // Start timers still waiting out their delay, by VideoID.
    QHash<QString, TLoadTimer *> m_pendingStarts;
    // Runners of the conversions launched and not yet ended, by VideoID.
    QHash<QString, TConverterProc *> m_runners;
    int m_videosConverting = 0;
    int m_videosToProcess = 0;
    int m_overallProgress = 0;
    int m_endedDone = 0;
    int m_endedFailed = 0;
};
