#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Small text and file helpers shared by every module.

// Removes every character with a code of 32 or less from both ends.
// Unlike QString::trimmed(), a no-break space or other Unicode space is kept.
QString Trim(const QString &text);

// The text between the first startTag and the first endTag that begins after the
// first character of that startTag. Empty when the start tag is missing, no end
// tag follows, or the end tag begins inside the start tag. Case-sensitive.
QString TextBetween(const QString &text, const QString &startTag, const QString &endTag);

// Cuts text at every delimiter, left to right; empty pieces stay ("a,,b" gives three).
using TExplodeArray = QStringList;
TExplodeArray Explode(const QString &text, const QString &delimiter);

// Size in bytes of a file opened for reading; nothing when it cannot be opened or sized.
std::optional<qint64> ReadFileSize(const QString &path);
