#pragma once

#include <QString>

// The form of an English design text in the current language: its entry in the
// "Messages" section of the language file, which may be empty. The English text
// itself when the file, the section or the entry is missing, or the file cannot be
// read (then an error line goes to the log). Answers come from the held language
// file and are kept, so a change of the file on disk shows only after ReloadLanguage().
QString Translate(const QString &english);
