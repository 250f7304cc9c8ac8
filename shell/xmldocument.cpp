/*
 * Reads XML bytes into a tree of XmlNode and writes such a tree back, keeping comments and markup
 * in their order. Parser goes through the bytes by recursive descent; its readers share one
 * position, start with it on the first byte of their piece and leave it just past that piece when
 * they succeed. Names, values and text stay raw bytes: entities are not decoded on reading, and
 * writing adds none but the double quote in quoted(). XmlDocument joins the two directions, and
 * XmlNode's methods look up and change elements in between.
 */
#include "shell/xmldocument.h"

#include <algorithm>
#include <cstring>

namespace {

// Nesting deeper than this is no settings file; refusing it keeps a damaged or
// hostile file from exhausting the stack of the recursive reader.
constexpr int MaxDepth = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes passed over before the root element: blanks, NUL, and the bytes of the
// UTF-8 and UTF-16 byte-order marks.
bool isSkippedBeforeRoot(char c)
{
    // The cast matters where char is signed: byte 239 would arrive as -17 and match no case.
    switch (static_cast<unsigned char>(c)) {
    case 0:
    case 9:
    case 10:
    case 13:
    case 32:
    case 239:
    case 187:
    case 191:
    case 254:
    case 255:
        return true;
    default:
        return false;
    }
}

// Element names are compared without regard to ASCII letter case, both for matching an end tag to
// its start tag and for finding a child.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray trimmedLayout(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    // Stopping at begin makes a text of nothing but blanks come out empty.
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// An attribute value in quotes that leave it whole: double quotes, single ones
// when the value holds a double quote, and an escaped double quote when it holds both.
QByteArray quoted(const QByteArray &value)
{
    if (!value.contains('"'))
        return '"' + value + '"';
    if (!value.contains('\''))
        return '\'' + value + '\'';
    // The parser does not decode the entity. Once read back, the value holds no double quote there
    // any more, so later saves write it unchanged.
    return '"' + QByteArray(value).replace('"', "&quot;") + '"';
}

// A comment or markup as it stands in the file.
QByteArray markupOf(const XmlNode &node)
{
    return node.kind == XmlNode::Kind::Comment ? "<!--" + node.text + "-->" : node.text;
}

// Reads one byte array in a single parseDocument() call. It keeps a reference to the array, which
// must outlive it. A reader that fails records the reason and returns false, and its callers
// return false at once, so error() gives the first failure.
class Parser
{
public:
    explicit Parser(const QByteArray &bytes)
        : m_bytes(bytes) { }

    // Runs in two stages: a loop up to and including the root element, then a loop over what
    // follows it. After false, the output arguments may be partly filled and are not to be used.
    bool parseDocument(std::optional<XmlDocument::Declaration> &declaration, std::vector<XmlNode> &beforeRoot,
                       XmlNode &root, std::vector<XmlNode> &afterRoot)
    {
        bool rootFound = false;
        while (!rootFound) {
            while (m_pos < size() && isSkippedBeforeRoot(m_bytes[m_pos]))
                ++m_pos;
            if (m_pos >= size())
                return fail(QStringLiteral("the file has no root element"), m_pos);
            // The blank after "<?xml" tells the declaration from "<?xml-stylesheet", which begins
            // with the same five bytes.
            if (startsWith("<?xml") && m_pos + 5 < size() && isSpace(m_bytes[m_pos + 5])) {
                // Blanks and byte-order marks may stand ahead of the declaration, since they leave
                // no node; a comment, a style sheet or an earlier declaration makes it fail.
                if (declaration || !beforeRoot.empty())
                    return fail(QStringLiteral("the XML declaration must come first"), m_pos);
                if (!parseDeclaration(declaration))
                    return false;
            } else if (startsWith("<?xml-stylesheet")) {
                XmlNode node;
                if (!readMarkup("?>", node))
                    return false;
                beforeRoot.push_back(std::move(node));
            } else if (startsWith("<!--")) {
                XmlNode node;
                if (!readComment(node))
                    return false;
                beforeRoot.push_back(std::move(node));
            } else if (startsWith("<!DOCTYPE")) {
                XmlNode node;
                if (!readDocumentType(node))
                    return false;
                beforeRoot.push_back(std::move(node));
            } else if (startsWith("<") && m_pos + 1 < size() && !isSpace(m_bytes[m_pos + 1])
                       && m_bytes[m_pos + 1] != '/' && m_bytes[m_pos + 1] != '!' && m_bytes[m_pos + 1] != '?') {
                if (!parseElement(root, 0))
                    return false;
                rootFound = true;
            } else {
                // Processing instructions other than the style sheet end up here too, because the
                // branch for the root refuses a '?' after '<'. After the root, the second loop
                // accepts them.
                return fail(QStringLiteral("unexpected text before the root element"), m_pos);
            }
        }
        for (;;) {
            // NUL bytes are skipped here as well, so a file padded with zeros at its end is still
            // read.
            while (m_pos < size() && (isSpace(m_bytes[m_pos]) || m_bytes[m_pos] == 0))
                ++m_pos;
            if (m_pos >= size())
                return true;
            XmlNode node;
            if (startsWith("<!--")) {
                if (!readComment(node))
                    return false;
            } else if (startsWith("<?")) {
                if (!readMarkup("?>", node))
                    return false;
            } else {
                return fail(QStringLiteral("unexpected text after the end of the root element"), m_pos);
            }
            afterRoot.push_back(std::move(node));
        }
    }

