/*
 * Turns a manifest into lines of text and back, each line a key word followed by values with
 * spaces between. write() saves what text() builds, and read() hands the file's bytes to
 * fromText(), which gives nothing when a number does not parse or a piece is out of range. Both
 * directions share the first line, the key words and the hex coding of strings, so a change on one
 * side needs its match on the other. The comparisons and pieceName() work on the fields alone.
 */
#include "engine/segmentmanifest.h"

#include "shell/systemfilename.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray FirstLine = "orvanta segments 1";

// Lines are split at newlines and spaces, which a path may hold; as hex digits it stays one word.
QByteArray hex(const QString &text)
{
    return SystemFileName::toBytes(text).toHex();
}

QString unhex(const QByteArray &text)
{
    return SystemFileName::fromBytes(QByteArray::fromHex(text));
}

// Six decimals keep a time to the microsecond: 12.5 is written as 12.500000.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 6);
}
}

// The cuts, the duration and the finished pieces are left out: they tell how far a conversion
// came, not which one it is.
bool SegmentManifest::sameConversionAs(const SegmentManifest &other) const
{
    return sourcePath == other.sourcePath && sourceSize == other.sourceSize
           && sourceModifiedNs == other.sourceModifiedNs && profileId == other.profileId && params == other.params
           && extension == other.extension;
}

bool SegmentManifest::staleVersionOf(const SegmentManifest &other) const
{
    // With these four equal, sameConversionAs() can fail only on the source's size or change time.
    return sourcePath == other.sourcePath && profileId == other.profileId && params == other.params
           && extension == other.extension && !sameConversionAs(other);
}

QString SegmentManifest::pieceName(int piece) const
{
    if (piece == AudioPiece)
        return QStringLiteral("audio") + extension;
    // Padded to three digits: piece 2 with ".mp4" gives segment-002.mp4.
    return QStringLiteral("segment-%1").arg(piece, 3, 10, QLatin1Char('0')) + extension;
}

QByteArray SegmentManifest::text() const
{
    QByteArray out = FirstLine + '\n';
    out += "source " + hex(sourcePath) + '\n';
    out += "size " + QByteArray::number(sourceSize) + '\n';
    out += "modified " + QByteArray::number(sourceModifiedNs) + '\n';
    // Empty params leave a space at the line's end; split() keeps the empty word after it, so
    // fromText() still counts three.
    out += "profile " + QByteArray::number(profileId) + ' ' + hex(params) + '\n';
    out += "extension " + hex(extension) + '\n';
    out += "seconds " + number(seconds) + '\n';
    out += "audio " + QByteArray(separateAudio ? "separate" : "inside") + '\n';
    for (const Segment &segment : segments)
        out += "segment " + number(segment.start) + ' ' + number(segment.length) + '\n';
    // A QSet has no fixed order; sorting gives equal manifests equal text.
    QList<int> finished(done.cbegin(), done.cend());
    std::sort(finished.begin(), finished.end());
    for (const int piece : finished)
        out += "done " + QByteArray::number(piece) + '\n';
    return out;
}

std::optional<SegmentManifest> SegmentManifest::fromText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != FirstLine)
        return std::nullopt;
    SegmentManifest manifest;
    bool sourceRead = false;
    // A line whose key or word count matches no branch is skipped, as is the empty one after the
    // last newline.
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray &key = words.first();
        bool ok = true;
        if (key == "source" && words.size() == 2) {
            manifest.sourcePath = unhex(words.at(1));
            sourceRead = !manifest.sourcePath.isEmpty();
        } else if (key == "size" && words.size() == 2) {
            manifest.sourceSize = words.at(1).toLongLong(&ok);
        } else if (key == "modified" && words.size() == 2) {
            manifest.sourceModifiedNs = words.at(1).toLongLong(&ok);
        } else if (key == "profile" && words.size() == 3) {
            manifest.profileId = words.at(1).toInt(&ok);
            manifest.params = unhex(words.at(2));
        } else if (key == "extension" && words.size() == 2) {
            manifest.extension = unhex(words.at(1));
            // The pieces' names are made from it: it must stay a suffix of a name.
            ok = !manifest.extension.contains(QLatin1Char('/'));
        } else if (key == "seconds" && words.size() == 2) {
            manifest.seconds = words.at(1).toDouble(&ok);
        } else if (key == "audio" && words.size() == 2) {
            manifest.separateAudio = words.at(1) == "separate";
        } else if (key == "segment" && words.size() == 3) {
            bool lengthOk = false;
            // The index is not in the file: it is the line's place among the segment lines, from
            // 0.
            const Segment segment{int(manifest.segments.size()), words.at(1).toDouble(&ok),
                                  words.at(2).toDouble(&lengthOk)};
            ok = ok && lengthOk;
            manifest.segments << segment;
        } else if (key == "done" && words.size() == 2) {
            const int piece = words.at(1).toInt(&ok);
            ok = ok && piece >= AudioPiece;
            manifest.done.insert(piece);
        }
        if (!ok)
            return std::nullopt;
    }
    // Checked after the loop, when all segments are known: with three of them, -1 to 2 pass and 3
    // is refused.
    for (const int piece : std::as_const(manifest.done)) {
        if (piece >= manifest.segments.size())
            return std::nullopt;
    }
    if (!sourceRead || manifest.segments.isEmpty())
        return std::nullopt;
    return manifest;
}

bool SegmentManifest::write(const QString &folder) const
{
    QSaveFile file(QDir(folder).filePath(FileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result is not looked at here because commit() fails after a write error, and the old
    // file then stays.
    file.write(text());
    return file.commit();
}

std::optional<SegmentManifest> SegmentManifest::read(const QString &folder)
{
    QFile file(QDir(folder).filePath(FileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromText(file.read(64 * 1024));
}
