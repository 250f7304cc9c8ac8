#include "i18n/language.h"

#include "i18n/tlumatel_inictrl.h"
#include "shell/programfolder.h"

#include <QDir>

namespace {
QString &currentLanguage()
{
    static QString name = QStringLiteral("English");
    return name;
}
}

QString LanguageFilePath(const QString &name)
{
    return ProgramFolder() + QStringLiteral("Languages") + QDir::separator() + name + QStringLiteral(".lng");
}

QString CurrentLanguage()
{
    return currentLanguage();
}

void SetCurrentLanguage(const QString &name)
{
    currentLanguage() = name;
}

TLumatel_IniCtrl &LangIni()
{
    static TLumatel_IniCtrl *reader = [] {
        // Never deleted: it must outlive every window that may still translate while closing.
        auto *ini = new TLumatel_IniCtrl;
        ini->SetIniFile(QStringLiteral(".INI"));
        ini->SetIniPrefix(ppFixed);
        ini->SetTarget(itIniFile);
        return ini;
    }();
    return *reader;
}
