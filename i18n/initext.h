#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// An INI file that exists but cannot be read (no permission, a folder in its place).
// A missing file is not an error: every lookup then gives its default.
class IniReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The parsed contents of one INI file, read the way the classic private-profile
// reader reads it: section and key names match without regard to letter case, the
// first equals sign of a line ends its key, spaces around keys and values are
// dropped, a value in a matching pair of quotes loses them, and a value holds at
// most MaxValueLength characters. When a section or a key occurs twice, the first
// one counts. Lines starting with ';' are comments.
//
// Encoding: the file is UTF-8 (a leading byte-order mark is dropped) when all of it
// is valid UTF-8; otherwise it is 8-bit text of the system's code page. Qt takes the
// system code page on Unix to be UTF-8 always, which cannot read such bytes, so there
// Windows-1252 (Western European, the code page language files written on Windows
// use) stands in for it.
class IniText
{
public:
    static constexpr int MaxValueLength = 2047;

    static IniText parse(const QByteArray &bytes);

    // Reads and parses path. Nothing when no file is there; IniReadError when a file
    // is there but cannot be read.
    static std::optional<IniText> load(const QString &path);

    // The decoded value, cut to MaxValueLength characters; nothing when the section
    // or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // The value's bytes as stored, quotes removed, cut to MaxValueLength bytes. For
    // values that are not text, such as scrambled ones.
    std::optional<QByteArray> rawValue(const QString &section, const QString &key) const;

    // Section names in file order, repeats included.
    QStringList sections() const;
    // Keys of every section of that name (any letter case), in file order, repeats included.
    QStringList keys(const QString &section) const;

    bool isUtf8() const { return m_utf8; }

    // UTF-8 when bytes are valid UTF-8, otherwise the 8-bit code page described above.
    static QString decodeText(const QByteArray &bytes);

private:
    struct Entry
    {
        QString key;
        QByteArray value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Entry *find(const QString &section, const QString &key) const;
    QString decode(const QByteArray &bytes) const;

    QList<Section> m_sections;
    bool m_utf8 = true;
};
