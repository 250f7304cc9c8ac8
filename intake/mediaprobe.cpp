/*
 * Queues one encoder run per file and keeps at most m_maxRunning going. start() prepares a probe
 * and puts it at the back of the queue, and launchWaiting() starts probes from the front while
 * places are free. A probe that ends, or cannot be started, gives its place back and goes through
 * finish(), which writes the slide and emits probeFinished.
 */
#include "intake/mediaprobe.h"

#include "encoder/encoderlocation.h"
#include "intake/tvideoinfoproc.h"
#include "engine/videolist.h"
#include "intake/probecommand.h"
#include "intake/probeoutcome.h"
#include "intake/thumbnailloader.h"
#include "shell/log.h"
#include "shell/programfolder.h"

#include <QThread>

MediaProbe::MediaProbe(EntryRows &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_defaultPicture(DefaultThumbnailPicture())
    , m_maxRunning(qMax(2, QThread::idealThreadCount()))
{
}

MediaProbe::~MediaProbe()
{
    for (TVideoInfoProc *probe : m_waiting)
        delete probe;
}

void MediaProbe::start(const Tconv_video &entry)
{
    auto *probe = new TVideoInfoProc(this);
    // Copied now, because the probe may still be waiting after the caller's entry is gone.
    probe->Probe.VideoID = entry.VideoID;
    probe->Probe.FileSize = entry.FileSize;
    probe->Probe.SourceExt = entry.SourceExt;
    probe->Probe.DetailsRead = false;
    probe->setProgram(EncoderPath());
    probe->setArguments(ProbeArguments(entry.SourcePath, entry.FileSize, ThumbnailPath(entry.VideoID)));
    probe->setWorkingDirectory(ProgramFolder());
    m_waiting.push_back(probe);
    launchWaiting();
}

void MediaProbe::launchWaiting()
{
    while (m_running < m_maxRunning && !m_waiting.empty()) {
        TVideoInfoProc *probe = m_waiting.front();
        // Taken off the queue before launching: a failed launch emits probeFinished at once, and a
        // slot that calls start() comes back into this loop.
        m_waiting.pop_front();
        launch(probe);
    }
}

void MediaProbe::launch(TVideoInfoProc *probe)
{
    connect(probe, &EncoderProcess::lineRead, this,
            [probe](const QString &line) { VideoInfoRead(probe->Probe, line); });
    connect(probe, &EncoderProcess::terminated, this, [this, probe] {
        // Freed first, since launchWaiting() starts nothing while m_running is at the bound.
        --m_running;
        // The next file's encoder starts before this one's results are taken in, so
        // the place never waits for the slide to be filled.
        launchWaiting();
        finish(probe);
    });
    ++m_running;
    if (!probe->Launch()) {
        // The slide still becomes convertible, with what little is known, rather
        // than staying at "Getting file details..." for good.
        --m_running;
        WriteLog(QStringLiteral("Err - Video ") + probe->Probe.VideoID + QStringLiteral(" - the encoder cannot be started: ")
                 + probe->errorString());
        finish(probe);
    }
}

void MediaProbe::finish(TVideoInfoProc *probe)
{
    VideoInfoTerminate(m_rows, probe->Probe, ThumbnailPath(probe->Probe.VideoID), m_defaultPicture);
    const QString videoId = probe->Probe.VideoID;
    // finish() can run inside the probe's own terminated signal, so the probe must outlive this
    // call.
    probe->deleteLater();
    emit probeFinished(videoId);
}
