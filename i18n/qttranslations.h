#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (file dialogs, standard buttons, text edit menus) in the
// interface language: installs Qt's translation for the language named name (a
// language file's name such as "German") and drops the one installed before.
// English, and a language Qt has no translation for, leave Qt's English texts.
// Returns whether a translation is installed now. Needs the application object.
bool UseQtTranslationsFor(const QString &name);

// The locale of a language named in English ("Dutch" gives nl); C when unknown.
QLocale LocaleOfLanguageName(const QString &name);
