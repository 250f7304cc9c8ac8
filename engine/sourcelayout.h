#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a segmented conversion must know of its source before it cuts it: how long
// it lasts, its video's frame rate, whether it has sound, and where the key frames
// near the cuts lie. Read in this process with the library the encoder is built on.
struct SourceLayout
{
    double seconds = 0;    // 0 when the source tells no duration
    double frameRate = 0;  // of its video; 0 when unknown
    double videoStart = 0; // when its video's first frame comes, from the source's start
    // The container has an index that a seek finds every frame's time by (MP4,
    // Matroska, AVI, ASF, FLV): a stream such as MPEG-TS is searched for by bytes,
    // and a seek there may land past the time asked for.
    bool exactSeek = false;
    bool hasVideo = false;
    bool hasAudio = false;
    // Key frame times (seconds from the source's start) at or before each of the
    // times asked for; a time without one found is left out.
    QList<double> keyFrames;

    // Blocking (a few seeks): run it on a worker thread. Nothing when the library
    // cannot open the file. Key frames are looked for near the even cuts of
    // that many segments.
    static std::optional<SourceLayout> read(const QString &path, int segments);
    // Where the encoder reading path puts its first packet: the packet's time less
    // the file's start. Nothing when the file cannot be read.
    static std::optional<double> firstPacketSeconds(const QString &path);
};
