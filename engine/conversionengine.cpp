#include "engine/conversionengine.h"

#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "engine/conversioncommand.h"
#include "engine/outputcheck.h"
#include "engine/partialoutputname.h"
#include "engine/preparedconversion.h"
#include "engine/progressparser.h"
#include "engine/tconverterproc.h"
#include "engine/tloadtimer.h"
#include "i18n/translate.h"
#include "shell/desktop.h"
#include "shell/log.h"
#include "shell/programfolder.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {
const QString EmptyListMessage = QStringLiteral(
    "There is no video to convert. Please add a video by pressing the \"Add Video\" button.");
constexpr int TickMs = 1000;
}

ConversionEngine::ConversionEngine(Desktop &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &ConversionEngine::tick);
    // The tick runs from the first added row until the program ends.
    connect(&m_rows, &EntryRows::added, this, [this] {
        if (!m_tick.isActive())
            m_tick.start();
    });
}

ConversionEngine::~ConversionEngine()
{
    // No encoder outlives the program, and no unfinished output stays behind it.
    for (auto running = m_runners.cbegin(); running != m_runners.cend(); ++running) {
        TConverterProc *runner = running.value();
        runner->disconnect(this);
        runner->endNow();
        m_outputs.release(videos().find(running.key())->OutputPath, partialFate());
    }
    m_runners.clear();
}

void ConversionEngine::convertAll()
{
    if (m_rows.count() == 0) {
        m_desktop.showMessage(Translate(EmptyListMessage));
        return;
    }
    if (!EncoderPresent()) {
        OfferEncoderDownload(m_desktop);
        return;
    }
    for (int row = 0; row < m_rows.count(); ++row) {
        if (IsIdle(m_rows.stateAt(row)))
            QueueEntry(m_rows.videoIdAt(row));
    }
    startWhileFree();
}

void ConversionEngine::QueueEntry(const QString &videoId)
{
    if (!m_rows.contains(videoId))
        return;
    m_convertQueue.push_back(videoId);
    m_rows.markWaiting(videoId);
}

void ConversionEngine::activate(const QString &videoId)
{
    const RowState state = m_rows.state(videoId);
    switch (ActionOf(state)) {
    case RowAction::Convert:
        if (!EncoderPresent()) {
            OfferEncoderDownload(m_desktop);
            return;
        }
        if (state != RowState::Waiting)
            QueueEntry(videoId);
        startWhileFree();
        break;
    case RowAction::Stop:
        StopEntry(videoId);
        break;
    case RowAction::Play:
        OpenOutput(videoId);
        break;
    case RowAction::None:
        break;
    }
}

void ConversionEngine::setMaxParallel(int count)
{
    m_maxConversions = std::clamp(count, 1, 4);
}

void ConversionEngine::remove(const QString &videoId)
{
    if (!m_rows.contains(videoId))
        return;
    endConversionOf(videoId);
    m_rows.remove(videoId);
}

void ConversionEngine::endConversionOf(const QString &videoId)
{
    const auto queued = std::find(m_convertQueue.begin(), m_convertQueue.end(), videoId);
    if (queued != m_convertQueue.end())
        m_convertQueue.erase(queued);
    if (TLoadTimer *pending = m_pendingStarts.take(videoId)) {
        pending->cancel();
        pending->deleteLater();
        placeFreed();
        checkFinishedLater();
        return;
    }
    // The runner's end finds the slide gone and deletes what it wrote.
    if (TConverterProc *runner = m_runners.value(videoId)) {
        if (runner->ReadBack)
            runner->ReadBack->cancel();
        runner->Kill();
    }
}

void ConversionEngine::openSource(const QString &videoId)
{
    if (const Tconv_video *entry = m_rows.entry(videoId))
        m_desktop.open(entry->SourcePath);
}

