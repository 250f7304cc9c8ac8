#include "i18n/translate.h"

#include "i18n/language.h"
#include "i18n/tlumatel_inictrl.h"
#include "shell/log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <exception>

namespace {
QString lookUp(const QString &english)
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

// Translations are asked for on every progress line and for every row at each
// tick, so answers are kept until the language or its file changes.
struct TranslationCache
{
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QHash<QString, QString> texts;
};
}

QString Translate(const QString &english)
{
    static TranslationCache cache;
    const QString path = LanguageFilePath(CurrentLanguage());
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.exists() ? file.size() : -1;
    if (path != cache.path || modified != cache.modified || size != cache.size) {
        cache = TranslationCache{path, modified, size, {}};
    }
    const auto known = cache.texts.constFind(english);
    if (known != cache.texts.cend())
        return *known;
    const QString translated = lookUp(english);
    cache.texts.insert(english, translated);
    return translated;
}
