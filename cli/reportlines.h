#pragma once

#include "cli/batchfile.h"

#include <QString>
#include <vector>

// The texts a command-line run prints about its files. Each ends in "\n" except
// the live line, which the live printer places itself.

// A path or name made safe for one line of a terminal: control characters, which
// could move the cursor or break the line, show as '?'.
QString PrintableText(const QString &text);

// "Started: clip.avi"
QString StartedLine(const BatchFile &file);
// "clip.avi: 40%", with " (Ready in: 0 min 12 sec)" once the engine has an estimate.
QString ProgressLine(const BatchFile &file, int percent);
// "Done: clip.avi -> /out/clip.mp4", "Failed: clip.avi" with the reason on a line
// of its own below, "Stopped: clip.avi", "Not started: clip.avi".
QString EndedLine(const BatchFile &file);
// "Skipped: /clips/private (Permission denied)": a folder of a walk that could not be read.
QString SkippedFolderLine(const QString &folder, const QString &reason);
// Said when the sources hold no file to convert.
QString NothingFoundMessage();
// One running file on the live display: "  40%  clip.avi  Ready in: 0 min 12 sec".
QString LiveLine(const BatchFile &file);

// "Summary: 2 done, 1 failed, 0 stopped", the not started and skipped counts when
// there are any, then one line per file in the order the files were added.
// withLogHint adds how to read the encoder's output when a file failed.
QString SummaryText(const std::vector<BatchFile> &files, bool withLogHint);
