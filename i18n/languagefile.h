#pragma once

#include <QHash>
#include <QString>

class TLumatel_IniCtrl;

// The language file in use, held in the language reader (one that reads at exactly
// the path it is pointed at) while this object lives: read at its first lookup, it answers every later one from what was read then,
// however the file changes on disk. Each lookup points the reader at the file and
// back at what it was pointed at before, so its other users never notice. A missing
// file answers every lookup with its fallback. At most one LanguageFile of a path
// may live at a time, since the first to go releases the file in the reader.
class LanguageFile
{
public:
    LanguageFile(TLumatel_IniCtrl &reader, const QString &path);
    ~LanguageFile();
    LanguageFile(const LanguageFile &) = delete;
    LanguageFile &operator=(const LanguageFile &) = delete;

    QString path() const { return m_path; }

    // The entry key of section; fallback when the file, the section or the entry is
    // missing. Throws IniReadError when a file was there but could not be read.
    QString value(const QString &section, const QString &key, const QString &fallback) const;

    // The entry of english in "Messages" (english itself when there is none), kept
    // after its first lookup. When the file could not be read, english, and the first
    // lookup of each text writes "Err - Translate failed." to the log.
    QString translation(const QString &english);

private:
    TLumatel_IniCtrl &m_reader;
    QString m_path;
    // Translations are asked for on every progress line and for every row at each
    // tick, so each text is looked up in the file once.
    QHash<QString, QString> m_translations;
};