    XmlParseError error() const { return m_error; }

private:
    qsizetype size() const { return m_bytes.size(); }

    bool startsWith(const char *text) const
    {
        // The length is tested first, so the comparison cannot run past the end of the bytes. The
        // position does not move.
        const qsizetype length = qstrlen(text);
        return m_pos + length <= size() && std::equal(text, text + length, m_bytes.constData() + m_pos);
    }

    void skipSpaces()
    {
        while (m_pos < size() && isSpace(m_bytes[m_pos]))
            ++m_pos;
    }

    // Returns false in every case, so a reader can record the reason and give up in one statement.
    bool fail(const QString &message, qsizetype at)
    {
        at = std::min(at, size());
        const qsizetype lineStart = m_bytes.lastIndexOf('\n', at - 1) + 1;
        m_error.message = message;
        // Counts the line breaks before the position: right after the first one, the line is 2.
        m_error.line = int(m_bytes.left(at).count('\n')) + 1;
        m_error.column = int(at - lineStart) + 1;
        return false;
    }

    // Reads from the current position up to and including terminator; returns the whole markup.
    bool readMarkup(const char *terminator, XmlNode &node)
    {
        const qsizetype start = m_pos;
        const qsizetype end = m_bytes.indexOf(terminator, m_pos + 1);
        // Nine bytes are just enough to show "<![CDATA[" whole in the message.
        if (end < 0)
            return fail(QStringLiteral("\"%1\" is not closed").arg(QString::fromLatin1(m_bytes.mid(start, 9))), start);
        m_pos = end + qstrlen(terminator);
        node.kind = XmlNode::Kind::Markup;
        node.text = m_bytes.mid(start, m_pos - start);
        return true;
    }

    bool readComment(XmlNode &node)
    {
        const qsizetype start = m_pos;
        // The search starts behind the four bytes of "<!--", so the dashes of "<!-->" cannot serve
        // as the end as well. For "<!--ab-->" at position 0, end is 6, the text is the two bytes
        // "ab", and the position moves to 9.
        const qsizetype end = m_bytes.indexOf("-->", m_pos + 4);
        if (end < 0)
            return fail(QStringLiteral("a comment is not closed"), start);
        node.kind = XmlNode::Kind::Comment;
        node.text = m_bytes.mid(start + 4, end - start - 4);
        m_pos = end + 3;
        return true;
    }

    // <!DOCTYPE name [ internal subset ]>: the subset may hold '>' of its own.
    bool readDocumentType(XmlNode &node)
    {
        const qsizetype start = m_pos;
        int brackets = 0;
        char quote = 0;
        // Starts behind the nine bytes of "<!DOCTYPE". In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the
        // first '>' comes while brackets is 1 and is passed over; the ']' brings it back to 0, and
        // the last '>' ends the declaration.
        for (qsizetype i = m_pos + 9; i < size(); ++i) {
            const char c = m_bytes[i];
            // Inside quotes, brackets and '>' are plain text and must not be counted.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                m_pos = i + 1;
                node.kind = XmlNode::Kind::Markup;
                node.text = m_bytes.mid(start, m_pos - start);
                return true;
            }
        }
        return fail(QStringLiteral("the document type declaration is not closed"), start);
    }

    bool readName(QByteArray &name, const char *stopAlso)
    {
        const qsizetype start = m_pos;
        while (m_pos < size()) {
            const char c = m_bytes[m_pos];
            // strchr also finds the NUL that ends stopAlso, so a NUL byte in the file ends a name
            // even when stopAlso is empty. Beyond these stops, the characters of a name are not
            // checked.
            if (isSpace(c) || c == '>' || c == '/' || c == '<' || std::strchr(stopAlso, c))
                break;
            ++m_pos;
        }
        name = m_bytes.mid(start, m_pos - start);
        return !name.isEmpty();
    }

