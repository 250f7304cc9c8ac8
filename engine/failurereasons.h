#pragma once

#include <QString>

// English design texts of the reasons a conversion fails that the program itself
// gives, rather than the encoder; shown translated.
namespace ReasonText {
inline const QString NoProfile = QStringLiteral("no conversion profile is selected");
inline const QString CannotStart = QStringLiteral("cannot start the encoder: %1");
inline const QString ExitCode = QStringLiteral("the encoder ended with exit code %1");
inline const QString NoOutput = QStringLiteral("the encoder wrote no output file");
inline const QString SourceChanged = QStringLiteral("the source file changed while it was converted");
inline const QString NameTaken =
    QStringLiteral("the output could not take the name %1, where another file stands; it is kept as %2");
inline const QString NameNotTaken = QStringLiteral("the output could not take the name %1 (%2); it is kept as %3");
inline const QString ShorterThanSource = QStringLiteral("the output lasts %1 s where the source lasts %2 s");
}
