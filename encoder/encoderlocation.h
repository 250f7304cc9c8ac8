#pragma once

#include <QString>

class Desktop;

// The folder the encoder is expected in: "files" beside the program, without
// a trailing separator. Computed afresh on each call.
QString EncoderFolder();

// The encoder program: files/ffmpeg (files\ffmpeg.exe on Windows), or the
// program set with SetEncoderPathOverride.
QString EncoderPath();

// Points every later run at another encoder program (the command-line tool's
// --encoder); an empty text returns to the one beside the program.
void SetEncoderPathOverride(const QString &program);

// True when EncoderPath() names an existing file (a folder of that name does
// not count). Looks at the file system on every call, so an encoder installed
// while the program runs is found at the next check.
bool EncoderPresent();

// The question asked when the encoder is missing; always in English.
QString EncoderDownloadQuestion();

// Asks whether to download the encoder and, on Yes, opens the download page.
// Nothing else happens and nothing is reported either way.
void OfferEncoderDownload(Desktop &desktop);

// The diagnostic log's line about the encoder, written when the main window
// shows: "FOUND" with the encoder path, or "NOT FOUND" with the folder.
QString EncoderPresenceLogLine();
void LogEncoderPresence();
