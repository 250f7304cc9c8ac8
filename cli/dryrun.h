#pragma once

struct ConversionRequest;

// Converts nothing: finds the files of request as a run would, creates the output
// folder, and prints for each file the encoder command that a run would start, as
// one line for a POSIX shell. Each output name is reserved with an empty file, as a
// run reserves it, and left for the line to fill: no two lines (of this dry run or
// another) name the same output, and a line never overwrites a file with content.
// Returns the exit status of the program.
int RunDryRun(const ConversionRequest &request);
