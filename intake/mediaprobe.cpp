/*
 * Queues an encoder probe for each added file and, once it ends, has its details and picture
 * written into the file's row.
 */
#include "intake/mediaprobe.h"

#include "engine/videolist.h"
#include "intake/probecommand.h"
#include "intake/probejob.h"
#include "intake/probeoutcome.h"
#include "intake/thumbnailloader.h"

#include <QThread>

MediaProbe::MediaProbe(EntryRows &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_defaultPicture(DefaultThumbnailPicture())
    , m_queue(qMax(2, QThread::idealThreadCount()))
{
}

MediaProbe::~MediaProbe()
{
    // Probes that never started go with the program; running ones finish their picture alone.
    for (QueuedJob *probe : m_queue.waiting())
        delete probe;
}

void MediaProbe::start(const Tconv_video &entry)
{
    auto *probe = new ProbeJob(entry, this);
    // Connected before the probe is queued, so that an end reported at once is not missed.
    connect(probe, &ProbeJob::ended, this, [this, probe] { finish(probe); });
    m_queue.enqueue(probe);
    m_queue.startWhileFree();
}

void MediaProbe::finish(ProbeJob *probe)
{
    const ProbeDetails &details = probe->details();
    VideoInfoTerminate(m_rows, details, ThumbnailPath(details.VideoID), m_defaultPicture);
    const QString videoId = details.VideoID;
    // This runs inside the probe's own ended() signal, so deleting it directly would destroy the
    // sender while it emits.
    probe->deleteLater();
    emit probeFinished(videoId);
}
