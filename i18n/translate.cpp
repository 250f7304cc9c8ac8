#include "i18n/translate.h"

#include "i18n/language.h"
#include "i18n/tlumatel_inictrl.h"
#include "shell/log.h"

#include <exception>

QString Translate(const QString &english)
{
    TLumatel_IniCtrl &ini = LangIni();
    const QString previous = ini.IniFile();
    ini.SetIniFile(LanguageFilePath(CurrentLanguage()));
    QString translated;
    try {
        translated = ini.ReadValue(QStringLiteral("Messages"), english, english);
    } catch (const std::exception &) {
        WriteLog(QStringLiteral("Err - Translate failed."));
        translated = english;
    }
    ini.SetIniFile(previous);
    return translated;
}
