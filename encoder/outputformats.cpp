/*
 * Holds the format table and builds the items of both choosers. Row order is display order, so ids
 * are looked up by a linear scan. A format's id also selects its rows in FFMPEG_Profiles.
 */
#include "encoder/outputformats.h"

#include "encoder/ffmpegprofiles.h"

#include <algorithm>

// The default profile has to be written out, as no single rule gives it: format 4 has 31, but
// format 8 has 880 and format 200 has 200. A row left out while OutputFormatCount stays the same
// still compiles and leaves a zeroed entry at the end.
const std::array<OutputFormat, OutputFormatCount> OutputFormats = {{
    {1, "AVI", 1},
    {4, "iPad", 31},
    {5, "iPhone", 41},
    {6, "iPod", 51},
    {8, "MP4", 880},
    {9, "MKV", 81},
    {12, "MP3", 111},
    {11, "AC3", 101},
    {10, "XviD", 91},
    {13, "WMV", 121},
    {14, "FLV", 131},
    {2, "ASF", 11},
    {17, "DVD", 161},
    {15, "XBOX 360", 141},
    {16, "Sony PS3", 151},
    {3, "Apple TV", 21},
    {7, "Apple Audio", 61},

    {200, "WebM", 200},
    {210, "MP4 HEVC", 210},
    {220, "MKV AV1", 220},
    {270, "As source", 270},
    {230, "FLAC", 230},
    {240, "Opus", 240},
    {250, "WAV", 250},
    {260, "M4A", 260},
}};

int OutputFormatIndexByID(int formatID)
{
    const auto found = std::find_if(OutputFormats.cbegin(), OutputFormats.cend(),
                                    [formatID](const OutputFormat &format) {
                                        return format.FormatID == formatID;
                                    });
    // Id 8 gives index 4, its row position.
    return found == OutputFormats.cend() ? -1 : int(found - OutputFormats.cbegin());
}

QList<ChooserItem> FormatChooserItems()
{
    QList<ChooserItem> items;
    items.reserve(OutputFormatCount);
    for (const OutputFormat &format : OutputFormats)
        items.append({format.FormatID, format.labelText()});
    return items;
}

QList<ChooserItem> ProfileChooserItems(int formatID)
{
    QList<ChooserItem> items;
    // The whole table is scanned, so a profile standing apart from its group is still listed.
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.FormatID == formatID)
            items.append({profile.ProfileID, profile.nameText()});
    }
    return items;
}
