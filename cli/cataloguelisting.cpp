/*
 * Joins the records of the compiled-in format and profile tables, in stored order, into
 * tab-separated bytes. The IDs, labels and names it prints are the ones --format and --profile
 * look up, so a script can feed a field straight back.
 */
#include "cli/cataloguelisting.h"

#include "encoder/ffmpegprofiles.h"
#include "encoder/outputformats.h"

QByteArray FormatListing()
{
    QByteArray text;
    for (const OutputFormat &format : OutputFormats) {
        text += QByteArray::number(format.FormatID) + '\t' + format.Label + '\t'
                + QByteArray::number(format.DefaultProfileID) + '\n';
    }
    return text;
}

QByteArray ProfileListing()
{
    QByteArray text;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        // The arguments are plain ASCII, so UTF-8 gives the same bytes whatever the locale.
        text += QByteArray::number(profile.ProfileID) + '\t'
                + QByteArray::number(profile.FormatID) + '\t' + profile.Name + '\t'
                + profile.paramsText().toUtf8() + '\t' + profile.Extension + '\n';
    }
    return text;
}
