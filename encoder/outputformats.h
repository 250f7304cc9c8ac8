#pragma once

#include "encoder/chooseritem.h"

#include <QList>
#include <QString>
#include <array>

// An output format of the "Convert to:" chooser.
struct OutputFormat
{
    qint32 FormatID;
    const char *Label;
    // The profile the profile chooser selects when this format is chosen: its first one.
    qint32 DefaultProfileID;

    QString labelText() const { return QString::fromLatin1(Label); }
};

// The seventeen formats of old first, then the newer ones.
inline constexpr int LegacyFormatCount = 17;
inline constexpr int OutputFormatCount = LegacyFormatCount + 8;

// In the order of the format chooser, which is not the order of the ids. The first one is
// selected when the main window opens.
extern const std::array<OutputFormat, OutputFormatCount> OutputFormats;

// Index in OutputFormats of the format with this id, or -1 when there is none.
int OutputFormatIndexByID(int formatID);

// The items of the format chooser, in its order (1 AVI, 4 iPad, ...).
QList<ChooserItem> FormatChooserItems();

// The profiles of one format, as the profile chooser lists them: table order.
// Empty for an unknown format.
QList<ChooserItem> ProfileChooserItems(int formatID);
