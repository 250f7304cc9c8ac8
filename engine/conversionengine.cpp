/*
 * Turns user actions on listed videos into jobs on a queue, and what the jobs report back into row
 * states, counters and log lines. QueueEntry() makes the job, enters it in m_jobs and the queue
 * and marks the row; its callers here then ask the queue to fill free places. Signals bring steps,
 * progress and the end back, and jobEnded() takes the job out of m_jobs before it marks the row.
 * After that a check posted to the event loop reports the finished list once the queue is idle and
 * m_jobs is empty.
 */
#include "engine/conversionengine.h"

#include "encoder/encoderlocation.h"
#include "i18n/translate.h"
#include "shell/desktop.h"
#include "shell/log.h"

#include <QDir>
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
    m_settings.cores = ConversionSettings::coresAvailable();
    m_settings.readSourceLayout = [](const QString &path, int segments) { return SourceLayout::read(path, segments); };
    // Jobs subtract this sum from the cores to size their segments: with 8 cores and three
    // one-piece encoders running, 5 are free.
    m_settings.encodersRunning = [this] {
        int running = 0;
        for (const ConversionJob *job : std::as_const(m_jobs))
            running += job->encodersRunning();
        return running;
    };
    m_outputs.setResumableKeptSeconds(DefaultResumableKeptSeconds);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &ConversionEngine::tick);
    // The tick runs from the first added row until the program ends.
    connect(&m_rows, &EntryRows::added, this, [this] {
        // Starting an active timer begins its interval anew, so rows added in quick succession
        // would keep putting the tick off.
        if (!m_tick.isActive())
            m_tick.start();
    });
    connect(&m_queue, &JobQueue::drained, this, &ConversionEngine::checkFinishedLater);
}

// The jobs must go here and not as QObject children: those are deleted after the engine's members,
// and a job's destructor still releases its output through m_outputs.
ConversionEngine::~ConversionEngine()
{
    // No encoder outlives the program, and no unfinished output stays behind it:
    // each job that has not ended takes its encoder and its partial file with it.
    qDeleteAll(std::exchange(m_jobs, {}));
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
    // An equal count after the loop means that the loop queued nothing.
    const int queuedBefore = m_queue.waitingCount();
    for (int row = 0; row < m_rows.count(); ++row) {
        // A file the probe could not read would only fail again; its own icon still queues it.
        if (IsIdle(m_rows.stateAt(row)) && !m_rows.entryAt(row)->Probed.unreadable)
            QueueEntry(m_rows.videoIdAt(row));
    }
    const EntrySummary &summary = m_rows.summary();
    // With three done rows and one idle, readable row, the idle one is queued and no question
    // comes; with the three done rows alone, it asks about 3.
    const int finished = summary.count(RowState::Done);
    // A second press while the list converts is no request to start it over.
    if (m_queue.waitingCount() == queuedBefore && summary.active() == 0 && finished > 0
        && m_desktop.askYesNoDefaultNo(ConvertFinishedAgainQuestion(finished))) {
        // States are read again after the answer, since the count in the question may be out of
        // date by then.
        for (const QString &videoId : listedIds()) {
            if (m_rows.state(videoId) == RowState::Done)
                QueueEntry(videoId);
        }
    }
    m_queue.startWhileFree();
}

QString ConversionEngine::ConvertFinishedAgainQuestion(int finished)
{
    // The number goes in after the translation, so the text looked up is the same for each count
    // above one.
    if (finished == 1)
        return Translate(QStringLiteral("Convert the finished file again with the chosen profile?"));
    return Translate(QStringLiteral("Convert the %1 finished files again with the chosen profile?")).arg(finished);
}

void ConversionEngine::convertAgain(const QString &videoId)
{
    const RowState state = m_rows.state(videoId);
    if (!m_rows.contains(videoId) || (!IsIdle(state) && state != RowState::Done))
        return;
    if (!EncoderPresent()) {
        OfferEncoderDownload(m_desktop);
        return;
    }
    QueueEntry(videoId);
    m_queue.startWhileFree();
}

