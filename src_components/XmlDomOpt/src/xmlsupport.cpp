// Helpers of the XML document class; see xmlsupport.h.
#include "xmlsupport.h"

#include <QStringList>

#include <exception>

namespace xmlsupport {

namespace {

// Gives CXmlDomOpt its checks and conversions over pugixml: whether names and text are legal, DOM
// numbers and names for nodes, text content, attribute lists as text, XPath selection and output
// as bytes. The functions keep no state between calls and work on the nodes handed to them. An
// attribute list is meant to go through parseAttributeList, then isValidAttributeList, then
// setAttributes, since the last one checks nothing itself. Both selections run through runQuery,
// which turns pugixml's exceptions into a false result.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// pugixml delivers its output in pieces, so each write() appends to what is there.
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void *data, size_t size) override
    {
        bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

} // namespace

QString withoutBlanks(QString text)
{
    return text.remove(u' ');
}

bool isXmlName(const QString &name)
{
    if (name.isEmpty() || !isNameStart(name.front()))
        return false;
    for (QChar c : name) {
        if (!isNameChar(c))
            return false;
    }
    // The name tests let through everything from 0x80 up; this last check refuses unpaired
    // surrogates and U+FFFE or U+FFFF among them.
    return isXmlText(name);
}

// XML 1.0 characters only: anything else makes a file that no parser reloads.
bool isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high half must be followed by a low one, and both are passed in one step; a low half
        // met by itself is therefore unpaired.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Returns the nodeType numbers of the W3C DOM. Attributes are asked first because pugixml does not
// count them as nodes; the XML declaration counts as a processing instruction, and an empty node
// gives 0.
int domNodeType(const XmlNode &node)
{
    if (node.isAttribute())
        return 2;
    switch (node.node().type()) {
    case pugi::node_element: return 1;
    case pugi::node_pcdata: return 3;
    case pugi::node_cdata: return 4;
    case pugi::node_pi:
    case pugi::node_declaration: return 7;
    case pugi::node_comment: return 8;
    case pugi::node_document: return 9;
    case pugi::node_doctype: return 10;
    default: return 0;
    }
}

QString domNodeName(const XmlNode &node)
{
    if (node.isAttribute())
        return fromUtf8(node.attribute().name());
    switch (node.node().type()) {
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    case pugi::node_document: return QStringLiteral("#document");
    default: return fromUtf8(node.node().name());
    }
}

// Rebuilds the inside of the declaration from its attributes, for example version='1.0'
// encoding='UTF-8'.
static QString declarationData(pugi::xml_node declaration)
{
    QStringList parts;
    for (pugi::xml_attribute a : declaration.attributes())
        parts << fromUtf8(a.name()) + QStringLiteral("='") + fromUtf8(a.value()) + u'\'';
    return parts.join(u' ');
}

// The text of all text and CDATA nodes below, in document order; walked
// without recursion so that a deep file cannot exhaust the stack.
static QString descendantText(pugi::xml_node top)
{
    // Bytes are gathered first and decoded once at the end.
    QByteArray text;
    pugi::xml_node cur = top.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata)
            text.append(cur.value());
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, but not beyond top, whose own
        // siblings are outside the search. In <a><b>x</b>y</a> the walk goes from x up to b,
        // across to y, then up to a and ends with "xy".
        while (cur && cur != top && !cur.next_sibling())
            cur = cur.parent();
        cur = (cur && cur != top) ? cur.next_sibling() : pugi::xml_node();
    }
    return QString::fromUtf8(text);
}

QString textContent(const XmlNode &node)
{
    if (node.isAttribute())
        return fromUtf8(node.attribute().value());
    const pugi::xml_node n = node.node();
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_document: return descendantText(n);
    case pugi::node_declaration: return declarationData(n);
    default: return fromUtf8(n.value());
    }
}

std::optional<AttributeList> parseAttributeList(const QString &text)
{
    qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    AttributeList pairs;
    // Starting at -1 lets the first name begin at index 0. For "a=1|b=2" the first pass takes "a"
    // and "1" and sets bar to 3; the second takes the name from index 4, "b", and the rest, "2".
    qsizetype bar = -1;
    while (eq != -1) {
        const QString name = text.mid(bar + 1, eq - bar - 1);
        bar = text.indexOf(u'|', eq);
        const QString value = bar < 0 ? text.mid(eq + 1) : text.mid(eq + 1, bar - eq - 1);
        pairs.append({name, value});
        eq = text.indexOf(u'=', eq + 1);
    }
    return pairs;
}

// An empty name fails isXmlName, so "=x" is refused; an empty list passes.
bool isValidAttributeList(const AttributeList &pairs)
{
    for (const auto &[name, value] : pairs) {
        if (!isXmlName(name) || !isXmlText(value))
            return false;
    }
    return true;
}

QString buildAttributeList(pugi::xml_node element)
{
    QString text;
    for (pugi::xml_attribute a : element.attributes())
        text += fromUtf8(a.name()) + u'=' + fromUtf8(a.value()) + u'|';
    // A bar follows each pair, so "a=1|b=2|" becomes "a=1|b=2"; an element without attributes
    // gives an empty text.
    while (text.endsWith(u'|'))
        text.chop(1);
    return text;
}

void setAttributes(pugi::xml_node element, const AttributeList &pairs)
{
    for (const auto &[name, value] : pairs) {
        const QByteArray n = utf8(name);
        // An attribute already there is given the new value instead of being added twice; for a
        // name repeated in the list the last value stays.
        pugi::xml_attribute a = element.attribute(n.constData());
        if (!a)
            a = element.append_attribute(n.constData());
        a.set_value(utf8(value).constData());
    }
}

bool canHoldElement(pugi::xml_node parent)
{
    if (parent.type() == pugi::node_element)
        return true;
    if (parent.type() != pugi::node_document)
        return false;
    // Comments and processing instructions beside the root do not count, so a document holding
    // just those still takes an element.
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element)
            return false; // one document element only
    }
    return true;
}

bool isInside(pugi::xml_node node, pugi::xml_node top)
{
    // Starts at the node itself, so a node is inside itself; an empty node is inside nothing.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n == top)
            return true;
    }
    return false;
}

// Runs a compiled node-set query; compile and evaluation errors end as false.
template <typename Run>
static bool runQuery(const QString &expression, Run &&run)
{
    try {
        const pugi::xpath_query query(utf8(expression).constData());
        // count(//a) compiles but yields a number; the type is tested here because evaluating it
        // as a node set would be an error.
        if (!query || query.return_type() != pugi::xpath_type_node_set)
            return false;
        run(query);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool selectFirst(const pugi::xpath_node &context, const QString &expression, pugi::xpath_node &found)
{
    // Cleared first, so that a failed query leaves no earlier result behind. True with an empty
    // found means that the expression was fine but matched nothing.
    found = pugi::xpath_node();
    return runQuery(expression, [&](const pugi::xpath_query &query) { found = query.evaluate_node(context); });
}

bool selectAll(const pugi::xpath_node &context, const QString &expression, pugi::xpath_node_set &found)
{
    found = pugi::xpath_node_set();
    return runQuery(expression, [&](const pugi::xpath_query &query) {
        found = query.evaluate_node_set(context);
        // pugixml does not promise an order for the set; sorting puts it in document order.
        found.sort();
    });
}

QByteArray serialize(const pugi::xml_document &document)
{
    ByteWriter writer;
    // The flag stops pugixml from adding a declaration of its own; a declaration node in the tree
    // is still written.
    document.save(writer, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

} // namespace xmlsupport
