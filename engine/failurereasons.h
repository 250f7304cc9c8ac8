#pragma once

#include <QString>

// English design texts of the reasons a conversion fails that the program itself
// gives, rather than the encoder; shown translated.
namespace ReasonText {
inline const QString NoProfile = QStringLiteral("no conversion profile is selected");
inline const QString CannotStart = QStringLiteral("cannot start the encoder: %1");
inline const QString ExitCode = QStringLiteral("the encoder ended with exit code %1");
inline const QString NoOutput = QStringLiteral("the encoder wrote no output file");
}