void ConversionEngine::StopEntry(const QString &videoId)
{
    WriteLog(QStringLiteral("Inf - Conversion stopped for ") + videoId);

    // A stop during the start delay cancels the start: no encoder is launched.
    if (TLoadTimer *pending = m_pendingStarts.take(videoId)) {
        pending->cancel();
        pending->deleteLater();
        m_rows.markEnded(videoId, Ending::Stopped);
        placeFreed();
        return;
    }
    TConverterProc *runner = m_runners.value(videoId);
    if (!runner)
        return;
    m_stopRequested.insert(videoId);
    if (runner->ReadBack)
        runner->ReadBack->cancel();
    runner->Kill();
}

void ConversionEngine::clearList()
{
    for (int row = 0; row < m_rows.count(); ++row)
        endConversionOf(m_rows.videoIdAt(row));
    m_convertQueue.clear();
    m_rows.clear();
    updateCounters({0, 0, 0});
}

int ConversionEngine::activeCount() const
{
    return m_rows.summary().active();
}

void ConversionEngine::stopAll()
{
    for (const QString &videoId : std::exchange(m_convertQueue, {})) {
        if (m_rows.state(videoId) == RowState::Waiting)
            m_rows.markEnded(videoId, Ending::Stopped);
    }
    for (int row = 0; row < m_rows.count(); ++row) {
        if (ActionOf(m_rows.stateAt(row)) == RowAction::Stop)
            StopEntry(m_rows.videoIdAt(row));
    }
    checkFinishedLater();
}

void ConversionEngine::OpenOutput(const QString &videoId)
{
    if (const Tconv_video *entry = m_rows.entry(videoId))
        m_desktop.open(entry->OutputPath);
}

void ConversionEngine::tick()
{
    // The counters show the slides as the tick found them, before the starts it makes.
    const Counters counters = countSlides();
    // Starts what a missed end left waiting.
    startWhileFree();
    updateCounters(counters);
}

void ConversionEngine::stopStarting()
{
    m_startsHeld = true;
    m_tick.stop();
}

void ConversionEngine::refreshCounters()
{
    updateCounters(countSlides());
}

ConversionEngine::Counters ConversionEngine::countSlides() const
{
    // Without slides the bar keeps what it shows.
    const EntrySummary &summary = m_rows.summary();
    return {summary.running(), summary.toProcess(), summary.overallPercent().value_or(m_overallProgress)};
}

void ConversionEngine::updateCounters(const Counters &counters)
{
    m_videosConverting = counters.running;
    m_videosToProcess = counters.toProcess;
    m_overallProgress = counters.overall;
    emit countersChanged();
}

void ConversionEngine::Convert_start(const QString &videoId)
{
    auto *timer = new TLoadTimer(videoId, this);
    connect(timer, &TLoadTimer::fired, this, [this, timer] { ConvertVideoTimer(timer); });
    m_pendingStarts.insert(videoId, timer);
    timer->start(0);

    m_rows.markStarting(videoId);
}

void ConversionEngine::ConvertVideoTimer(TLoadTimer *timer)
{
    const QString videoId = timer->VideoID;
    m_pendingStarts.remove(videoId);
    timer->deleteLater();

    const Tconv_video *entry = videos().find(videoId);
    if (!entry || !m_rows.contains(videoId)) {
        checkFinishedLater();
        return;
    }
    const int profileIndex = ProfileIndexByID(m_selectedProfile());
    if (profileIndex < 0) {
        failStart(videoId, QStringLiteral("no conversion profile is selected"));
        return;
    }
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(profileIndex)];
    WriteLog(QStringLiteral("Inf - ") + profile.paramsText());
    ConvertFile(*entry, profile);
}

