#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One node of the settings tree. Everything is kept as the raw bytes of the file,
// so that content this program does not understand is written back untouched.
struct XmlNode
{
    enum class Kind {
        Element,
        Comment, // text between <!-- and -->
        Text,    // text beside child elements, or a piece of a value split by a comment
        Markup,  // any other markup kept verbatim: <![CDATA[...]]>, <?...?>, <!DOCTYPE ...>
    };

    struct Attribute
    {
        QByteArray name;
        QByteArray value; // as written in the file, without its quotes
        char quote = '"';
    };

    Kind kind = Kind::Element;
    QByteArray name;             // elements only
    QList<Attribute> attributes; // elements only
    QByteArray text;             // an element's value, or the whole text of other kinds
    // Child elements, comments and markup. An element without child elements that
    // holds comments or markup beside its text keeps that text here too, in pieces,
    // so the comment stays where it was.
    std::vector<XmlNode> children;

    static XmlNode element(const QByteArray &name);

    bool hasChildElements() const;
    // The element's text as stored: its text pieces joined; empty for an element
    // with child elements.
    QByteArray value() const;
    // Replaces the element's text and keeps its comments and markup; child
    // elements, which a value cannot have, go.
    void setValue(const QByteArray &stored);

    // The first child element called name, letter case ignored; nullptr when there is none.
    XmlNode *childElement(const QByteArray &name);
    const XmlNode *childElement(const QByteArray &name) const;
    // The same, appending a new empty element after the existing children when it is missing.
    XmlNode &ensureChildElement(const QByteArray &name);
};

struct XmlParseError
{
    QString message; // what went wrong, in English
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
};

// A small XML reader and writer for the settings file. It reads what earlier
// installations wrote (bare '&' and quotes inside values, end tags in another
// letter case, a byte-order mark) and writes one fixed layout: CR LF line ends,
// two spaces of indent per level, a childless element on one line and an empty
// one as <name/>.
class XmlDocument
{
public:
    struct Declaration
    {
        QByteArray version = "1.0";
        QByteArray encoding = "iso-8859-1";
        std::optional<QByteArray> standalone;
    };

    // A document holding only the empty root element rootName.
    explicit XmlDocument(const QByteArray &rootName);

    // Replaces the document with the parsed bytes. On failure the document is left as it was.
    std::optional<XmlParseError> parse(const QByteArray &bytes);
    QByteArray serialize() const;

    XmlNode &root() { return m_root; }
    const XmlNode &root() const { return m_root; }
    // The declaration read from the file; nothing when the file had none.
    const std::optional<Declaration> &declaration() const { return m_declaration; }

private:
    std::optional<Declaration> m_declaration;
    std::vector<XmlNode> m_beforeRoot; // comments, document type, style sheet
    XmlNode m_root;
    std::vector<XmlNode> m_afterRoot; // comments and instructions after the root
};
