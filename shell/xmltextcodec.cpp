#include "shell/xmltextcodec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cctype>

namespace {

// The escape that text holds at position, if any, with its length and its character.
struct Escape
{
    // Counts the whole escape in UTF-16 units, from '&' to ';'.
    qsizetype length = 0;
    char32_t character = 0;
};

std::optional<Escape> escapeAt(QStringView text, qsizetype position)
{
    static const std::array<std::pair<QLatin1StringView, char32_t>, 3> named{{{QLatin1StringView("&lt;"), U'<'}, {QLatin1StringView("&gt;"), U'>'}, {QLatin1StringView("&amp;"), U'&'}}};
    const QStringView rest = text.mid(position);
    for (const auto &[name, character] : named) {
        if (rest.startsWith(name))
            return Escape{name.size(), character};
    }
    // &#NNN; or &#xHHH; naming a character XML allows.
    if (!rest.startsWith(QLatin1StringView("&#")))
        return std::nullopt;
    const bool hex = rest.size() > 2 && (rest[2] == QLatin1Char('x'));
    const qsizetype digitsStart = hex ? 3 : 2;
    const qsizetype end = rest.indexOf(QLatin1Char(';'), digitsStart);
    if (end <= digitsStart || end - digitsStart > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = rest.mid(digitsStart, end - digitsStart).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    for (QChar c : rest.mid(digitsStart, end - digitsStart)) {
        if (!(hex ? isxdigit(c.unicode()) : c.isDigit()) || c.unicode() > 127)
            return std::nullopt;
    }
    return Escape{end + 1, char32_t(value)};
}

void appendCodePoint(QString &text, char32_t codePoint)
{
    // Characters above 0xFFFF need two units in a QString: 0x1F600 becomes 0xD83D and 0xDE00.
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(char16_t(codePoint));
    }
}

bool isUtf8Name(const QByteArray &name)
{
    const QByteArray lower = name.trimmed().toLower();
    return lower == "utf-8" || lower == "utf8";
}

bool isLatin1Name(const QByteArray &name)
{
    const QByteArray lower = name.trimmed().toLower();
    return lower == "iso-8859-1" || lower == "iso8859-1" || lower == "iso_8859-1" || lower == "latin1"
           || lower == "latin-1" || lower == "l1";
}

// Converters of other names are used only where they leave the markup of the file
// (plain ASCII) as it is; a wider encoding could not have been read as bytes anyway.
bool keepsAscii(const QByteArray &name)
{
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return false;
    const QString sample = QStringLiteral(
        "<?xml version=\"1.0\"?><Configuration/> &#; "
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QByteArray bytes = encoder.encode(sample);
    if (encoder.hasError() || bytes != sample.toLatin1())
        return false;
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes) == sample && !decoder.hasError();
}

} // namespace

XmlTextCodec::XmlTextCodec(const QByteArray &encodingName)
    : m_name(encodingName)
{
    if (isUtf8Name(encodingName))
        m_kind = Kind::Utf8;
    else if (!isLatin1Name(encodingName) && keepsAscii(encodingName))
        m_kind = Kind::Named;
}

QString XmlTextCodec::decode(const QByteArray &stored) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return unescape(QString::fromUtf8(stored));
    case Kind::Named: {
        QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
        return unescape(decoder.decode(stored));
    }
    case Kind::Latin1:
        break;
    }
    return unescape(QString::fromLatin1(stored));
}

bool XmlTextCodec::canHold(char32_t codePoint) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return true;
    case Kind::Latin1:
        return codePoint <= 0xFF;
    case Kind::Named:
        break;
    }
    // Held when it comes back the same from the bytes it is written as.
    QString text;
    appendCodePoint(text, codePoint);
    QStringEncoder encoder(m_name.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || bytes.isEmpty())
        return false;
    QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    // The comparison also catches a converter that writes a substitute such as '?' without
    // reporting an error.
    return !decoder.hasError() && back == text;
}

// Call it only for characters canHold() accepts; toLatin1, for one, cannot represent anything
// above 0xFF.
QByteArray XmlTextCodec::encodeCodePoint(char32_t codePoint) const
{
    QString text;
    appendCodePoint(text, codePoint);
    switch (m_kind) {
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Latin1:
        return text.toLatin1();
    case Kind::Named:
        break;
    }
    QStringEncoder encoder(m_name.constData(), QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QByteArray XmlTextCodec::encode(const QString &text) const
{
    const QString escaped = escape(text);
    if (m_kind == Kind::Utf8)
        return escaped.toUtf8();
    QByteArray stored;
    stored.reserve(escaped.size());
    for (const char32_t codePoint : escaped.toUcs4()) {
        if (codePoint < 0x80)
            stored += char(codePoint);
        else if (canHold(codePoint))
            stored += encodeCodePoint(codePoint);
        else
            stored += characterReference(codePoint);
    }
    // Some named encodings give ASCII bytes a meaning of their own (HZ's "~{",
    // ISO-2022's escape sequences, UTF-7's '+'), or read characters differently
    // side by side than one at a time. Such text is stored in the plain ASCII that
    // the encoding was checked to keep: letters, digits and blanks as they are,
    // everything else as references.
    if (m_kind == Kind::Named && decode(stored) != text)
        return asPlainAscii(text);
    return stored;
}

QByteArray XmlTextCodec::characterReference(char32_t codePoint)
{
    return "&#" + QByteArray::number(uint(codePoint)) + ';';
}

QByteArray XmlTextCodec::asPlainAscii(const QString &text)
{
    QByteArray stored;
    for (const char32_t codePoint : text.toUcs4()) {
        const bool plain = codePoint == U' ' || (codePoint >= U'0' && codePoint <= U'9')
                           || (codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'A' && codePoint <= U'Z');
        stored += plain ? QByteArray(1, char(codePoint)) : characterReference(codePoint);
    }
    return stored;
}

QString XmlTextCodec::escape(const QString &text)
{
    QString stored;
    stored.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An '&' is escaped only where it would otherwise be read as an escape: "A & B" stays as
        // it is, but a literal "&lt;" becomes "&amp;lt;".
        if (c == QLatin1Char('<'))
            stored += QLatin1StringView("&lt;");
        else if (c == QLatin1Char('>'))
            stored += QLatin1StringView("&gt;");
        else if (c == QLatin1Char('&') && escapeAt(text, i))
            stored += QLatin1StringView("&amp;");
        else
            stored += c;
    }
    return stored;
}

QString XmlTextCodec::unescape(const QString &stored)
{
    if (!stored.contains(QLatin1Char('&')))
        return stored;
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('&')) {
            if (const std::optional<Escape> escape = escapeAt(stored, i)) {
                appendCodePoint(text, escape->character);
                // The loop adds the last step itself: for "&lt;" at 0, i becomes 3 and the next
                // round starts at 4. The result is not scanned again, so "&amp;lt;" gives "&lt;"
                // and not '<'.
                i += escape->length - 1;
                continue;
            }
        }
        text += stored[i];
    }
    return text;
}
