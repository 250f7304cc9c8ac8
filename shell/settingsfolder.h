#pragma once

#include <QString>

// Where the program writes what it keeps: the settings file, the log and the
// probe's thumbnails. A program folder that the user can write is a portable
// copy and keeps them beside the program. An installed copy, or one in a folder
// that cannot be written, keeps them in $XDG_CONFIG_HOME/orvanta-converter/.

// The name of the file that `cmake --install` leaves in the program folder. An
// installed folder belongs to the installation: a new install replaces it, so
// nothing of the user's may live there, even where the user could write it.
inline constexpr char InstalledMarkerName[] = "installed-copy";

// True when the settings live beside the program.
bool ProgramFolderIsPortable();

// The folder of the settings, the log and the thumbnails, ending with a
// separator. Outside the program folder it is made when it is missing.
QString SettingsFolder();

// The output folder until the user picks one: "Converted Videos" beside a
// portable program, otherwise in the user's videos folder.
QString DefaultOutputFolder();
