#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

// A clip of test picture and tone, made by the system's encoder: MPEG-4 video and MP2
// audio, in the container path names.
struct TestClip
{
    int seconds = 1;
    QString picture = QStringLiteral("testsrc"); // a video source of lavfi
    QString size = QStringLiteral("640x360");
    QString rate = QStringLiteral("25");
    int quality = 3; // -q:v; 0 leaves the encoder's default rate
};

// False, with the encoder's words on the error output, when the clip cannot be made.
inline bool MakeTestClip(const QString &encoder, const QString &path, const TestClip &clip = {})
{
    const QString length = QString::number(clip.seconds);
    QStringList arguments{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                          clip.picture + "=duration=" + length + ":size=" + clip.size + ":rate=" + clip.rate,
                          "-f", "lavfi", "-i", "sine=duration=" + length, "-shortest", "-c:v", "mpeg4"};
    if (clip.quality > 0)
        arguments << "-q:v" << QString::number(clip.quality);
    arguments << "-c:a"
              << "mp2" << path;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoder, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the clip %s: %s\n", qPrintable(path), process.readAll().constData());
        return false;
    }
    return true;
}
