#pragma once

#include <QString>

// The diagnostic log beside the program; off unless switched on in the settings.
extern bool LogEnabled;

// Appends one time-stamped line when the log is on. Never fails the caller.
void WriteLog(const QString &message);
