#pragma once

#include <QString>
#include <QTime>

// The diagnostic log beside the program; off unless switched on in the settings.
extern bool LogEnabled;

// True until the first line of this run is written; that line empties the file first,
// so the log holds only the latest run.
extern bool LogFreshStart;

// Appends one time-stamped line when the log is on. Never fails the caller: a line
// that cannot be written is lost and the next one tries again.
void WriteLog(const QString &message);

// "OrvantaConverter.log" in the settings folder, or the file set with SetLogFilePath.
QString LogFilePath();

// Sends the log to another file (the command-line tool's --log); an empty text
// returns to the one in the settings folder.
void SetLogFilePath(const QString &path);

// The time of day as the log writes it: H:MM:SS.mmm, the hour without a leading zero.
QString LogTimeStamp(const QTime &time);

// message with every control character (a carriage return and a line feed too)
// shown as '?', as WriteLog writes it.
QString OneLine(QString message);

// Where WriteLog takes the time of day from; tests pin it. nullptr restores the clock.
using LogClock = QTime (*)();
void SetLogClock(LogClock clock);
