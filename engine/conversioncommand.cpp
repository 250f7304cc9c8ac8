#include "engine/conversioncommand.h"

#include "encoder/encoderprocess.h"

#include <QProcess>

namespace {
const QString GenPts = QStringLiteral("-fflags genpts");
}

ConversionCommand ConversionCommand::build(const QString &encoderPath, const QString &sourcePath,
                                           const QString &params, const QString &outputPath)
{
    // The one profile that regenerates timestamps needs the flag on the input side
    // as well, where it stands again before -i.
    const bool genPts = params.contains(GenPts, Qt::CaseSensitive);

    ConversionCommand command;
    command.program = encoderPath;
    QStringList head{QStringLiteral("-y")};
    if (genPts)
        head << QStringLiteral("-fflags") << QStringLiteral("genpts");
    head << QStringLiteral("-i") << sourcePath;
    command.arguments = head + QProcess::splitCommand(params) + QStringList{outputPath};

    // The profile's text stands as it is written, a leading space included.
    const QStringList shown = head + QStringList{params, outputPath};
    command.displayLine = EncoderProcess::displayLine(encoderPath, shown, {head.size() - 1, shown.size() - 1});
    return command;
}
