#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Turns element text of the settings file into text and back, in the encoding that
// the file's declaration names (ISO-8859-1 when it names none).
//
// Stored form: '<' and '>' are written as &lt; and &gt;, '&' as &amp; only where it
// would otherwise be read back as an escape; every other '&' stays bare, as earlier
// files have it. A character that the encoding cannot hold is written as a numeric
// character reference (&#26085;), which any XML reader understands.
//
// Encodings: UTF-8 and ISO-8859-1 always; any other name that Qt can convert and
// that keeps ASCII as it is; an unknown name is read as ISO-8859-1, which keeps
// every byte, so a value that is not changed is written back exactly.
class XmlTextCodec
{
public:
    explicit XmlTextCodec(const QByteArray &encodingName = "iso-8859-1");

    QString decode(const QByteArray &stored) const;
    QByteArray encode(const QString &text) const;

    // The escapes alone, on text that is already decoded.
    static QString escape(const QString &text);
    static QString unescape(const QString &stored);

private:
    enum class Kind {
        Latin1,
        Utf8,
        Named
    };

    bool canHold(char32_t codePoint) const;
    QByteArray encodeCodePoint(char32_t codePoint) const;
    static QByteArray characterReference(char32_t codePoint);
    static QByteArray asPlainAscii(const QString &text);

    Kind m_kind = Kind::Latin1;
    QByteArray m_name;
};