    bool readAttribute(XmlNode::Attribute &attribute)
    {
        const qsizetype start = m_pos;
        if (!readName(attribute.name, "=?"))
            return fail(QStringLiteral("an attribute name was expected"), start);
        skipSpaces();
        if (m_pos >= size() || m_bytes[m_pos] != '=')
            return fail(QStringLiteral("\"=\" was expected after the attribute %1")
                            .arg(QString::fromLocal8Bit(attribute.name)),
                        m_pos);
        ++m_pos;
        skipSpaces();
        if (m_pos >= size() || (m_bytes[m_pos] != '"' && m_bytes[m_pos] != '\''))
            return fail(QStringLiteral("the value of the attribute %1 must be in quotes")
                            .arg(QString::fromLocal8Bit(attribute.name)),
                        m_pos);
        attribute.quote = m_bytes[m_pos];
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside, as may '<', '>' and line breaks.
        const qsizetype end = m_bytes.indexOf(attribute.quote, m_pos + 1);
        if (end < 0)
            return fail(QStringLiteral("the value of the attribute %1 is not closed")
                            .arg(QString::fromLocal8Bit(attribute.name)),
                        m_pos);
        attribute.value = m_bytes.mid(m_pos + 1, end - m_pos - 1);
        m_pos = end + 1;
        return true;
    }

    bool parseDeclaration(std::optional<XmlDocument::Declaration> &declaration)
    {
        const qsizetype start = m_pos;
        m_pos += 5;
        XmlDocument::Declaration read;
        for (;;) {
            skipSpaces();
            if (m_pos >= size())
                return fail(QStringLiteral("the XML declaration is not closed"), start);
            if (startsWith("?>")) {
                m_pos += 2;
                break;
            }
            XmlNode::Attribute attribute;
            if (!readAttribute(attribute))
                return false;
            // Other attributes are read and dropped, and a repeated one replaces the earlier. The
            // encoding is only recorded: the bytes are not converted by it.
            if (attribute.name == "version")
                read.version = attribute.value;
            else if (attribute.name == "encoding")
                read.encoding = attribute.value;
            else if (attribute.name == "standalone")
                read.standalone = attribute.value;
        }
        // Assigned only once the closing "?>" has been read, so a broken declaration leaves the
        // argument as it was.
        declaration = read;
        return true;
    }

