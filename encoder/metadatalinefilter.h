#pragma once

#include <QString>

// Tells the encoder's metadata lines apart from its report. ffmpeg prints tag
// values (titles, comments, handler names) under a "Metadata:" heading, one step
// deeper indented than the heading:
//   "  Metadata:"
//   "    title           : frame=1 fps=1 q= size= time="
//   "  Duration: 00:00:01.00, start: 0.000000, bitrate: 268 kb/s"
// A tag's text comes from the media file and may look like any report line, so a
// reader must never take it for progress, a duration or a stream. A block ends
// at the first non-blank line that is not indented deeper than its heading.
class MetadataLineFilter
{
public:
    // Takes the delivered lines in order (an unfinished line may come several
    // times); true for a line inside a metadata block.
    bool isMetadata(const QString &line);

private:
    qsizetype m_headingIndent = -1; // -1: not inside a block
};
