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
#include "engine/segmentedrun.h"
#include "engine/segmentpolicy.h"
#include "i18n/translate.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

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
    const OutputReservations::Fate fate = unfinishedFate();
    m_segments.reset();
    m_readBack.reset();
    (void)m_outputs.release(m_outputPath, fate);
}

OutputReservations::Fate ConversionJob::unfinishedFate() const
{
    using Fate = OutputReservations::Fate;
    // Finished segments stay hidden in the private folder, for the next run of the
    // same conversion to go on from.
    if (m_segments && !m_segments->manifest().done.isEmpty())
        return Fate::Suspend;
    return m_settings.keepPartialOutputs ? Fate::KeepPartial : Fate::Discard;
}

int ConversionJob::encodersRunning() const
{
    if (m_segments)
        return m_segments->encodersRunning();
    return m_encoder.isRunning() ? 1 : 0;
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
        if (m_layoutRead && !m_layoutTaken) {
            // Nothing launched yet, and nothing will be.
            finish({Ending::Stopped, {}, false});
        } else if (m_segments)
            m_segments->stop();
        else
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

int ConversionJob::freeCores() const
{
    return std::min(m_settings.cores, m_settings.cores - m_settings.encodersRunning());
}

void ConversionJob::ConvertFile(const TFFMPEG_Params_2 &profile)
{
    WriteLog(QStringLiteral("Inf - Starting file conversion: ") + m_videoId);
    moveTo(Step::Running);

    // The name is reserved now, in the order the conversions start, whatever comes after.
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
    if (!m_settings.segmentsAllowed || !m_settings.readSourceLayout || !SegmentPolicy::refusal(ProfileParamsFor(profile, m_sourceVideoCodec), profile.extensionText()).isEmpty()) {
        launch(profile, std::nullopt);
        return;
    }
    // Where the cuts may go is read off the event loop: opening a film over the
    // network may take its time. A stop meanwhile ends the job at once.
    m_layoutRead = std::make_unique<QFutureWatcher<std::optional<SourceLayout>>>();
    connect(m_layoutRead.get(), &QFutureWatcher<std::optional<SourceLayout>>::finished, this, [this, &profile] {
        if (m_step != Step::Running || std::exchange(m_layoutTaken, true))
            return;
        launch(profile, m_layoutRead->result());
    });
    m_layoutRead->setFuture(QtConcurrent::run(
        [read = m_settings.readSourceLayout, path = m_sourcePath, segments = std::max(freeCores(), 1)] {
            return read(path, segments);
        }));
}

void ConversionJob::launch(const TFFMPEG_Params_2 &profile, const std::optional<SourceLayout> &source)
{
    if (source && startSegments(profile, *source))
        return;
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
    m_remaining.read(double(m_sinceLaunch.nsecsElapsed()) / 1e9, *reading);
    // Where the recent rate is known it wins over frames left by the average speed.
    if (reading->estimateDue && m_progress.SourceSeconds > 0)
        if (const auto byRate = m_remaining.secondsLeft(m_progress.SourceSeconds))
            remaining = byRate;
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
    outputWritten(failureOf(end));
}

void ConversionJob::outputWritten(const QString &failure)
{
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

bool ConversionJob::startSegments(const TFFMPEG_Params_2 &profile, const SourceLayout &source)
{
    const QString params = ProfileParamsFor(profile, m_sourceVideoCodec);
    const QString refused = SegmentPolicy::refusal(params, profile.extensionText(), source, m_settings.segmentLeastSeconds);
    if (!refused.isEmpty() || !m_sourceAtStart) {
        WriteLog(QStringLiteral("Inf - Converted in one piece: ") + (refused.isEmpty() ? m_sourcePath : refused));
        return false;
    }
    SegmentManifest wanted;
    wanted.sourcePath = QFileInfo(m_sourcePath).absoluteFilePath();
    wanted.sourceSize = m_sourceAtStart->size;
    wanted.sourceModifiedNs = m_sourceAtStart->modifiedNs;
    wanted.profileId = profile.ProfileID;
    wanted.params = params;
    wanted.extension = profile.extensionText();
    wanted.seconds = source.seconds;
    wanted.separateAudio = source.hasAudio;
    std::optional<SegmentManifest> manifest =
        m_outputs.takeOverSegments(m_outputPath, [&wanted](const SegmentManifest &found) {
            using Claim = PartialFolder::Claim;
            if (found.sameConversionAs(wanted))
                return Claim::Take;
            return found.staleVersionOf(wanted) ? Claim::Remove : Claim::Leave;
        });
    const int cores = freeCores();
    if (manifest) {
        WriteLog(QStringLiteral("Inf - Going on from %1 finished segments of %2")
                     .arg(manifest->done.size())
                     .arg(manifest->segments.size() + (manifest->separateAudio ? 1 : 0)));
    } else {
        if (cores < 2)
            return false;
        wanted.segments =
            SegmentPlan::cut(source.seconds, source.frameRate, source.keyFrames, cores, source.videoStart);
        if (wanted.segments.size() < 2)
            return false;
        manifest = wanted;
    }
    SegmentedRun::Setup setup;
    setup.program = m_encoder.program();
    setup.workingDirectory = m_encoder.workingDirectory();
    setup.sourcePath = wanted.sourcePath;
    setup.folder = QFileInfo(m_partialPath).path();
    setup.outputPath = m_partialPath;
    setup.shownOutputPath = m_outputPath;
    setup.profileArguments = QProcess::splitCommand(params);
    setup.manifest = *manifest;
    // One segment a free core, and the sound's short run beside them: a segment that
    // waited for it would run alone at the end.
    setup.places = std::max(cores, 1) + (manifest->separateAudio ? 1 : 0);
    setup.readPiecesBack = m_settings.readOutputsBack;
    setup.readBackTimeLimitMs = m_settings.readBackTimeLimitMs;
    m_progress.SourceSeconds = source.seconds;
    m_segments = std::make_unique<SegmentedRun>(std::move(setup));
    connect(m_segments.get(), &SegmentedRun::progressed, this, &ConversionJob::segmentsProgressed);
    connect(m_segments.get(), &SegmentedRun::finished, this, &ConversionJob::segmentsFinished);
    m_sinceLaunch.start();
    m_segments->start();
    return true;
}

void ConversionJob::segmentsProgressed(double secondsDone, double secondsInAll)
{
    if (secondsInAll <= 0)
        return;
    const double sourceDone = secondsDone / secondsInAll * m_progress.SourceSeconds;
    m_remaining.setTail(m_segments->tailSeconds());
    const int percent = std::clamp(int(secondsDone * 100 / secondsInAll), 0, 100);
    m_remaining.record(double(m_sinceLaunch.nsecsElapsed()) / 1e9, sourceDone);
    std::optional<qint64> remaining;
    // As for a run in one piece, no estimate before 10 s of the source are done.
    if (sourceDone > 10)
        remaining = m_remaining.secondsLeft(m_progress.SourceSeconds);
    if (remaining)
        m_remainingSeconds = *remaining;
    if (percent == m_percent && !remaining)
        return;
    m_percent = percent;
    emit progressed(percent, remaining);
}

void ConversionJob::segmentsFinished(const QString &failure)
{
    WriteLog(QStringLiteral("Inf - Conversion ProcessTerminate."));
    releasePlace();
    if (m_stopRequested) {
        finish({Ending::Stopped, {}, true});
        return;
    }
    if (!failure.isEmpty()) {
        finish({Ending::Failed, failure, true});
        return;
    }
    const std::optional<SourceStamp> sourceNow = SourceStamp::of(m_sourcePath);
    outputWritten(m_sourceAtStart && sourceNow && sourceNow != m_sourceAtStart ? Translate(ReasonText::SourceChanged)
                                                                               : QString());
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
    const Fate unfinished = unfinishedFate();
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
