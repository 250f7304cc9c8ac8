/*
 * Swaps the translator for Qt's own texts to match a language name. The name is resolved to a
 * locale first, and the previous translator is gone before the new one is tried, so a false result
 * leaves none installed by this code.
 */
#include "i18n/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

QLocale LocaleOfLanguageName(const QString &name)
{
    // Language files are named after the language in English, as Qt names them.
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        // Not every number need be a language in use; only the name comparison decides, so
        // "german" yields QLocale::German.
        const auto candidate = QLocale::Language(language);
        if (QLocale::languageToString(candidate).compare(name, Qt::CaseInsensitive) == 0)
            return QLocale(candidate);
    }
    return QLocale::c();
}

bool UseQtTranslationsFor(const QString &name)
{
    // Never deleted while installed: the application keeps a pointer to it.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        // Removal must precede the reset, or the application would keep a dangling pointer.
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QLocale locale = LocaleOfLanguageName(name);
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = std::move(translator);
    return true;
}
