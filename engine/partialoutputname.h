#pragma once

#include <QString>
#include <optional>

// The hidden name an encoder writes under until its output is whole, beside the
// output's reserved name, in the same folder (so the final rename is atomic) and
// with the same extension (so the encoder picks the same muxer):
//
//   ".clip.mp4.orvanta-3f1c9a0be2d4-41537-912044.mp4"
//
// Between the output's name and the extension stand the boot, the process id and
// the process's start time of the program that writes it: enough to tell, later,
// that the writer is gone for sure, even after its process id was reused.
namespace PartialOutputName {

// The partial name of finalPath for this process.
QString of(const QString &finalPath);

// The reserved output name that the partial file `name` (a name, not a path)
// belongs to, when `name` is a partial name of ours.
std::optional<QString> finalNameOf(const QString &name);

// True when the partial file `name` was written by a process that no longer runs.
// A writer that cannot be told gone (another system, an unknown boot) counts as alive.
bool writerIsGone(const QString &name);

} // namespace PartialOutputName
