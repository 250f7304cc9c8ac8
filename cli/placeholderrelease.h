#pragma once

#include <QString>

class CommandLine;

// --release PLAN|FOLDER: gives up the names held for work that will not be done.
// For a plan, the placeholders of its tasks that are neither done nor running,
// which are marked released; for a folder, the placeholders its dry runs recorded
// and no line filled. Returns the exit status.
int ReleasePlaceholders(const CommandLine &commandLine, const QString &currentFolder);
