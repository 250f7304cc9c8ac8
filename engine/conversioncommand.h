#pragma once

#include <QString>
#include <QStringList>

// The encoder call of one conversion. The arguments go to the encoder as a list,
// never through a shell, so no character of a file name can change what runs;
// displayLine is the same call as one quoted line, for the log and the screen.
struct ConversionCommand
{
    QString program;
    QStringList arguments;
    QString displayLine;

    static ConversionCommand build(const QString &encoderPath, const QString &sourcePath,
                                   const QString &params, const QString &outputPath);
};
