#pragma once

#include "engine/segmentplan.h"

#include <QSet>
#include <QString>

#include <optional>

// What a segmented conversion keeps in its private folder so that a later run can go
// on where it stopped: which source (and which version of it, by size and time of
// the last change), which profile, where the cuts are, and which pieces are finished
// and were read back. Written whole after every finished piece, so a crash leaves
// the last good version.
struct SegmentManifest
{
    inline static const QString FileName = QStringLiteral("segments.manifest");
    // The piece that holds the sound, in done.
    static constexpr int AudioPiece = -1;

    QString sourcePath; // absolute
    qint64 sourceSize = 0;
    qint64 sourceModifiedNs = 0;
    int profileId = 0;
    QString params;
    QString extension;
    double seconds = 0;
    bool separateAudio = false;
    QList<Segment> segments;
    QSet<int> done;

    // The same conversion: source, its version, and profile.
    bool sameConversionAs(const SegmentManifest &other) const;
    // The same source and profile, the source changed since.
    bool staleVersionOf(const SegmentManifest &other) const;

    QByteArray text() const;
    static std::optional<SegmentManifest> fromText(const QByteArray &text);
    // Atomic: a crash leaves the old version or the new one.
    bool write(const QString &folder) const;
    static std::optional<SegmentManifest> read(const QString &folder);

    // The name of a piece's file in the folder.
    QString pieceName(int piece) const;
};