    // Expects the position on '<' and a fresh node. Reads the start tag with its attributes, then
    // the children up to the matching end tag, calling itself for child elements, and at last
    // settles how the text is stored.
    bool parseElement(XmlNode &node, int depth)
    {
        const qsizetype start = m_pos;
        // The root has depth 0, so 257 nested levels are accepted and the next one is refused.
        if (depth > MaxDepth)
            return fail(QStringLiteral("the elements are nested too deeply"), start);
        ++m_pos; // '<'
        node.kind = XmlNode::Kind::Element;
        if (!readName(node.name, ""))
            return fail(QStringLiteral("an element name was expected"), m_pos);
        for (;;) {
            skipSpaces();
            if (m_pos >= size())
                return fail(QStringLiteral("the start tag <%1> is not closed").arg(QString::fromLocal8Bit(node.name)),
                            start);
            // An element closed in its start tag has neither text nor children, so the work after
            // the loop is not needed.
            if (startsWith("/>")) {
                m_pos += 2;
                return true;
            }
            if (m_bytes[m_pos] == '>') {
                ++m_pos;
                break;
            }
            XmlNode::Attribute attribute;
            if (!readAttribute(attribute))
                return false;
            // Attributes keep the order of the file, and a repeated name is kept twice. No blank
            // is required between two of them.
            node.attributes.append(attribute);
        }

        for (;;) {
            if (m_pos >= size())
                return fail(QStringLiteral("the element <%1> has no end tag").arg(QString::fromLocal8Bit(node.name)),
                            start);
            if (startsWith("</")) {
                const qsizetype endStart = m_pos;
                m_pos += 2;
                QByteArray endName;
                // The result can be ignored: an empty name, as in "</>", cannot match the start
                // tag, whose name is not empty, and fails at the comparison below.
                readName(endName, "");
                skipSpaces();
                if (m_pos >= size() || m_bytes[m_pos] != '>')
                    return fail(QStringLiteral("the end tag </%1> is not closed").arg(QString::fromLocal8Bit(endName)),
                                endStart);
                if (!sameName(endName, node.name))
                    return fail(QStringLiteral("the end tag </%1> does not match the start tag <%2>")
                                    .arg(QString::fromLocal8Bit(endName), QString::fromLocal8Bit(node.name)),
                                endStart);
                ++m_pos;
                break;
            }
            XmlNode child;
            if (startsWith("<!--")) {
                if (!readComment(child))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                // The section is kept as markup, brackets included. value() therefore leaves its
                // content out, while the writer gives it back unchanged.
                if (!readMarkup("]]>", child))
                    return false;
            } else if (startsWith("<?")) {
                if (!readMarkup("?>", child))
                    return false;
            } else if (startsWith("<!")) {
                // Must come after the tests for comments and CDATA sections, which also begin with
                // "<!".
                return fail(QStringLiteral("unexpected markup inside the element <%1>")
                                .arg(QString::fromLocal8Bit(node.name)),
                            m_pos);
            } else if (m_bytes[m_pos] == '<') {
                if (!parseElement(child, depth + 1))
                    return false;
            } else {
                // Text runs to the next '<': a bare '&', '>' or quote is kept as it stands.
                qsizetype end = m_bytes.indexOf('<', m_pos);
                if (end < 0)
                    end = size();
                child.kind = XmlNode::Kind::Text;
                child.text = m_bytes.mid(m_pos, end - m_pos);
                m_pos = end;
            }
            node.children.push_back(std::move(child));
        }

        // With nothing but text, the text moves into node.text, its blanks included, and children
        // is emptied. An element without children goes the same way, since all_of holds for an
        // empty range. Where comments or markup stand beside text but no elements do, the pieces
        // stay in children untouched.
        const bool onlyText = std::all_of(node.children.cbegin(), node.children.cend(),
                                          [](const XmlNode &c) { return c.kind == XmlNode::Kind::Text; });
        if (onlyText) {
            for (const XmlNode &c : node.children)
                node.text += c.text;
            node.children.clear();
        } else if (node.hasChildElements()) {
            // Beside child elements, the blanks around a text are layout: the writer
            // puts each child on a line of its own, so keeping them would make the
            // text grow at every save.
            for (XmlNode &c : node.children) {
                if (c.kind == XmlNode::Kind::Text)
                    c.text = trimmedLayout(c.text);
            }
            std::erase_if(node.children,
                          [](const XmlNode &c) { return c.kind == XmlNode::Kind::Text && c.text.isEmpty(); });
        }
        return true;
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    XmlParseError m_error;
};

// Appends one node and, through recursion, what it holds, indented by two blanks per level, with
// CRLF at the line ends it adds.
void writeNode(QByteArray &out, const XmlNode &node, int depth)
{
    const QByteArray indent(2 * depth, ' ');
    switch (node.kind) {
    case XmlNode::Kind::Comment:
        // Only the first line gets the indent. Further lines inside a comment go out as they were
        // read, so they do not shift with each save.
        out += indent + "<!--" + node.text + "-->\r\n";
        return;
    case XmlNode::Kind::Text:
    case XmlNode::Kind::Markup:
        out += indent + node.text + "\r\n";
        return;
    case XmlNode::Kind::Element:
        break;
    }
    QByteArray startTag = '<' + node.name;
    for (const XmlNode::Attribute &attribute : node.attributes)
        startTag += ' ' + attribute.name + '=' + quoted(attribute.value);
    // The tests go from the loosest layout to the tightest: child elements get lines of their own,
    // while a value must stay on the line of its tags, because a blank added there would become
    // part of it.
    if (node.hasChildElements()) {
        out += indent + startTag + ">\r\n";
        for (const XmlNode &child : node.children) {
            if (child.kind != XmlNode::Kind::Text) {
                writeNode(out, child, depth + 1);
                continue;
            }
            // The blanks around a text beside elements are layout, which the indent gives.
            const QByteArray text = trimmedLayout(child.text);
            if (!text.isEmpty())
                out += QByteArray(2 * (depth + 1), ' ') + text + "\r\n";
        }
        // The end tag repeats the name of the start tag, so tags that were read with different
        // letter case come out alike.
        out += indent + "</" + node.name + ">\r\n";
    } else if (!node.children.empty()) {
        // A value beside comments or markup: all on one line, so the text stays exactly as it is.
        out += indent + startTag + '>';
        for (const XmlNode &piece : node.children)
            out += markupOf(piece);
        out += "</" + node.name + ">\r\n";
    } else if (!node.text.isEmpty()) {
        // The text goes out as it is. A '<' that belongs to a value must already be an entity in
        // it, or the next reading takes it for markup.
        out += indent + startTag + '>' + node.text + "</" + node.name + ">\r\n";
    } else {
        // An element read as a start tag directly followed by its end tag is written in this short
        // form too.
        out += indent + startTag + "/>\r\n";
    }
}

} // namespace

