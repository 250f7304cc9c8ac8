#include "engine/conversionjob.h"

#include "encoder/ffmpegprofiles.h"
#include "encoder/profileparams.h"
#include "engine/conversionsettings.h"
#include "engine/failurereasons.h"
#include "engine/outputcheck.h"
#include "engine/outputreservations.h"
#include "engine/preparedconversion.h"
#include "engine/progressparser.h"
#include "engine/readbackreport.h"
#include "i18n/translate.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"

#include <QRegularExpression>

ConversionJob::ConversionJob(const QString &videoId, const QString &sourcePath, const ConversionSettings &settings,
                             OutputReservations &outputs, QObject *parent)
    : QueuedJob(parent)
    , m_videoId(videoId)
    , m_sourcePath(sourcePath)
    , m_settings(settings)
    , m_outputs(outputs)
    , m_startTimer(videoId)
{
    m_progress.VideoID = videoId;
    connect(&m_startTimer, &TLoadTimer::fired, this, &ConversionJob::ConvertVideoTimer);
    connect(&m_encoder, &EncoderProcess::lineRead, this, &ConversionJob::encoderRead);
    connect(&m_encoder, &EncoderProcess::ended, this, &ConversionJob::encoderEnded);
}

ConversionJob::~ConversionJob()
{
    if (m_step == Step::Ended)
        return;
    m_startTimer.cancel();
    m_encoder.disconnect(this);
    m_encoder.endNow();
    m_readBack.reset();
    (void)m_outputs.release(m_outputPath, m_settings.keepPartialOutputs ? OutputReservations::Fate::KeepPartial
                                                                        : OutputReservations::Fate::Discard);
}

void ConversionJob::begin()
{
    if (m_step != Step::Waiting)
        return;
    moveTo(Step::Starting);
    m_startTimer.start(0);
}

void ConversionJob::stop()
{
    switch (m_step) {
    case Step::Waiting:
    case Step::Starting:
        // No encoder has been launched yet, and none will be.
        m_startTimer.cancel();
        finish({Ending::Stopped, {}, false});
        break;
    case Step::Running:
        m_stopRequested = true;
        m_encoder.Kill();
        break;
    case Step::ReadingBack:
        m_stopRequested = true;
        m_readBack->cancel();
        break;
    case Step::Ended:
        break;
    }
}

void ConversionJob::ConvertVideoTimer()
{
    // The profile is the one chosen when the start is handled, not when the entry was queued.
    const int profileIndex = ProfileIndexByID(m_settings.selectedProfile());
    if (profileIndex < 0) {
        failStart(ReasonText::NoProfile);
        return;
    }
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(profileIndex)];
    WriteLog(QStringLiteral("Inf - ") + ProfileParamsFor(profile, m_sourceVideoCodec));
    ConvertFile(profile);
}

void ConversionJob::ConvertFile(const TFFMPEG_Params_2 &profile)
{
    WriteLog(QStringLiteral("Inf - Starting file conversion: ") + m_videoId);
    moveTo(Step::Running);

    const QString reserved = m_settings.reservedOutputs.value(m_videoId);
    const PreparedConversion prepared =
        reserved.isEmpty() ? PreparedConversion::prepare(m_outputs, profile, m_settings.outputFolderPathOf(m_videoId),
                                                         m_sourcePath, OutputReservations::Writes::ThroughPartialFolder,
                                                         m_sourceVideoCodec)
                           : PreparedConversion::prepareReserved(m_outputs, profile, reserved, m_sourcePath,
                                                                 m_sourceVideoCodec);
    if (prepared.output.path.isEmpty()) {
        failStart(prepared.output.error);
        return;
    }
    m_outputPath = prepared.output.path;
    m_partialPath = prepared.output.partialPath;
    m_sourceAtStart = SourceStamp::of(m_sourcePath);
    m_lastMessage.setHiddenName(prepared.output.partialPath, m_outputPath);
    if (prepared.output.renamed)
        WriteLog(QStringLiteral("Inf - Filename modified: ") + m_outputPath);

    m_encoder.setProgram(prepared.command.program);
    m_encoder.setArguments(prepared.command.arguments);
    m_encoder.setWorkingDirectory(ProgramFolder());
    m_encoder.setPriority(EncoderProcess::Priority::Idle);
    m_encoder.setEndsWithProgram(true);
    m_sinceLaunch.start();
    m_encoder.Launch();
}

