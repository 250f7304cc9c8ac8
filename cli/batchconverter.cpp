#include "cli/batchconverter.h"

#include "cli/consoleoutput.h"
#include "cli/conversionrequest.h"
#include "cli/reportlines.h"
#include "engine/conversionengine.h"
#include "intake/addvideo.h"
#include "intake/intakefilters.h"
#include "shell/desktop.h"
#include "shell/systemfilename.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {
// Both paths canonical.
bool isStrictlyInside(const QString &inner, const QString &outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.size() > prefix.size() && inner.startsWith(prefix);
}
}

BatchConverter::BatchConverter(ConversionEngine &engine, Desktop &desktop,
                               const ConversionRequest &request, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_desktop(desktop)
    , m_sources(request.sources)
    , m_outputFolder(request.outputFolder)
    , m_keepTree(request.keepTree)
    , m_reservedOutputs(request.reservedOutputs)
{
    const int profileID = request.profileID;
    const int parallel = request.parallel;
    m_engine.setSelectedProfileReader([profileID] { return profileID; });
    m_engine.setMaxParallel(parallel);
    m_engine.setOutputFolder(request.outputFolder);
    // Nothing of a run may outlive it: no encoder, and no unfinished file under a
    // real name unless asked for.
    m_engine.setPartialOutputsKept(request.keepPartial);
    m_engine.setSegmentsAllowed(request.segments);
    m_engine.setSegmentLeastSeconds(request.segmentLeastSeconds);

    m_intake.setPauseMs(0);
    m_intake.setAddFile([this](const QString &path) { addFoundFile(path); });
    connect(&m_intake, &BatchIntake::walkFinished, this, &BatchConverter::addNextSources);
    connect(&m_intake, &BatchIntake::folderSkipped, this, [this](const QString &folder, const QString &reason) {
        ++m_foldersSkipped;
        // On the error output, which a dry run keeps free of its lines.
        WriteToStderr(SkippedFolderLine(folder, reason));
    });
    connect(&m_engine.rows(), &EntryRows::changed, this, &BatchConverter::entryChangedState);
}

int BatchConverter::count(const std::function<bool(const BatchFile &)> &which) const
{
    return int(std::count_if(m_files.cbegin(), m_files.cend(), which));
}

int BatchConverter::count(Ending ending) const
{
    return count([ending](const BatchFile &file) { return file.ending == ending; });
}

bool BatchConverter::converting(const BatchFile &file) const
{
    return !file.ended() && ActionOf(m_engine.rows().state(file.videoId)) == RowAction::Stop;
}

int BatchConverter::exitCode() const
{
    if (m_interruptSignal != 0)
        return 128 + m_interruptSignal;
    const bool skipped = count([](const BatchFile &file) { return file.left == BatchFile::Left::Skipped; }) > 0;
    if (count(Ending::Failed) > 0 || skipped || m_foldersSkipped > 0 || count(Ending::Done) == 0)
        return 1;
    return 0;
}

void BatchConverter::start()
{
    connect(this, &BatchConverter::sourcesAdded, this, &BatchConverter::convertAdded, Qt::SingleShotConnection);
    addSources();
}

void BatchConverter::convertAdded()
{
    if (m_interruptSignal != 0) {
        endUnstarted();
        finishIfAllEnded();
        return;
    }
    if (m_engine.rows().count() == 0) {
        finishIfAllEnded();
        return;
    }
    m_converting = true;
    m_engine.convertAll();
    // The counters are right from the start rather than from the first tick a second later.
    m_engine.refreshCounters();
}

void BatchConverter::addSources()
{
    m_nextSource = 0;
    addNextSources();
}

void BatchConverter::addSourcesAndWait()
{
    QEventLoop adding;
    connect(this, &BatchConverter::sourcesAdded, &adding, &QEventLoop::quit);
    // From the loop, so that sourcesAdded() of sources that are all files is not missed.
    QTimer::singleShot(0, this, &BatchConverter::addSources);
    adding.exec();
}

void BatchConverter::addNextSources()
{
    const QString outputFolder = SystemFileName::canonicalPath(m_outputFolder);
    while (m_nextSource < m_sources.size() && m_interruptSignal == 0) {
        const QString source = m_sources.at(m_nextSource++);
        if (!SystemFileName::status(source).isDir) {
            addFile(source);
            continue;
        }
        // What earlier runs wrote into an output folder inside the walked one would be
        // converted again at each run. A walk of the output folder itself, or of a folder
        // inside it, is asked for by name and finds what it finds.
        const QString folder = SystemFileName::canonicalPath(source);
        m_skippedFolder = isStrictlyInside(outputFolder, folder) ? outputFolder : QString();
        m_treeRoot = m_keepTree ? source : QString();
        QStringList masks = VideoMasks();
        masks += AudioMasks();
        m_intake.prepare();
        // The walk goes on from the event loop and its end brings us back here.
        m_intake.addFolder(source, masks);
        return;
    }
    m_skippedFolder.clear();
    m_treeRoot.clear();
    emit sourcesAdded();
}

void BatchConverter::addFile(const QString &path, const QString &subfolder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
        if (m_canonicalPaths.contains(canonical))
            return;
        m_canonicalPaths.insert(canonical);
    }

    // The probe would run the encoder once per file for a thumbnail and details that only
    // the window shows; the conversion reads the duration from its own encoder output. So
    // the entry is made ready to convert at once.
    const LaunchProbe readyToConvert = [this](const Tconv_video &entry) { m_engine.rows().markReady(entry.VideoID); };
    BatchFile file;
    file.sourcePath = path;
    file.outputSubfolder = subfolder;
    if (const Tconv_video *entry = AddVideo(path, m_engine.rows(), m_desktop,
                                            readyToConvert)) {
        file.videoId = entry->VideoID;
        m_engine.setOutputSubfolder(file.videoId, subfolder);
        m_engine.setReservedOutput(file.videoId, m_reservedOutputs.value(path));
        m_indexByVideoId.insert(file.videoId, int(m_files.size()));
    } else {
        file.left = BatchFile::Left::Skipped;
    }
    m_files.push_back(file);
}

