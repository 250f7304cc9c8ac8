#pragma once

#include <QString>

struct TFFMPEG_Params_2;

// The arguments a profile stands for with one source. Most profiles say the same
// for every source; a profile that copies the video where the source already holds
// what the profile promises encodes it where it does not, since a copy would write
// a file the profile's name does not describe, or one the container cannot hold.
// sourceVideoCodec is the first video stream's codec as the encoder names it
// ("h264"); empty when it is not known, which gets the arguments that suit any source.
QString ProfileParamsFor(const TFFMPEG_Params_2 &profile, const QString &sourceVideoCodec);
