/*
 * Looks up texts in one language file through a reader shared with others, and has the reader hold
 * that file for as long as the object lives. Translations are remembered by their English text, so
 * a repeated phrase does not go back to the reader.
 */
#include "i18n/languagefile.h"

#include "i18n/tlumatel_inictrl.h"
#include "shell/log.h"

#include <QScopeGuard>
#include <exception>

LanguageFile::LanguageFile(TLumatel_IniCtrl &reader, const QString &path)
    : m_reader(reader)
    , m_path(path)
{
    m_reader.HoldFile(m_path);
}

LanguageFile::~LanguageFile()
{
    m_reader.ReleaseFile(m_path);
}

QString LanguageFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const QString previous = m_reader.IniFile();
    // Put back on every way out, a read error included, so the reader's other users
    // find it where they left it.
    const auto pointBack = qScopeGuard([&] { m_reader.SetIniFile(previous); });
    m_reader.SetIniFile(m_path);
    return m_reader.ReadValue(section, key, fallback);
}

QString LanguageFile::translation(const QString &english)
{
    const auto known = m_translations.constFind(english);
    if (known != m_translations.cend())
        return *known;
    QString translated;
    try {
        translated = value(QStringLiteral("Messages"), english, english);
    } catch (const std::exception &) {
        WriteLog(QStringLiteral("Err - Translate failed."));
        translated = english;
    }
    // The English text kept after a read error is remembered too, so a failing phrase is logged
    // once and not tried again by this object.
    m_translations.insert(english, translated);
    return translated;
}