void BatchConverter::addFoundFile(const QString &path)
{
    if (!m_skippedFolder.isEmpty()) {
        // The folder the walk found it in, not where a link points.
        const QString folder = SystemFileName::canonicalPath(QFileInfo(path).absolutePath());
        if (folder == m_skippedFolder || isStrictlyInside(folder, m_skippedFolder))
            return;
    }
    // The folders between the walked one and the file, as the walk found them.
    QString subfolder;
    if (!m_treeRoot.isEmpty()) {
        subfolder = QDir(m_treeRoot).relativeFilePath(QFileInfo(path).absolutePath());
        if (subfolder == QLatin1String(".") || subfolder.startsWith(QLatin1String("..")))
            subfolder.clear();
    }
    addFile(path, subfolder);
}

void BatchConverter::interrupt(int signalNumber)
{
    if (m_interruptSignal != 0 || m_finished)
        return;
    m_interruptSignal = signalNumber;
    m_intake.stop();
    if (!m_converting)
        return; // the run ends once the walk has stopped

    // No queued file may start from now on.
    m_engine.stopStarting();
    m_stopping = true;
    // A file the engine has started by now is stopped, not left out.
    endUnstarted();
    for (const BatchFile &file : m_files) {
        if (converting(file))
            m_engine.StopEntry(file.videoId);
    }
    m_stopping = false;
    finishIfAllEnded();
}

void BatchConverter::endUnstarted()
{
    for (int index = 0; index < int(m_files.size()); ++index) {
        BatchFile &file = m_files[size_t(index)];
        if (!file.ended() && !converting(file)) {
            file.left = BatchFile::Left::NotStarted;
            // Its entry leaves the list, so that its turn never comes.
            m_engine.remove(file.videoId);
            emit fileEnded(index);
        }
    }
}

void BatchConverter::entryChangedState(const QString &videoId, RowState before, RowState after)
{
    const auto found = m_indexByVideoId.constFind(videoId);
    if (found == m_indexByVideoId.cend())
        return;
    const int index = *found;
    BatchFile &file = m_files[size_t(index)];
    if (file.ended())
        return;

    const Tconv_video &entry = *m_engine.rows().entry(videoId);
    if (ActionOf(after) == RowAction::Stop) {
        const int shownPercent = std::clamp(entry.Percent, 0, 100);
        const QString estimate = entry.RemainingSeconds >= 0 ? EntryRows::estimateText(entry.RemainingSeconds) : QString();
        const bool changed = shownPercent != file.percent || estimate != file.estimate;
        file.percent = shownPercent;
        file.estimate = estimate;
        if (ActionOf(before) != RowAction::Stop)
            emit fileStarted(index);
        else if (changed)
            emit fileProgressed(index);
        return;
    }
    switch (after) {
    case RowState::Done:
        file.ending = Ending::Done;
        file.outputPath = entry.OutputPath;
        break;
    case RowState::Failed:
        file.ending = Ending::Failed;
        file.failureReason = entry.FailureReason;
        break;
    case RowState::Stopped:
        file.ending = Ending::Stopped;
        break;
    default:
        return;
    }
    emit fileEnded(index);
    finishIfAllEnded();
}

void BatchConverter::finishIfAllEnded()
{
    if (m_finished || m_stopping)
        return;
    if (!std::all_of(m_files.cbegin(), m_files.cend(), [](const BatchFile &file) { return file.ended(); }))
        return;
    m_finished = true;
    m_engine.stopStarting();
    emit finished();
}
