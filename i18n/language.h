#pragma once

#include <QString>

class LanguageFile;
class TLumatel_IniCtrl;

// The file of the language named name: Languages/<name>.lng in the program folder.
QString LanguageFilePath(const QString &name);

// The name of the interface language; "English" until the main window sets the
// stored choice or the user picks another one.
QString CurrentLanguage();
void SetCurrentLanguage(const QString &name);

// The language file that translations and captions are read from, held in LangIni()
// from when it is first asked for, so lookups never go back to the disk: asking for
// another path (the language was changed) holds that file in its place. Main thread only.
LanguageFile &HeldLanguageFile(const QString &path);

// Reads the held language file again at its next lookup, so that changes made to it
// on disk show from then on. Texts already shown keep their words until they are
// loaded or applied again.
void ReloadLanguage();

// The main window's language reader Lang_ini: INI files only, at exactly the path it
// is pointed at, shared sections, nothing scrambled. Every language lookup points it
// at the language file and back, so whoever else points it at another file finds it
// there again. Main thread only.
TLumatel_IniCtrl &LangIni();
