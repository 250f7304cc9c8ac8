#include "engine/conversionengine.h"

#include "encoder/encoderlocation.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/tloadtimer.h"
#include "engine/conversioncommand.h"
#include "engine/progressparser.h"
#include "engine/tconverterproc.h"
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
    connect(&m_rows.model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_tick.isActive())
            m_tick.start();
    });
}

ConversionEngine::~ConversionEngine()
{
    // Encoders still running when the program ends are left to finish on their own.
    for (int i = 0; i < m_videos.size(); ++i) {
        if (TConverterProc *runner = m_videos.at(i).Converter) {
            runner->disconnect(this);
            m_videos.at(i).Converter = nullptr;
        }
    }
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
    if (m_pacing == Pacing::WhenFree)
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
        if (m_pacing == Pacing::WhenFree)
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

void ConversionEngine::remove(const QString &videoId)
{
    m_rows.remove(videoId);
}

void ConversionEngine::openSource(const QString &videoId)
{
    if (const Tconv_video *entry = m_videos.find(videoId))
        m_desktop.open(entry->SourcePath);
}

void ConversionEngine::StopEntry(const QString &videoId)
{
    WriteLog(QStringLiteral("Inf - Conversion stopped for ") + videoId);

    // A stop during the start delay cancels the start: no encoder is launched.
    if (TLoadTimer *pending = m_pendingStarts.take(videoId)) {
        pending->cancel();
        pending->deleteLater();
        m_rows.markEnded(videoId, EntryRows::Ending::Stopped);
        placeFreed();
        return;
    }
    Tconv_video *entry = m_videos.find(videoId);
    if (!entry || !entry->Converter)
        return;
    m_stopRequested.insert(videoId);
    entry->Converter->Kill();
}

void ConversionEngine::clearList()
{
    // Running encoders end at their next progress line, queued ids when their turn comes.
    m_rows.clear();
    updateCounters(0, 0, 0);
}

int ConversionEngine::activeCount() const
{
    int active = 0;
    for (int row = 0; row < m_rows.count(); ++row) {
        const RowState state = m_rows.stateAt(row);
        active += state == RowState::Waiting || ActionOf(state) == RowAction::Stop;
    }
    return active;
}

void ConversionEngine::stopAll()
{
    for (const QString &videoId : std::exchange(m_convertQueue, {})) {
        if (m_rows.state(videoId) == RowState::Waiting)
            m_rows.markEnded(videoId, EntryRows::Ending::Stopped);
    }
    for (int row = 0; row < m_rows.count(); ++row) {
        if (ActionOf(m_rows.stateAt(row)) == RowAction::Stop)
            StopEntry(m_rows.videoIdAt(row));
    }
    checkFinishedLater();
}

void ConversionEngine::OpenOutput(const QString &videoId)
{
    if (const Tconv_video *entry = m_videos.find(videoId))
        m_desktop.open(entry->OutputPath);
}

void ConversionEngine::tick()
{
    const int rows = m_rows.count();
    if (rows == 0) {
        updateCounters(0, 0, m_overallProgress);
        return;
    }

    int toProcess = 0;
    int idle = 0;
    int running = 0;
    qint64 sum = 0;
    for (int row = 0; row < rows; ++row) {
        const RowState state = m_rows.stateAt(row);
        sum += m_rows.percentAt(row);
        switch (ActionOf(state)) {
        case RowAction::Convert:
            ++toProcess;
            if (state != RowState::Waiting)
                ++idle;
            break;
        case RowAction::Stop:
            ++running;
            break;
        case RowAction::Play:
            sum += 100;
            break;
        case RowAction::None:
            break;
        }
    }

    if (m_pacing == Pacing::WhenFree) {
        startWhileFree();
    } else if (!m_convertQueue.empty() && running < m_maxConversions) {
        const QString videoId = m_convertQueue.front();
        m_convertQueue.pop_front();
        if (m_rows.contains(videoId))
            Convert_start(videoId);
        else
            checkFinishedLater();
    }

    const int overall = toProcess == rows ? 0 : int(std::clamp<qint64>(sum / (rows - idle), 0, 100));
    updateCounters(running, toProcess, overall);
}

void ConversionEngine::updateCounters(int running, int toProcess, int overall)
{
    m_videosConverting = running;
    m_videosToProcess = toProcess;
    m_overallProgress = overall;
    emit countersChanged();
}

void ConversionEngine::Convert_start(const QString &videoId)
{
    auto *timer = new TLoadTimer(videoId, this);
    connect(timer, &TLoadTimer::fired, this, [this, timer] { ConvertVideoTimer(timer); });
    m_pendingStarts.insert(videoId, timer);
    timer->start(m_pacing == Pacing::Ticked ? TLoadTimer::DelayMs : 0);

    if (!m_rows.contains(videoId))
        return;
    // The stored count is outside input (a hand-edited settings file); only
    // 0 to 3 (one to four conversions) mean anything.
    m_maxConversions = std::clamp(m_convertCount(), 0, 3) + 1;
    m_rows.markStarting(videoId);
}

void ConversionEngine::ConvertVideoTimer(TLoadTimer *timer)
{
    const QString videoId = timer->VideoID;
    m_pendingStarts.remove(videoId);
    timer->deleteLater();

    Tconv_video *entry = m_videos.find(videoId);
    if (!entry) {
        checkFinishedLater();
        return;
    }
    const int profileIndex = ProfileIndexByID(m_selectedProfile());
    if (profileIndex < 0) {
        failStart(videoId, QStringLiteral("no conversion profile is selected"));
        return;
    }
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(profileIndex)];
    const QString params = profile.paramsText();
    WriteLog(QStringLiteral("Inf - ") + params);
    ConvertFile(*entry, entry->SourcePath, params, profile.extensionText());
}