void ConversionEngine::ConvertFile(const Tconv_video &entry, const TFFMPEG_Params_2 &profile)
{
    WriteLog(QStringLiteral("Inf - Starting file conversion: ") + entry.VideoID);
    m_rows.markRunning(entry.VideoID);

    // The path of this attempt only: an earlier attempt's file is not this one's output.
    m_rows.markOutput(entry.VideoID, {});
    const PreparedConversion prepared = PreparedConversion::prepare(
        m_outputs, profile, outputFolderPath(), entry.SourcePath, PreparedConversion::WriteTo::PartialName);
    if (prepared.output.path.isEmpty()) {
        failStart(entry.VideoID, prepared.output.error);
        return;
    }
    const QString outputPath = prepared.output.path;
    if (prepared.output.renamed)
        WriteLog(QStringLiteral("Inf - Filename modified: ") + outputPath);

    auto *runner = new TConverterProc(this);
    runner->Progress.VideoID = entry.VideoID;
    m_runners.insert(entry.VideoID, runner);
    m_rows.markOutput(entry.VideoID, outputPath);

    runner->setProgram(prepared.command.program);
    runner->setArguments(prepared.command.arguments);
    runner->setWorkingDirectory(ProgramFolder());
    runner->setPriority(EncoderProcess::Priority::Idle);
    runner->setEndsWithProgram(true);
    connect(runner, &EncoderProcess::lineRead, this,
            [this, runner](const QString &line, bool startsOnNewLine, bool worthLogging) {
                converterRead(runner, line, startsOnNewLine, worthLogging);
            });
    connect(runner, &EncoderProcess::terminated, this,
            [this, runner](int exitCode) { converterTerminated(runner, exitCode); });

    if (!runner->Launch()) {
        const QString reason = runner->errorString();
        m_runners.remove(entry.VideoID);
        runner->deleteLater();
        m_outputs.release(outputPath, OutputReservations::Fate::Discard);
        failStart(entry.VideoID, QStringLiteral("cannot start the encoder: ") + reason);
    }
}

void ConversionEngine::failStart(const QString &videoId, const QString &reason)
{
    WriteLog(QStringLiteral("Err - Conversion of ") + videoId + QStringLiteral(" not started: ") + reason);
    placeFreed();
    noteEnded(m_rows.contains(videoId) ? Ending::Failed : Ending::Stopped);
    m_rows.markEnded(videoId, Ending::Failed, reason);
}

void ConversionEngine::converterRead(TConverterProc *runner, const QString &line, bool startsOnNewLine,
                                     bool worthLogging)
{
    runner->LastMessage.read(line, startsOnNewLine);
    const auto reading = ProgressParser::read(runner->Progress, line, worthLogging);
    if (!reading)
        return;
    const QString &videoId = runner->Progress.VideoID;
    m_rows.markRunning(videoId, reading->percent, reading->remainingSeconds);
}

QString ConversionEngine::failureOf(TConverterProc *runner, int exitCode, const QString &outputPath) const
{
    if (exitCode != 0) {
        const QString message = runner->LastMessage.text();
        return message.isEmpty() ? QStringLiteral("the encoder ended with exit code %1").arg(exitCode) : message;
    }
    // The encoder may end with 0 having written nothing; only a file with content is a result.
    if (SystemFileName::status(outputPath).size <= 0)
        return QStringLiteral("the encoder wrote no output file");
    return {};
}

void ConversionEngine::converterTerminated(TConverterProc *runner, int exitCode)
{
    WriteLog(QStringLiteral("Inf - Conversion ProcessTerminate."));
    // The entry stays running, its runner kept, until the read-back has ended.
    if (!readOutputBack(runner, exitCode))
        endConversion(runner, exitCode, {});
}

bool ConversionEngine::readOutputBack(TConverterProc *runner, int exitCode)
{
    const QString videoId = runner->Progress.VideoID;
    const Tconv_video *entry = videos().find(videoId);
    if (!m_readOutputsBack || !entry || m_runners.value(videoId) != runner || !m_rows.contains(videoId)
        || m_stopRequested.contains(videoId))
        return false;
    const QString written = PartialOutputName::of(entry->OutputPath);
    if (!failureOf(runner, exitCode, written).isEmpty())
        return false;
    auto *check = new OutputCheck(runner);
    runner->ReadBack = check;
    connect(check, &OutputCheck::finished, this, [this, runner, exitCode](const QString &failure) {
        endConversion(runner, exitCode, failure);
    });
    // The program that wrote the output reads it: no other tool's idea of the format counts.
    check->start(runner->program(), written, runner->workingDirectory(),
                 runner->Progress.SourceHasDuration);
    return true;
}

