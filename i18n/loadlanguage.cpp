#include "i18n/loadlanguage.h"

#include "i18n/captionaccess.h"
#include "i18n/language.h"
#include "i18n/tlumatel_inictrl.h"
#include "shell/log.h"

#include <QObject>
#include <exception>

namespace {
void replaceCaptions(QObject *window, const QString &section, const CaptionAccess &access)
{
    TLumatel_IniCtrl &ini = LangIni();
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
    TLumatel_IniCtrl &ini = LangIni();
    const QString previous = ini.IniFile();
    ini.SetIniFile(LanguageFilePath(name));
    try {
        if (window)
            replaceCaptions(window, section, access);
    } catch (const std::exception &) {
        // A file that cannot be read stops the loading; what was replaced so far stays.
    }
    ini.SetIniFile(previous);
    WriteLog(QStringLiteral("Inf - Done."));
}
