#include "i18n/language.h"

#include "i18n/languagefile.h"
#include "i18n/tlumatel_inictrl.h"
#include "shell/programfolder.h"

#include <QDir>

namespace {
QString &currentLanguage()
{
    static QString name = QStringLiteral("English");
    return name;
}

std::optional<LanguageFile> &heldFile()
{
    // Never deleted, like the reader below: windows may still translate while closing.
    static auto *held = new std::optional<LanguageFile>;
    return *held;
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

LanguageFile &HeldLanguageFile(const QString &path)
{
    std::optional<LanguageFile> &held = heldFile();
    if (!held || held->path() != path)
        held.emplace(LangIni(), path);
    return *held;
}

void ReloadLanguage()
{
    heldFile().reset();
}

TLumatel_IniCtrl &LangIni()
{
    static TLumatel_IniCtrl *reader = [] {
        // Never deleted: it must outlive every window that may still read while closing.
        auto *ini = new TLumatel_IniCtrl;
        ini->SetIniFile(QStringLiteral(".INI"));
        ini->SetIniPrefix(ppFixed);
        ini->SetTarget(itIniFile);
        return ini;
    }();
    return *reader;
}
