/*
 * Turns the bytes of an INI file into an ordered list of sections and answers lookups from it.
 * Parsing settles the encoding once for the whole file, then decodes names at once but keeps
 * values as bytes, so that value() can decode them on demand and rawValue() can return them
 * undecoded. Lookups scan the lists in file order, which is what makes the first of several
 * duplicates count.
 */
#include "i18n/initext.h"

#include "shell/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
QByteArray trimmed(const QByteArray &bytes)
{
    // Drops all bytes up to 32 at both ends, control characters included, which also removes the
    // carriage return left by splitting CRLF lines at the newline. Without the quint8 cast, bytes
    // from 128 up could compare as negative and be trimmed too.
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && quint8(bytes.at(begin)) <= 32)
        ++begin;
    while (end > begin && quint8(bytes.at(end - 1)) <= 32)
        --end;
    return bytes.mid(begin, end - begin);
}

QByteArray unquoted(const QByteArray &value)
{
    // The size check keeps a lone quote character from matching itself as both ends. Only one pair
    // is removed, so ""a"" becomes "a".
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless, so a sequence cut off at the end of the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString decodeEightBit(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    QStringDecoder decoder(QStringDecoder::System);
#else
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
#endif
    return decoder.decode(bytes);
}

QString cutToMaxLength(QString text)
{
    if (text.size() <= IniText::MaxValueLength)
        return text;
    qsizetype length = IniText::MaxValueLength;
    // Never leave half of a surrogate pair behind.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}
}

IniText IniText::parse(const QByteArray &input)
{
    IniText ini;
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    ini.m_utf8 = isValidUtf8(bytes);

    qsizetype current = -1;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QByteArray line = trimmed(rawLine);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Without a closing bracket the rest of the line is the name. For "[Main] x", close is
            // 5 and the four bytes from index 1 give "Main".
            const QByteArray name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
            ini.m_sections.append(Section{ini.decode(trimmed(name)), {}});
            current = ini.m_sections.size() - 1;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Entries before the first section header belong nowhere and are dropped, as are lines
        // without an equals sign.
        if (current < 0 || equals < 0)
            continue;
        const QByteArray key = trimmed(line.left(equals));
        if (key.isEmpty())
            continue;
        // Only the first equals sign splits, so "a = b=c" stores key "a" with value "b=c".
        // Trimming comes before unquoting, so spaces inside the quotes survive.
        ini.m_sections[current].entries.append(
            Entry{ini.decode(key), unquoted(trimmed(line.mid(equals + 1)))});
    }
    return ini;
}

std::optional<IniText> IniText::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString reason;
    const std::optional<QByteArray> bytes = RegularFile::read(path, &reason);
    if (!bytes)
        throw IniReadError(QStringLiteral("Cannot read %1: %2").arg(path, reason).toStdString());
    return parse(*bytes);
}

const IniText::Entry *IniText::find(const QString &section, const QString &key) const
{
    for (const Section &candidate : m_sections) {
        if (candidate.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &entry : candidate.entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return &entry;
        }
        // The first section of that name decides alone: a key found only in a later repeat is not
        // found here, although keys() lists it.
        return nullptr;
    }
    return nullptr;
}

std::optional<QString> IniText::value(const QString &section, const QString &key) const
{
    const Entry *entry = find(section, key);
    if (!entry)
        return std::nullopt;
    return cutToMaxLength(decode(entry->value));
}

std::optional<QByteArray> IniText::rawValue(const QString &section, const QString &key) const
{
    const Entry *entry = find(section, key);
    if (!entry)
        return std::nullopt;
    // Counts bytes, not characters, so the cut may fall inside a multi-byte character.
    return entry->value.left(MaxValueLength);
}

QStringList IniText::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

QStringList IniText::keys(const QString &section) const
{
    QStringList names;
    for (const Section &candidate : m_sections) {
        if (candidate.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &entry : candidate.entries)
            names << entry.key;
    }
    return names;
}

QString IniText::decodeText(const QByteArray &bytes)
{
    // Judges these bytes alone, whereas decode() follows the verdict on the whole file.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeEightBit(bytes);
}

QString IniText::decode(const QByteArray &bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : decodeEightBit(bytes);
}
