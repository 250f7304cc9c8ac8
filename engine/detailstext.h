#pragma once

#include <QString>

// A slide's details line is kept as the probe wrote it, with English labels
// ("Format: MP4 H264 - 1280x720   Duration: 00:01:23   Filesize: 12.34 MB"), and
// shown with the labels of the language chosen now: a switch of language turns
// the lines of slides already listed too.
namespace DetailsText {

QString shown(const QString &stored);

} // namespace DetailsText
