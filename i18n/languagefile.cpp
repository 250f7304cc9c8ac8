/*
 * Reads a language file once, in the constructor, and answers from that copy. A read error is
 * stored rather than thrown there: value() throws it at every call, while translation() catches it
 * and falls back to English.
 */
#include "i18n/languagefile.h"

#include "shell/log.h"

#include <exception>

LanguageFile::LanguageFile(const QString &path)
    : m_path(path)
{
    try {
        m_text = IniText::load(path);
    } catch (const IniReadError &error) {
        m_readError = error;
    }
}

QString LanguageFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    if (m_readError)
        throw *m_readError;
    if (!m_text)
        return fallback;
    return m_text->value(section, key).value_or(fallback);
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
    // The English fallback is stored as well, so a failing text is logged once, not at each
    // lookup.
    m_translations.insert(english, translated);
    return translated;
}
