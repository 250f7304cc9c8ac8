#pragma once

#include <QString>
#include <array>

// One conversion profile: the label the user picks, the encoder arguments it stands
// for and the extension of the file the encoder writes.
struct TFFMPEG_Params_2
{
    qint32 ProfileID;
    qint32 FormatID;
    const char *Name;
    // Goes between the input and the output file on the encoder's command line.
    // Kept exactly as written: the WMV profiles begin with a space.
    const char16_t *Params;
    // With its leading dot.
    const char *Extension;

    QString nameText() const { return QString::fromLatin1(Name); }
    QString paramsText() const { return QString::fromUtf16(Params); }
    QString extensionText() const { return QString::fromLatin1(Extension); }
};

// The profiles the converter has always offered come first, in their old order and with
// their old ids; the newer ones follow them, with ids from 200 on.
inline constexpr int LegacyProfileCount = 133;
inline constexpr int FFMPEG_ProfileCount = LegacyProfileCount + 14;

// Every profile the converter offers. The profiles of a format stand together, in the
// order the profile chooser lists them.
extern const std::array<TFFMPEG_Params_2, FFMPEG_ProfileCount> FFMPEG_Profiles;

// Index in FFMPEG_Profiles of the profile with this id, or -1 when there is none.
int ProfileIndexByID(int profileID);
