#include "engine/conversioncommand.h"

#include <QProcess>

namespace {
const QString GenPts = QStringLiteral("-fflags genpts");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
}

ConversionCommand ConversionCommand::build(const QString &encoderPath, const QString &sourcePath,
                                           const QString &params, const QString &outputPath)
{
    // The one profile that regenerates timestamps needs the flag on the input side
    // as well, where it stands again before -i.
    const bool genPts = params.contains(GenPts, Qt::CaseSensitive);

    ConversionCommand command;
    command.program = encoderPath;
    command.arguments << QStringLiteral("-y");
    if (genPts)
        command.arguments << QStringLiteral("-fflags") << QStringLiteral("genpts");
    command.arguments << QStringLiteral("-i") << sourcePath;
    command.arguments << QProcess::splitCommand(params);
    command.arguments << outputPath;

    command.displayLine = quoted(encoderPath)
        + (genPts ? QStringLiteral(" -y -fflags genpts -i ") : QStringLiteral(" -y -i "))
        + quoted(sourcePath) + QLatin1Char(' ') + params + QLatin1Char(' ') + quoted(outputPath);
    return command;
}
