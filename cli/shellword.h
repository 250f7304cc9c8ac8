#pragma once

#include <QByteArray>
#include <QString>

// A word for a POSIX shell, in the bytes the system names the file with (a name
// that is not UTF-8 keeps its own bytes): as it is when no shell gives any of its
// characters a meaning, else in single quotes, where only a single quote needs
// care ('\'').
QByteArray ShellWord(const QString &word);
