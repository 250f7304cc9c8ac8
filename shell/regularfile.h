#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

class QFile;

// Files the program keeps for itself (settings, language files, its log) are
// opened only when they are regular files, and never in a way that could wait:
// a named pipe or a device put in their place would otherwise hold the program
// in open() for ever, before it has a window.
namespace RegularFile {

// The text given when a path names something other than a regular file.
QString notRegularText();

// The whole content of path; nothing when it cannot be read or is no regular
// file (links followed), with the reason in error.
std::optional<QByteArray> read(const QString &path, QString *error);

// Opens file (whose name is path) with mode, creating it when it is missing, but
// only when what stands there is a regular file. False with the reason in error
// otherwise.
bool openForWriting(QFile &file, QIODevice::OpenMode mode, QString *error);

// Puts a new file holding bytes at path in one step: written beside it under a
// temporary name, synced, then renamed over the name. A link at path is replaced
// itself, never followed, and a failure at any point leaves what stood there.
// False with the reason in error.
bool replace(const QString &path, const QByteArray &bytes, QString *error);

} // namespace RegularFile
