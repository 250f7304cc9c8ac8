#pragma once

#include "shell/settingsfolder.h"

#include <QDir>
#include <QString>

// Every key of the settings file with its default, in one place. Readers pass one
// of these to ConfigStore so that a default is never spelled twice.

struct BooleanKey
{
    const char *path;
    bool fallback;
};

struct IntegerKey
{
    const char *path;
    int fallback;
};

struct StringKey
{
    const char *path;
    QString (*fallback)();
};

namespace ConfigKeys {

// The diagnostic log is on (takes effect at the next start).
inline constexpr BooleanKey LogFile{"Settings\\LogFile", false};
// Position of the skin in the skin store, 0 to 6; -1 for no skin.
inline constexpr IntegerKey UsedSkin{"Settings\\UsedSkin", 4};
// The folder that conversions write to.
inline const StringKey OutputFolder{"Settings\\OutputFolder",
                                    [] { return DefaultOutputFolder(); }};
// Conversions at the same time, minus one (0 to 3).
inline constexpr IntegerKey ConvertCount{"Settings\\ConvertCount", 0};
// Interface language: the language file's name without ".lng".
inline const StringKey Language{"Settings\\Language", [] { return QStringLiteral("English"); }};
// The notification-area balloon has been shown once.
inline constexpr BooleanKey Message{"Settings\\Message", false};
// The last chosen output format (its FormatID) and profile (its ProfileID); 1 is the
// first of each chooser. An unknown one leaves the chooser at its first item.
inline constexpr IntegerKey OutputFormat{"Settings\\OutputFormat", 1};
inline constexpr IntegerKey OutputProfile{"Settings\\OutputProfile", 1};
// The folder the Add Video dialog opens in: where files were last added from. The
// home folder until then.
inline const StringKey AddFolder{"Settings\\AddFolder", [] { return QDir::homePath(); }};

// Segmented conversions: a long file is cut into segments converted at once on the
// free processors (off: every file in one encoder run); from this many seconds of
// the source on; the finished segments of a conversion that did not end are kept
// this many days for a later run of it to go on from.
inline constexpr BooleanKey Segments{"Settings\\Segments", true};
inline constexpr IntegerKey SegmentSeconds{"Settings\\SegmentSeconds", 120};
inline constexpr IntegerKey SegmentKeepDays{"Settings\\SegmentKeepDays", 7};

} // namespace ConfigKeys
