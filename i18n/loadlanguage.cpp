#include "i18n/loadlanguage.h"

#include "i18n/captionaccess.h"
#include "i18n/language.h"
#include "i18n/languagefile.h"
#include "i18n/tlumatel_inictrl.h"
#include "shell/log.h"

#include <QObject>
#include <QScopeGuard>
#include <exception>

namespace {
void replaceCaptions(QObject *window, const QString &section, const QString &path, const CaptionAccess &access)
{
    // Held from here on, so the window's lookups never go back to the disk.
    HeldLanguageFile(path);
    // The reader points at the file for the whole window rather than per lookup. A
    // translation asked for while a caption changes points it elsewhere and back,
    // and should it hold another file in this one's place, the remaining lookups
    // still read this file, from the disk.
    TLumatel_IniCtrl &ini = LangIni();
    const QString previous = ini.IniFile();
    const auto pointBack = qScopeGuard([&] { ini.SetIniFile(previous); });
    ini.SetIniFile(path);
    for (QObject *component : access.ownedComponents(window)) {
        const std::optional<QString> current = access.caption(component);
        if (!current || current->isEmpty() || *current == QLatin1String("-"))
            continue;
        const QString caption = ini.ReadValue(section, component->objectName(), QString());
        if (!caption.isEmpty())
            access.setCaption(component, caption);
    }
}
}

void LoadLanguage(QObject *window, const QString &section, const QString &name, const CaptionAccess &access)
{
    WriteLog(QStringLiteral("Inf - Loading language: ") + name);
    try {
        if (window)
            replaceCaptions(window, section, LanguageFilePath(name), access);
    } catch (const std::exception &) {
        // A file that cannot be read stops the loading; what was replaced so far stays.
    }
    WriteLog(QStringLiteral("Inf - Done."));
}
