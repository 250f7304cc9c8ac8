#pragma once

#include "i18n/initext.h"

#include <QHash>
#include <QString>
#include <optional>

// One language file as it was read: every lookup answers from what was read then,
// however the file changes on disk afterwards. It is read the way the language
// reader reads it (an INI file at exactly this path, shared sections, nothing
// scrambled), so a missing file answers every lookup with its fallback.
class LanguageFile
{
public:
    explicit LanguageFile(const QString &path);

    QString path() const { return m_path; }

    // The entry key of section; fallback when the file, the section or the entry is
    // missing. Throws IniReadError when a file was there but could not be read.
    QString value(const QString &section, const QString &key, const QString &fallback) const;

    // The entry of english in "Messages" (english itself when there is none), kept
    // after its first lookup. When the file could not be read, english, and the first
    // lookup of each text writes "Err - Translate failed." to the log.
    QString translation(const QString &english);

private:
    QString m_path;
    std::optional<IniText> m_text;
    std::optional<IniReadError> m_readError;
    // Translations are asked for on every progress line and for every row at each
    // tick, so each text is looked up in the file once.
    QHash<QString, QString> m_translations;
};