void ConversionEngine::QueueEntry(const QString &videoId)
{
    const Tconv_video *entry = m_rows.entry(videoId);
    // One VideoID has at most one job. An entry whose job is still reading its output back, or
    // whose stopped encoder has not gone yet, is therefore not queued a second time.
    if (!entry || m_jobs.contains(videoId))
        return;
    auto *job = new ConversionJob(videoId, entry->SourcePath, m_settings, m_outputs, this);
    // Set before the job can be given a place, because the start chooses the profile's arguments
    // by this codec.
    job->setSourceVideoCodec(entry->Probed.videoCodec);
    connect(job, &ConversionJob::stepChanged, this, [this, job] { jobStepped(job); });
    connect(job, &ConversionJob::progressed, this,
            [this, videoId](std::optional<qint64> percent, std::optional<qint64> remainingSeconds) {
                m_rows.markRunning(videoId, percent, remainingSeconds);
            });
    connect(job, &ConversionJob::ended, this,
            [this, job](const ConversionJob::Result &result) { jobEnded(job, result); });
    m_jobs.insert(videoId, job);
    m_queue.enqueue(job);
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
        // A waiting entry has its job already; the press only asks the queue to fill free places.
        if (state != RowState::Waiting)
            QueueEntry(videoId);
        m_queue.startWhileFree();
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

void ConversionEngine::setOutputSubfolder(const QString &videoId, const QString &subfolder)
{
    // Cleaning first resolves inner steps, so the test sees where the path really leads: "a/../b"
    // becomes "b" and is taken, "a/../../b" becomes "../b" and is refused. A folder named "..x"
    // passes. A refused path also drops the subfolder set earlier.
    const QString clean = QDir::cleanPath(subfolder);
    if (clean.isEmpty() || clean == QLatin1String(".") || QDir::isAbsolutePath(clean) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../"))) {
        m_settings.subfolders.remove(videoId);
        return;
    }
    m_settings.subfolders.insert(videoId, clean);
}

void ConversionEngine::setReservedOutput(const QString &videoId, const QString &path)
{
    if (path.isEmpty())
        m_settings.reservedOutputs.remove(videoId);
    else
        m_settings.reservedOutputs.insert(videoId, path);
}

void ConversionEngine::setMaxParallel(int count)
{
    m_queue.setPlaces(std::clamp(count, 1, 4));
}

void ConversionEngine::remove(const QString &videoId)
{
    if (!m_rows.contains(videoId))
        return;
    // The slide goes first, so that its job's end finds nothing left to show.
    m_rows.remove(videoId);
    endJobsOf({videoId});
}

// Say A runs in the only place and B waits, and both are to end. B is withdrawn and stopped in the
// first pass, so the place A frees in the second finds no B to start.
void ConversionEngine::endJobsOf(const QStringList &videoIds)
{
    for (const QString &videoId : videoIds) {
        ConversionJob *job = m_jobs.value(videoId);
        if (job && m_queue.withdraw(job))
            job->stop();
    }
    // Jobs are looked up again because those stopped above have left m_jobs through jobEnded(). A
    // running job may still be in m_jobs on return: it ends only when its encoder has reported its
    // end.
    for (const QString &videoId : videoIds) {
        if (ConversionJob *job = m_jobs.value(videoId))
            job->stop();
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
    endJobsOf({videoId});
}

void ConversionEngine::clearList()
{
    // Taken before the rows are cleared, since the jobs can no longer be found through the list
    // afterwards.
    const QStringList listed = listedIds();
    m_rows.clear();
    endJobsOf(listed);
    // Zeros are given outright: counting an empty list would leave the overall bar at its last
    // value.
    updateCounters({0, 0, 0});
}

void ConversionEngine::stopAll()
{
    const QStringList listed = listedIds();
    for (const QString &videoId : listed) {
        if (ActionOf(m_rows.state(videoId)) == RowAction::Stop)
            WriteLog(QStringLiteral("Inf - Conversion stopped for ") + videoId);
    }
    endJobsOf(listed);
    checkFinishedLater();
}

QStringList ConversionEngine::listedIds() const
{
    // Callers walk this copy while the rows and jobs behind it change.
    QStringList listed;
    for (int row = 0; row < m_rows.count(); ++row)
        listed << m_rows.videoIdAt(row);
    return listed;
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
    m_queue.startWhileFree();
    updateCounters(counters);
}

void ConversionEngine::stopStarting()
{
    m_queue.hold();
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
    // Sent even when no number has changed, so at each tick.
    emit countersChanged();
}

std::deque<QString> ConversionEngine::ConvertQueue() const
{
    // The cast below holds only because QueueEntry() puts nothing but ConversionJobs into this
    // queue.
    std::deque<QString> videoIds;
    for (const QueuedJob *waiting : m_queue.waiting())
        videoIds.push_back(static_cast<const ConversionJob *>(waiting)->videoId());
    return videoIds;
}

void ConversionEngine::jobStepped(ConversionJob *job)
{
    const QString videoId = job->videoId();
    switch (job->step()) {
    case ConversionJob::Step::Starting:
        m_rows.markStarting(videoId);
        break;
    // The job reports this step before it has reserved an output name, so the path can only be
    // cleared here; jobEnded() fills it in.
    case ConversionJob::Step::Running:
        // The path of this attempt only: an earlier attempt's file is not this one's output.
        m_rows.markOutput(videoId, {});
        m_rows.markRunning(videoId);
        break;
    case ConversionJob::Step::Waiting:
    case ConversionJob::Step::ReadingBack: // the slide keeps showing the conversion
    case ConversionJob::Step::Ended:       // told by ended()
        break;
    }
}

void ConversionEngine::jobEnded(ConversionJob *job, const ConversionJob::Result &result)
{
    const QString videoId = job->videoId();
    // Removed before the row is marked, so that whoever reacts to the new state can queue the same
    // entry again; QueueEntry() refuses while a job is listed.
    m_jobs.remove(videoId);
    // The job is still giving its place back.
    job->deleteLater();
    checkFinishedLater();
    // The conversion of a removed slide counts in neither, and no one is left to tell.
    if (!m_rows.contains(videoId))
        return;

    // A job stopped before it reserved a name has no path, and the row then keeps the one from an
    // earlier attempt.
    if (!job->outputPath().isEmpty())
        m_rows.markOutput(videoId, job->outputPath());
    switch (result.ending) {
    case Ending::Stopped:
        if (result.encoderStarted)
            WriteLog(QStringLiteral("Inf - Conversion was stopped."));
        break;
    case Ending::Failed:
        ++m_endedFailed;
        // A start that failed has already logged its reason in failStart(), so it is only counted
        // here.
        if (result.encoderStarted) {
            WriteLog(QStringLiteral("Inf - Conversion failed."));
            WriteLog(QStringLiteral("Err - Conversion of ") + videoId + QStringLiteral(" failed: ") + result.reason);
        }
        break;
    case Ending::Done:
        ++m_endedDone;
        WriteLog(QStringLiteral("Inf - Conversion done."));
        break;
    }
    // Comes last, so that whoever follows the row finds the output path and the end counts up to
    // date.
    m_rows.markEnded(videoId, result.ending, result.reason);
}

void ConversionEngine::checkFinishedLater()
{
    // The ending job still holds its place until its handler has returned.
    QMetaObject::invokeMethod(this, &ConversionEngine::checkFinished, Qt::QueuedConnection);
}

void ConversionEngine::checkFinished()
{
    // A job reading its output back has given its place back, but not ended.
    if (!m_queue.isIdle() || !m_jobs.isEmpty())
        return;
    // Several checks may be posted for one list. The first to get this far takes the counts and
    // sets them to zero, so later ones stay silent and the next list starts afresh. Two done, one
    // failed and one stopped give listFinished(2, 1).
    const int done = std::exchange(m_endedDone, 0);
    const int failed = std::exchange(m_endedFailed, 0);
    if (done + failed > 0)
        emit listFinished(done, failed);
}
