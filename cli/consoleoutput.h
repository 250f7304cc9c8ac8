#pragma once

#include <QByteArray>
#include <QString>

// Bytes straight to the standard streams, untouched by any locale or text codec.

// False when not every byte could be written (a closed pipe, a full disk).
bool WriteToStdout(const QByteArray &bytes);
void WriteToStderr(const QString &text);