void ConversionEngine::ConvertFile(Tconv_video &entry, const QString &sourcePath, const QString &params,
                                   const QString &extension)
{
    WriteLog(QStringLiteral("Inf - Starting file conversion: ") + entry.VideoID);
    m_rows.markRunning(entry.VideoID);

    const QString folder = outputFolderPath();
    // The path of this attempt only: an earlier attempt's file is not this one's output.
    entry.OutputPath.clear();
    const OutputReservations::Reservation reservation = m_outputs.reserve(folder, sourcePath, extension);
    if (reservation.path.isEmpty()) {
        failStart(entry.VideoID, reservation.error);
        return;
    }
    const QString outputPath = reservation.path;
    if (reservation.renamed)
        WriteLog(QStringLiteral("Inf - Filename modified: ") + outputPath);

    auto *runner = new TConverterProc(this);
    runner->Progress.VideoID = entry.VideoID;
    entry.Converter = runner;
    entry.OutputPath = outputPath;

    // Absolute paths can never be read by the encoder as an option or a protocol.
    const ConversionCommand command = ConversionCommand::build(
        EncoderPath(), QFileInfo(sourcePath).absoluteFilePath(), params, outputPath);
    runner->setProgram(command.program);
    runner->setArguments(command.arguments);
    runner->setWorkingDirectory(ProgramFolder());
    runner->setPriority(EncoderProcess::Priority::Idle);
    runner->setEndsWithProgram(m_encodersEndWithProgram);
    connect(runner, &EncoderProcess::lineRead, this,
            [this, runner](const QString &line, bool startsOnNewLine, bool worthLogging) {
                converterRead(runner, line, startsOnNewLine, worthLogging);
            });
    connect(runner, &EncoderProcess::terminated, this,
            [this, runner](int exitCode) { converterTerminated(runner, exitCode); });

    if (!runner->Launch()) {
        const QString reason = runner->errorString();
        entry.Converter = nullptr;
        runner->deleteLater();
        m_outputs.release(outputPath);
        failStart(entry.VideoID, QStringLiteral("cannot start the encoder: ") + reason);
    }
}

