#pragma once

#include <QString>

// The folder of the running program, ending with a separator. Settings, log,
// thumbnails, language files and the encoder all live relative to it.
QString ProgramFolder();

// Tests and the command-line tool point the program folder elsewhere; an empty
// text returns to the folder of the executable.
void SetProgramFolder(const QString &folder);
