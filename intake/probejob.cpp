#include "intake/probejob.h"

#include "encoder/encoderlocation.h"
#include "engine/videolist.h"
#include "intake/probecommand.h"
#include "shell/log.h"
#include "shell/programfolder.h"

#include <QGuiApplication>

ProbeJob::ProbeJob(const Tconv_video &entry, QObject *parent)
    : QueuedJob(parent)
{
    m_details.VideoID = entry.VideoID;
    m_details.FileSize = entry.FileSize;
    m_details.SourceExt = entry.SourceExt;
    m_details.DetailsRead = false;
    m_encoder.setProgram(EncoderPath());
    // The picture is taken for the sharpest screen, as the slide is drawn there too.
    const qreal pictureScale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    m_encoder.setArguments(
        ProbeArguments(entry.SourcePath, entry.FileSize, ThumbnailPath(entry.VideoID), pictureScale));
    m_encoder.setWorkingDirectory(ProgramFolder());
    connect(&m_encoder, &EncoderProcess::lineRead, this,
            [this](const QString &line, bool startsOnNewLine) { VideoInfoRead(m_details, line, startsOnNewLine); });
    connect(&m_encoder, &EncoderProcess::ended, this, &ProbeJob::encoderEnded);
}

void ProbeJob::begin()
{
    m_encoder.Launch();
}

void ProbeJob::encoderEnded(const EncoderEnd &end)
{
    VideoInfoFinish(m_details);
    // Only an encoder that ran to its end, failed and told nothing of the file has
    // found it unreadable; one that could not start or was ended says nothing of it.
    m_details.Unreadable = end.how == EncoderEnd::How::Exited && end.exitCode != 0 && !m_details.InputFound
                           && !m_details.DetailsRead && m_details.DurationText.isEmpty();
    // The slide still becomes convertible, with what little is known, rather
    // than staying at "Getting file details..." for good.
    if (end.how == EncoderEnd::How::NotStarted)
        WriteLog(QStringLiteral("Err - Video ") + m_details.VideoID + QStringLiteral(" - the encoder cannot be started: ")
                 + end.error);
    emit placeReleased();
    emit ended();
}