void ConversionEngine::failStart(const QString &videoId, const QString &reason)
{
    WriteLog(QStringLiteral("Err - Conversion of ") + videoId + QStringLiteral(" not started: ") + reason);
    placeFreed();
    noteEnded(m_rows.contains(videoId) ? Ending::Failed : Ending::Stopped);
    m_rows.markEnded(videoId, EntryRows::Ending::Failed, reason);
}

void ConversionEngine::converterRead(TConverterProc *runner, const QString &line, bool startsOnNewLine,
                                     bool worthLogging)
{
    runner->LastMessage.read(line, startsOnNewLine);
    const auto reading = ProgressParser::read(runner->Progress, line, worthLogging);
    if (!reading)
        return;
    const QString &videoId = runner->Progress.VideoID;
    // The slide was removed: its conversion has no one left to report to.
    if (!m_rows.contains(videoId)) {
        runner->Kill();
        return;
    }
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
    placeFreed();
    const QString videoId = runner->Progress.VideoID;
    const bool rowGone = !m_rows.contains(videoId);

    runner->deleteLater();
    Tconv_video *entry = m_videos.find(videoId);
    if (entry && entry->Converter == runner)
        entry->Converter = nullptr;
    const bool stopped = m_stopRequested.remove(videoId);
    const QString outputPath = entry ? entry->OutputPath : QString();
    const QString failure = stopped ? QString() : failureOf(runner, exitCode, outputPath);
    m_outputs.release(outputPath, m_discardPartialOutputs && (stopped || !failure.isEmpty()));
    noteEnded(rowGone || stopped ? Ending::Stopped : !failure.isEmpty() ? Ending::Failed : Ending::Done);
    if (rowGone)
        return;

    if (stopped) {
        WriteLog(QStringLiteral("Inf - Conversion was stopped."));
        m_rows.markEnded(videoId, EntryRows::Ending::Stopped);
    } else if (!failure.isEmpty()) {
        WriteLog(QStringLiteral("Inf - Conversion failed."));
        WriteLog(QStringLiteral("Err - Conversion of ") + videoId + QStringLiteral(" failed: ") + failure);
        m_rows.markEnded(videoId, EntryRows::Ending::Failed, failure);
    } else {
        WriteLog(QStringLiteral("Inf - Conversion done."));
        m_rows.markEnded(videoId, EntryRows::Ending::Done);
    }
}

QString ConversionEngine::outputFolderPath() const
{
    // A relative folder means the same to us as to the encoder, which runs in the program folder.
    return m_outputFolder.isEmpty()
        ? QString()
        : QDir(ProgramFolder()).absoluteFilePath(QDir::fromNativeSeparators(m_outputFolder));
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
    for (int i = 0; i < m_videos.size(); ++i) {
        if (m_videos.at(i).Converter)
            return;
    }
    const int done = std::exchange(m_endedDone, 0);
    const int failed = std::exchange(m_endedFailed, 0);
    if (done + failed > 0)
        emit listFinished(done, failed);
}

int ConversionEngine::runningCount() const
{
    int running = 0;
    for (int row = 0; row < m_rows.count(); ++row) {
        if (ActionOf(m_rows.stateAt(row)) == RowAction::Stop)
            ++running;
    }
    return running;
}

void ConversionEngine::startWhileFree()
{
    int running = runningCount();
    while (!m_convertQueue.empty() && running < m_maxConversions) {
        const QString videoId = m_convertQueue.front();
        m_convertQueue.pop_front();
        // A removed row's id is dropped, and its place goes to the next one.
        if (!m_rows.contains(videoId))
            continue;
        Convert_start(videoId);
        ++running;
    }
}

void ConversionEngine::placeFreed()
{
    // Queued, so that the row of the ended conversion shows its end before the next
    // one starts, and a start that fails at once cannot recurse through the queue.
    if (m_pacing == Pacing::WhenFree)
        QMetaObject::invokeMethod(this, &ConversionEngine::startWhileFree, Qt::QueuedConnection);
}