XmlNode XmlNode::element(const QByteArray &name)
{
    XmlNode node;
    node.kind = Kind::Element;
    node.name = name;
    return node;
}

// Looks at direct children only; comments, markup and text do not count.
bool XmlNode::hasChildElements() const
{
    return std::any_of(children.cbegin(), children.cend(), [](const XmlNode &c) { return c.kind == Kind::Element; });
}

// A plain value lies in text; one beside comments or markup is joined from its text pieces, so
// "x", a comment and "y" give "xy". An element that holds elements has no value and gives an empty
// one.
QByteArray XmlNode::value() const
{
    if (children.empty())
        return text;
    if (hasChildElements())
        return {};
    QByteArray joined;
    for (const XmlNode &piece : children) {
        if (piece.kind == Kind::Text)
            joined += piece.text;
    }
    return joined;
}

void XmlNode::setValue(const QByteArray &stored)
{
    if (hasChildElements()) {
        // Elements inside a value would hide it from value(): the value written
        // takes the whole element.
        children.clear();
    }
    if (children.empty()) {
        text = stored;
        return;
    }
    // The new text takes the place of the first text piece; comments and markup stay.
    auto first = std::find_if(children.begin(), children.end(), [](const XmlNode &c) { return c.kind == Kind::Text; });
    // The position is taken before the old pieces go and still fits afterwards, because no text
    // stands before the first one. With "x", a comment and "y", at is 0, and the new text lands
    // before the comment. Without a text piece, at is the end.
    const qsizetype at = first == children.end() ? qsizetype(children.size()) : first - children.begin();
    std::erase_if(children, [](const XmlNode &c) { return c.kind == Kind::Text; });
    // An empty value leaves just the comments and markup, without an empty text piece.
    if (stored.isEmpty())
        return;
    XmlNode piece;
    piece.kind = Kind::Text;
    piece.text = stored;
    children.insert(children.begin() + std::min(at, qsizetype(children.size())), std::move(piece));
}

// Gives the first match among the direct children; later ones of the same name are not reached.
// The pointer leads into children and is good only until that vector changes.
XmlNode *XmlNode::childElement(const QByteArray &childName)
{
    for (XmlNode &child : children) {
        if (child.kind == Kind::Element && sameName(child.name, childName))
            return &child;
    }
    return nullptr;
}

const XmlNode *XmlNode::childElement(const QByteArray &childName) const
{
    // Casting const away is harmless here, as the other overload only reads.
    return const_cast<XmlNode *>(this)->childElement(childName);
}

XmlNode &XmlNode::ensureChildElement(const QByteArray &childName)
{
    if (XmlNode *found = childElement(childName))
        return *found;
    // Adding a child may move the others in memory, so references and pointers to children taken
    // earlier must not be used after this.
    children.push_back(element(childName));
    return children.back();
}

XmlDocument::XmlDocument(const QByteArray &rootName)
    : m_root(XmlNode::element(rootName)) { }

// Returns nothing on success and the error on failure, the reverse of a bool result.
std::optional<XmlParseError> XmlDocument::parse(const QByteArray &bytes)
{
    std::optional<Declaration> declaration;
    std::vector<XmlNode> beforeRoot;
    XmlNode root;
    std::vector<XmlNode> afterRoot;
    Parser parser(bytes);
    if (!parser.parseDocument(declaration, beforeRoot, root, afterRoot))
        return parser.error();
    // The members are replaced only after the whole file has been read, so a failed parse leaves
    // the previous document as it was.
    m_declaration = std::move(declaration);
    m_beforeRoot = std::move(beforeRoot);
    m_root = std::move(root);
    m_afterRoot = std::move(afterRoot);
    return std::nullopt;
}

// Writes a declaration even when the file read had none, then with the values a new Declaration
// starts with. Byte-order marks and blank lines around the root were not stored and do not come
// back.
QByteArray XmlDocument::serialize() const
{
    const Declaration declaration = m_declaration.value_or(Declaration());
    QByteArray out = "<?xml version=" + quoted(declaration.version) + " encoding=" + quoted(declaration.encoding);
    if (declaration.standalone)
        out += " standalone=" + quoted(*declaration.standalone);
    out += "?>\r\n";
    for (const XmlNode &node : m_beforeRoot)
        writeNode(out, node, 0);
    writeNode(out, m_root, 0);
    for (const XmlNode &node : m_afterRoot)
        writeNode(out, node, 0);
    return out;
}
