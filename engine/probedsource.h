#pragma once

#include <QString>

// What the probe learned about a source that later steps act on, beside the
// details line it shows.
struct ProbedSource
{
    // The first video stream's codec as the encoder names it ("h264", "vp8"); empty
    // for a file without a video stream, and for one that was not probed.
    QString videoCodec;
    // The encoder could not read the file as media: its slide says so, and
    // "Convert Videos" passes it by.
    bool unreadable = false;
};
