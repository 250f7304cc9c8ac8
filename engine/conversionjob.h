#pragma once

#include "encoder/encoderprocess.h"
#include "encoder/queuedjob.h"
#include "engine/lastencodermessage.h"
#include "engine/outputreservations.h"
#include "engine/progressstate.h"
#include "engine/remainingtime.h"
#include "engine/sourcestamp.h"
#include "engine/rowstate.h"
#include "engine/sourcelayout.h"
#include "engine/tloadtimer.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QString>
#include <memory>

class OutputCheck;
class SegmentedRun;
struct ConversionSettings;
struct TFFMPEG_Params_2;

// One conversion of one entry, from its place in the queue to its end: it owns
// the encoder run, the read-back of the output, the output's reservation and
// partial file, the progress read so far and the encoder's last message.
//
//   Waiting -> Starting -> Running -> ReadingBack -> Ended
//   begin() gives it its place; ConvertFile launches the encoder; an encoder that
//   ended well has its output read back. stop() and every failure go straight to
//   Ended, from any step.
//
// ended() comes exactly once, with what became of the conversion; then the job
// gives its queue place back. A stop is always reported as stopped, whatever the
// encoder or the read-back did meanwhile.
class ConversionJob : public QueuedJob
{
    Q_OBJECT

public:
    enum class Step {
        Waiting,
        Starting,
        Running,
        ReadingBack,
        Ended
    };

    struct Result
    {
        Ending ending = Ending::Stopped;
        // Why it failed; empty unless it did.
        QString reason;
        // An encoder was launched for it: a job that ends before has nothing to tell
        // of a run and leaves no partial output.
        bool encoderStarted = false;
    };

    ConversionJob(const QString &videoId, const QString &sourcePath, const ConversionSettings &settings,
                  OutputReservations &outputs, QObject *parent = nullptr);
    // A job that has not ended ends here without a word: its encoder goes at once
    // and its unfinished output with it (the program is ending).
    ~ConversionJob() override;

    // Convert_start: the job has its place; the encoder starts once the current
    // event is done, so that the place is seen taken first.
    void begin() override;
    // StopEntry: ends the job as stopped, at once while it waits or starts, once its
    // encoder or read-back has gone while it runs.
    void stop();

    // The source's video codec as the probe read it; the profile's arguments may
    // depend on it (ProfileParamsFor). Empty, the default, when it is not known.
    void setSourceVideoCodec(const QString &codec) { m_sourceVideoCodec = codec; }

    QString videoId() const { return m_videoId; }
    Step step() const { return m_step; }
    // 0 to 100, as the encoder's lines tell it.
    int percent() const { return m_percent; }
    // The latest estimate in seconds; -1 while there is none.
    qint64 remainingSeconds() const { return m_remainingSeconds; }
    // The reserved output name of this attempt; empty before the encoder starts.
    QString outputPath() const { return m_outputPath; }
    // The encoder run, for those who follow its console.
    const EncoderProcess &encoder() const { return m_encoder; }
    // Encoder runs of this conversion under way now: its segments' or its one run.
    int encodersRunning() const;
    // Cut into segments; null while it is not (yet), or converts in one piece.
    const SegmentedRun *segments() const { return m_segments.get(); }

signals:
    void stepChanged(ConversionJob::Step step);
    // A progress line gave a new percentage or estimate; none when it kept the old one.
    void progressed(std::optional<qint64> percent, std::optional<qint64> remainingSeconds);
    void ended(const ConversionJob::Result &result);

private:
    void ConvertVideoTimer();
    void ConvertFile(const TFFMPEG_Params_2 &profile);
    // Starts the encoder run, or the segments' runs where the source is cut.
    void launch(const TFFMPEG_Params_2 &profile, const std::optional<SourceLayout> &source);
    // Cuts the conversion into segments, or goes on with what an earlier run of it
    // left; false when it converts in one piece.
    bool startSegments(const TFFMPEG_Params_2 &profile, const SourceLayout &source);
    void segmentsProgressed(double secondsDone, double secondsInAll);
    void segmentsFinished(const QString &failure);
    // The output stands whole in the private folder (failure empty), or not.
    void outputWritten(const QString &failure);
    void encoderRead(const QString &line, bool startsOnNewLine, bool worthLogging);
    void encoderEnded(const EncoderEnd &end);
    // Why a run that ended did not give an output; empty when it did.
    QString failureOf(const EncoderEnd &end) const;
    void readOutputBack();
    // reason is an English design text, or the encoder's words; detail fills its %1.
    void failStart(const QString &reason, const QString &detail = QString());
    void finish(const Result &result);
    void releasePlace();
    // What becomes of the reserved name when the conversion ends without an output.
    OutputReservations::Fate unfinishedFate() const;
    // Cores that no encoder run of any conversion uses now.
    int freeCores() const;
    void moveTo(Step step);

    const QString m_videoId;
    const QString m_sourcePath;
    QString m_sourceVideoCodec;
    const ConversionSettings &m_settings;
    OutputReservations &m_outputs;
    Step m_step = Step::Waiting;
    TLoadTimer m_startTimer;
    EncoderProcess m_encoder;
    std::unique_ptr<QFutureWatcher<std::optional<SourceLayout>>> m_layoutRead;
    bool m_layoutTaken = false; // the source's layout, once read, has been acted on
    std::unique_ptr<SegmentedRun> m_segments;
    std::unique_ptr<OutputCheck> m_readBack;
    ProgressState m_progress;
    RemainingTime m_remaining;
    QElapsedTimer m_sinceLaunch;
    LastEncoderMessage m_lastMessage;
    QString m_outputPath;
    QString m_partialPath;
    std::optional<SourceStamp> m_sourceAtStart;
    int m_percent = 0;
    qint64 m_remainingSeconds = -1;
    bool m_stopRequested = false;
    bool m_wroteNoData = false;
    bool m_placeReleased = false;
};
