#pragma once

#include <QString>

class CommandLine;

// --run PLAN: converts the chosen tasks through the engine, as a local run converts
// (private folder, read-back, the output under its name only once whole), each
// toward the name its plan reserved. Returns the exit status: 0 every chosen task
// is done (now or before), 1 one failed, 3 another process converts one right now,
// 128 + the signal when stopped.
int RunPlannedTasks(const CommandLine &commandLine, const QString &currentFolder);

// The exit status of a task that another process is converting right now.
constexpr int RunningElsewhereExit = 3;
