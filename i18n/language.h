#pragma once

#include <QString>

class TLumatel_IniCtrl;

// The file of the language named name: Languages/<name>.lng in the program folder.
QString LanguageFilePath(const QString &name);

// The name of the interface language; "English" until the main window sets the
// stored choice or the user picks another one.
QString CurrentLanguage();
void SetCurrentLanguage(const QString &name);

// The reader through which every language lookup goes: INI files only, at exactly
// the path it is pointed at, shared sections, nothing scrambled. A lookup points it
// at a language file and back again before it returns. Main thread only.
TLumatel_IniCtrl &LangIni();
