#pragma once

#include <QString>

// Web addresses the program opens, fixed at build time.

// Where users get the encoder when it is missing beside the program.
inline const QString EncoderDownloadAddress = QStringLiteral("https://ffmpeg.org/download.html");
