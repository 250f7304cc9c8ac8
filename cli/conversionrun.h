#pragma once

struct ConversionRequest;

// Converts what request names, showing the progress on the standard output and
// a summary at the end, and returns the exit status of the program.
int RunConversion(const ConversionRequest &request);

// Creates the output folder of request with its missing parents, or says why it
// cannot on the standard error and returns false.
bool CreateOutputFolder(const ConversionRequest &request);
