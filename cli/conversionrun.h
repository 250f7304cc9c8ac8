#pragma once

#include <functional>

class BatchConverter;
struct ConversionRequest;

// Converts what request names, showing the progress on the standard output and
// a summary at the end, and returns the exit status of the program. ended, when
// given, hears of the files before the summary is printed.
int RunConversion(const ConversionRequest &request,
                  const std::function<void(const BatchConverter &)> &ended = {});

// The exit status when the output folder cannot be made or written.
constexpr int UnusableOutputFolderExit = 2;

// What a run and a dry run do first: the encoder of request is the one used, a reader
// that goes away (a pipe into head) makes writes fail instead of ending the program,
// the log is started, and the output folder exists and can be written. False, with a
// message, when the folder is of no use.
bool PrepareRun(const ConversionRequest &request);
