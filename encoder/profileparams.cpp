#include "encoder/profileparams.h"

#include "encoder/ffmpegprofiles.h"

#include <QLatin1String>

namespace {
// A profile that keeps the source's video as it is when it is of keptCodec, and
// writes it with the other arguments when it is not.
struct CopyWhereCodecFits
{
    int profileID;
    QLatin1String keptCodec;
    const char16_t *encodeParams;
};

// "MP4 H.264 Video [Same Quality and frame size]": copying a VP8, Theora or MPEG-4
// Visual (DivX, Xvid) stream either fails in MP4 or gives a file that is not H.264. A CRF of 18
// keeps what the eye sees of the source; 4:2:0 is what players decode.
const CopyWhereCodecFits CopyProfiles[] = {
    {880, QLatin1String("h264"),
     u"-strict experimental -map 0:V:0? -map 0:a:0? -vcodec libx264 -crf 18 -preset medium -pix_fmt yuv420p -c:a aac -aq 200 -ac 2 -f mp4"},
};
}

QString ProfileParamsFor(const TFFMPEG_Params_2 &profile, const QString &sourceVideoCodec)
{
    for (const CopyWhereCodecFits &copy : CopyProfiles) {
        if (copy.profileID != profile.ProfileID)
            continue;
        if (sourceVideoCodec == copy.keptCodec)
            return profile.paramsText();
        return QString::fromUtf16(copy.encodeParams);
    }
    return profile.paramsText();
}
