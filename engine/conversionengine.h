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

// Owns the video list, the grid rows, the start queue and every running
// conversion, and turns user actions and encoder events into entry changes.
// The window and the command-line tool only call its operations, keyed by
// VideoID, and follow the entries through rows().entryChanged().
class ConversionEngine : public QObject
{
    Q_OBJECT

public:
    // How waiting entries reach the encoder. Ticked is the window's pacing: at most
    // one start per one-second tick, each launched 150 ms after it was picked.
    // WhenFree fills every free place at once, when an entry is queued and when a
    // conversion ends, and launches without a delay; the tick then only keeps the
    // counters (and starts what a missed end left waiting).
    enum class Pacing { Ticked, WhenFree };

    explicit ConversionEngine(Desktop &desktop, QObject *parent = nullptr);
    ~ConversionEngine() override;

    void setPacing(Pacing pacing) { m_pacing = pacing; }
    Pacing pacing() const { return m_pacing; }

    EntryRows &rows() { return m_rows; }
    // What the slide view shows.
    VideoGridModel &grid() { return m_rows.model(); }
    VideoList &videos() { return m_videos; }

    // Seams to the rest of the program: the stored number of simultaneous
    // conversions (0 to 3 for one to four) and the profile chosen right now.
    void setConvertCountReader(std::function<int()> reader) { m_convertCount = std::move(reader); }
    void setSelectedProfileReader(std::function<int()> reader) { m_selectedProfile = std::move(reader); }
    void setOutputFolder(const QString &folder) { m_outputFolder = folder; }
    QString outputFolder() const { return m_outputFolder; }
    // The output folder as a full path: a relative one counts from the program
    // folder, where the encoder runs. Empty when no folder is set.
    QString outputFolderPath() const;
    // What the command-line tool asks for and the window does not: the output of a
    // conversion that failed or was stopped is deleted, and encoders end when the
    // program ends, however it ends. The window keeps partial outputs and leaves
    // its encoders running at exit.
    void setPartialOutputsDiscarded(bool on) { m_discardPartialOutputs = on; }
    void setEncodersEndWithProgram(bool on) { m_encodersEndWithProgram = on; }

    // Queues every entry that is ready, or whose last attempt failed or was stopped.
    void convertAll();
    void QueueEntry(const QString &videoId);
    void StopEntry(const QString &videoId);
    // Empties the list.
    void clearList();
    // Conversions waiting, starting or running: what quitting or emptying would stop.
    int activeCount() const;
    // Takes every waiting entry off the queue (stopped) and stops every starting or
    // running one.
    void stopAll();
    void OpenOutput(const QString &videoId);
    void openSource(const QString &videoId);
    void remove(const QString &videoId);
    // What the slide's action icon offers: convert, stop or play.
    void activate(const QString &videoId);

    // The once-a-second tick: counters, overall bar, and at most one start.
    void tick();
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
    enum class Ending { Done, Failed, Stopped };

    void ConvertVideoTimer(TLoadTimer *timer);
    void ConvertFile(Tconv_video &entry, const QString &sourcePath, const QString &params,
                     const QString &extension);
    void failStart(const QString &videoId, const QString &reason);
    QString failureOf(TConverterProc *runner, int exitCode, const QString &outputPath) const;
    void converterRead(TConverterProc *runner, const QString &line, bool startsOnNewLine, bool worthLogging);
    void converterTerminated(TConverterProc *runner, int exitCode);
    int runningCount() const;
    // WhenFree pacing: starts waiting entries while places are free.
    void startWhileFree();
    // WhenFree pacing: a place became free; the start follows once the caller is done.
    void placeFreed();
    void updateCounters(int running, int toProcess, int overall);
    void noteEnded(Ending ending);
    // Looks, once the current event is done, whether the list has finished.
    void checkFinishedLater();
    void checkFinished();

    Desktop &m_desktop;
    EntryRows m_rows;
    VideoList m_videos;
    std::deque<QString> m_convertQueue;
    QTimer m_tick;
    int m_maxConversions = 1;
    Pacing m_pacing = Pacing::Ticked;
    QString m_outputFolder;
    OutputReservations m_outputs;
    bool m_discardPartialOutputs = false;
    bool m_encodersEndWithProgram = false;
    std::function<int()> m_convertCount = [] { return 0; };
    std::function<int()> m_selectedProfile = [] { return 1; };
    // A stop belongs to the entry whose stop icon was clicked.
    QSet<QString> m_stopRequested;
    // Start timers still waiting out their delay, by VideoID.
    QHash<QString, TLoadTimer *> m_pendingStarts;
    int m_videosConverting = 0;
    int m_videosToProcess = 0;
    int m_overallProgress = 0;
    int m_endedDone = 0;
    int m_endedFailed = 0;
};
