#include "i18n/loadlanguage.h"

#include "i18n/captionaccess.h"
#include "i18n/language.h"
#include "i18n/languagefile.h"
#include "shell/log.h"

#include <QObject>
#include <exception>

namespace {
void replaceCaptions(QObject *window, const QString &section, const QString &path, const CaptionAccess &access)
{
    for (QObject *component : access.ownedComponents(window)) {
        const std::optional<QString> current = access.caption(component);
        if (!current || current->isEmpty() || *current == QLatin1String("-"))
            continue;
        // Asked of the holder each time, so no reference outlives a change of the held file.
        const QString caption = HeldLanguageFile(path).value(section, component->objectName(), QString());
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
