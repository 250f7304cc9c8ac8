#pragma once

struct ConversionRequest;

// Converts nothing: finds the files of request as a run would, creates the output
// folder, and prints for each file the encoder command that a run would start, as
// one line for a POSIX shell. No two lines name the same output, and none names an
// existing file. Returns the exit status of the program.
int RunDryRun(const ConversionRequest &request);
