#pragma once

#include <QString>

// The conversion state of an entry, held as the text of its action cell.
namespace StateWord {
inline const QString Probing = QStringLiteral("-1");
inline const QString Convert = QStringLiteral("convert");
inline const QString StopConv = QStringLiteral("stopconv");
inline const QString Play = QStringLiteral("play");
}

// English design texts of the row's details and status lines; shown translated.
namespace StatusText {
inline const QString GettingDetails = QStringLiteral("Getting file details...");
inline const QString Waiting = QStringLiteral("Waiting to be converted...");
inline const QString Converting = QStringLiteral("Converting file...");
inline const QString ReadyIn = QStringLiteral("Ready in:");
inline const QString Stopped = QStringLiteral("Conversion stopped.");
inline const QString Failed = QStringLiteral("Conversion failed.");
inline const QString ReadyToPlay = QStringLiteral("File ready to play");
// The probe found no media in the file.
inline const QString Unreadable = QStringLiteral("This file cannot be read.");
}
