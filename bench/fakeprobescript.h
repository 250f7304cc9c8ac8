#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QtGlobal>

// Has the fake encoder answer every probe as the real one answers a one-minute
// H.264 clip, with a 143x90 picture (the size the probe asks for) as its thumbnail.
inline void UseFakeProbeScript(const QTemporaryDir &folder)
{
    QImage picture(143, 90, QImage::Format_RGB32);
    picture.fill(QColor(30, 110, 60));
    picture.save(folder.filePath(QStringLiteral("picture.jpg")));
    qputenv("FAKE_SCRIPT", QStringLiteral("err   Duration: 00:01:00.00, start: 0.000000, bitrate: 1205 kb/s\\n\n"
                                          "err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps\\n\n"
                                          "copy %1\n")
                               .arg(folder.filePath(QStringLiteral("picture.jpg")))
                               .toUtf8());
}