void ConversionEngine::endConversion(TConverterProc *runner, int exitCode, const QString &readBackFailure)
{
    placeFreed();
    const QString videoId = runner->Progress.VideoID;
    const bool rowGone = !m_rows.contains(videoId);

    runner->deleteLater();
    const Tconv_video *entry = videos().find(videoId);
    if (m_runners.value(videoId) == runner)
        m_runners.remove(videoId);
    const bool stopped = m_stopRequested.remove(videoId);
    const QString outputPath = entry ? entry->OutputPath : QString();
    const QString failure = stopped ? QString()
                            : !readBackFailure.isEmpty() ? readBackFailure
                                                         : failureOf(runner, exitCode, PartialOutputName::of(outputPath));
    // The output of a removed slide has no one left to play it.
    const bool whole = !rowGone && !stopped && failure.isEmpty();
    m_outputs.release(outputPath, whole ? OutputReservations::Fate::Complete : partialFate());
    noteEnded(rowGone || stopped ? Ending::Stopped : !failure.isEmpty() ? Ending::Failed : Ending::Done);
    if (rowGone)
        return;

    if (stopped) {
        WriteLog(QStringLiteral("Inf - Conversion was stopped."));
        m_rows.markEnded(videoId, Ending::Stopped);
    } else if (!failure.isEmpty()) {
        WriteLog(QStringLiteral("Inf - Conversion failed."));
        WriteLog(QStringLiteral("Err - Conversion of ") + videoId + QStringLiteral(" failed: ") + failure);
        m_rows.markEnded(videoId, Ending::Failed, failure);
    } else {
        WriteLog(QStringLiteral("Inf - Conversion done."));
        m_rows.markEnded(videoId, Ending::Done);
    }
}

QString ConversionEngine::outputFolderPath() const
{
    // A relative folder means the same to us as to the encoder, which runs in the program folder.
    return m_outputFolder.isEmpty()
        ? QString()
        : QDir(ProgramFolder()).absoluteFilePath(QDir::fromNativeSeparators(m_outputFolder));
}

OutputReservations::Fate ConversionEngine::partialFate() const
{
    return m_keepPartialOutputs ? OutputReservations::Fate::KeepPartial : OutputReservations::Fate::Discard;
}

void ConversionEngine::noteEnded(Ending ending)
{
    if (ending == Ending::Done)
        ++m_endedDone;
    else if (ending == Ending::Failed)
        ++m_endedFailed;
    checkFinishedLater();
}

void ConversionEngine::checkFinishedLater()
{
    // The ending runner still counts as running until its handler has returned.
    QMetaObject::invokeMethod(this, &ConversionEngine::checkFinished, Qt::QueuedConnection);
}

void ConversionEngine::checkFinished()
{
    if (!m_convertQueue.empty() || !m_pendingStarts.isEmpty())
        return;
    if (!m_runners.isEmpty())
        return;
    const int done = std::exchange(m_endedDone, 0);
    const int failed = std::exchange(m_endedFailed, 0);
    if (done + failed > 0)
        emit listFinished(done, failed);
}

int ConversionEngine::runningCount() const
{
    return m_rows.summary().running();
}

void ConversionEngine::startWhileFree()
{
    int running = runningCount();
    while (!m_startsHeld && !m_convertQueue.empty() && running < m_maxConversions) {
        const QString videoId = m_convertQueue.front();
        m_convertQueue.pop_front();
        Convert_start(videoId);
        ++running;
    }
}

void ConversionEngine::placeFreed()
{
    // Queued, so that the row of the ended conversion shows its end before the next
    // one starts, and a start that fails at once cannot recurse through the queue.
    QMetaObject::invokeMethod(this, &ConversionEngine::startWhileFree, Qt::QueuedConnection);
}