void ConversionJob::encoderRead(const QString &line, bool startsOnNewLine, bool worthLogging)
{
    m_lastMessage.read(line, startsOnNewLine);
    // "video:0kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing
    // overhead: unknown": the overhead is unknown exactly when no data was written
    // (0kB alone may be a few hundred bytes).
    static const QRegularExpression noData(
        QStringLiteral(R"(^video:0kB audio:0kB subtitle:0kB other streams:0kB .*muxing overhead: unknown)"));
    if (!m_progress.Metadata.isMetadata(line) && noData.match(line).hasMatch())
        m_wroteNoData = true;
    const std::optional<ProgressReading> reading = ProgressParser::read(m_progress, line, worthLogging);
    if (!reading)
        return;
    if (reading->percent)
        m_percent = int(*reading->percent);
    std::optional<qint64> remaining = reading->remainingSeconds;
    if (reading->sourceSecondsDone) {
        m_remaining.record(double(m_sinceLaunch.nsecsElapsed()) / 1e9, *reading->sourceSecondsDone);
        if (reading->outputWritten && !m_outputSeen) {
            m_outputSeen = true;
            m_remaining.setHeldBack(*reading->sourceSecondsDone);
        }
        // Where the recent rate is known it wins over frames left by the average speed.
        if (reading->estimateDue && m_progress.SourceSeconds > 0)
            if (const auto byRate = m_remaining.secondsLeft(m_progress.SourceSeconds))
                remaining = byRate;
    }
    if (remaining)
        m_remainingSeconds = *remaining;
    emit progressed(reading->percent, remaining);
}

QString ConversionJob::failureOf(const EncoderEnd &end) const
{
    if (!end.succeeded()) {
        const QString message = m_lastMessage.text();
        return message.isEmpty() ? Translate(ReasonText::ExitCode).arg(end.exitCode) : message;
    }
    // The encoder may end with 0 having written nothing; only a file with content is a result.
    if (SystemFileName::status(m_partialPath).size <= 0)
        return Translate(ReasonText::NoOutput);
    // What was read is no longer what the source holds: the output may hold a part
    // of it, or of two versions. A source moved or deleted meanwhile was read whole.
    const std::optional<SourceStamp> sourceNow = SourceStamp::of(m_sourcePath);
    if (m_sourceAtStart && sourceNow && sourceNow != m_sourceAtStart)
        return Translate(ReasonText::SourceChanged);
    return {};
}

void ConversionJob::encoderEnded(const EncoderEnd &end)
{
    if (end.how == EncoderEnd::How::NotStarted) {
        failStart(ReasonText::CannotStart, end.error);
        return;
    }
    WriteLog(QStringLiteral("Inf - Conversion ProcessTerminate."));
    // The encoder's place is free for the next conversion; reading the output back
    // takes no encoder's place.
    releasePlace();
    if (m_stopRequested) {
        finish({Ending::Stopped, {}, true});
        return;
    }
    const QString failure = failureOf(end);
    if (!failure.isEmpty()) {
        finish({Ending::Failed, failure, true});
        return;
    }
    // The encoder's own statistics already tell an output without a byte of audio
    // or video; no read-back can find more in it.
    if (m_wroteNoData) {
        finish({Ending::Failed, ReadBackReport::NothingToPlay, true});
        return;
    }
    if (!m_settings.readOutputsBack) {
        finish({Ending::Done, {}, true});
        return;
    }
    readOutputBack();
}

void ConversionJob::readOutputBack()
{
    moveTo(Step::ReadingBack);
    m_readBack = std::make_unique<OutputCheck>();
    if (m_settings.readBackTimeLimitMs > 0)
        m_readBack->setTimeLimitMs(m_settings.readBackTimeLimitMs);
    connect(m_readBack.get(), &OutputCheck::finished, this, [this](const QString &failure) {
        if (m_stopRequested)
            finish({Ending::Stopped, {}, true});
        else if (!failure.isEmpty())
            finish({Ending::Failed, failure, true});
        else
            finish({Ending::Done, {}, true});
    });
    // The program that wrote the output reads it: no other tool's idea of the format counts.
    m_readBack->start(m_encoder.program(), m_partialPath, m_encoder.workingDirectory(), m_progress.SourceSeconds);
}

void ConversionJob::failStart(const QString &reason, const QString &detail)
{
    // The log stays in English; the slide speaks the user's language.
    const auto filled = [&detail](const QString &text) { return detail.isNull() ? text : text.arg(detail); };
    WriteLog(QStringLiteral("Err - Conversion of ") + m_videoId + QStringLiteral(" not started: ") + filled(reason));
    finish({Ending::Failed, filled(Translate(reason)), false});
}

void ConversionJob::finish(const Result &result)
{
    if (m_step == Step::Ended)
        return;
    using Fate = OutputReservations::Fate;
    const Fate unfinished = m_settings.keepPartialOutputs ? Fate::KeepPartial : Fate::Discard;
    // An encoder that never ran wrote nothing worth keeping.
    const QString unplaced = m_outputs.release(m_outputPath, result.ending == Ending::Done ? Fate::Complete
                                                             : result.encoderStarted       ? unfinished
                                                                                           : Fate::Discard);
    moveTo(Step::Ended);
    // A whole output that could not take its name is no success: the user would
    // find something else under it.
    emit ended(result.ending == Ending::Done && !unplaced.isEmpty() ? Result{Ending::Failed, unplaced, true} : result);
    releasePlace();
}

void ConversionJob::releasePlace()
{
    if (!std::exchange(m_placeReleased, true))
        emit placeReleased();
}

void ConversionJob::moveTo(Step step)
{
    m_step = step;
    emit stepChanged(step);
}
