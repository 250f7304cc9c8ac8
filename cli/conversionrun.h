#pragma once

struct ConversionRequest;

// Converts what request names, showing the progress on the standard output and
// a summary at the end, and returns the exit status of the program.
int RunConversion(const ConversionRequest &request);

// What a run and a dry run do first: the encoder of request is the one used, a reader
// that goes away (a pipe into head) makes writes fail instead of ending the program,
// and the output folder exists. False, with a message, when it cannot be made.
bool PrepareRun(const ConversionRequest &request);
