// CXmlDomOpt on pugixml. The instance keeps its own references into the
// document (root, current node, kept list) clear of removed nodes, and loads
// into a fresh document when callers still hold handles into the old one.
#include "xmldomopt.h"

#include "messagebox.h"
#include "trace.h"
#include "xmlsupport.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <atomic>
#include <exception>
#include <new>

using namespace xmlsupport;

namespace {

// Implements the document wrapper in two families of calls: path operations search from the
// document node, and node operations start from a handle the caller passes in. Path lookups go
// through findPath in most cases, and node operations through enterNode, which also sets the
// current node. Handles share ownership of their document, while the instance remembers the root,
// the current node and the kept list of the last count. Before nodes or attributes are freed, the
// forget helpers drop the remembered references into them. These two counters are shared by all
// instances.
std::atomic<int> liveInstances{0};
// Set whenever a document object is made and cleared by the destructor of the last instance.
std::atomic<bool> domReady{false};

// A value of blanks only is the only child of its element: kept, so that
// what SetValue wrote reads back exactly. Indentation between elements goes.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_ws_pcdata_single;

void showNoParserBox()
{
    ShowMessageBox(QStringLiteral("无法创建DOMDocument对象，请检查是否安装了MS XML Parser 运行库!"),
                   QStringLiteral("Q8"), QMessageBox::Ok, QMessageBox::Warning);
}

// Turns " Position / X " into //Position/X, which matches at any depth. A blank path gives an
// empty string rather than a bare //, so callers can tell it apart.
QString pathExpression(const QString &path)
{
    const QString p = withoutBlanks(path);
    return p.isEmpty() ? QString() : QStringLiteral("//") + p;
}

// The attribute test comes first because an attribute handle also carries its owning element in
// node().
bool isElement(const XmlNode &node)
{
    return !node.isAttribute() && node.node().type() == pugi::node_element;
}

// Gives an empty node when nothing but comments is left in that direction.
pugi::xml_node skipCommentsTowards(pugi::xml_node node, bool forward)
{
    while (node && node.type() == pugi::node_comment)
        node = forward ? node.next_sibling() : node.previous_sibling();
    return node;
}

// Counts from 0. The walk stops at the end of the list, so an index that is too large gives an
// empty attribute, as a negative one does.
pugi::xml_attribute attributeAt(pugi::xml_node element, int index)
{
    if (index < 0)
        return {};
    pugi::xml_attribute a = element.first_attribute();
    for (int i = 0; a && i < index; ++i)
        a = a.next_attribute();
    return a;
}

} // namespace

// ---- life cycle ----

CXmlDomOpt::CXmlDomOpt()
{
    // Counted before the document is made, so the decrement in the destructor matches even if that
    // fails.
    ++liveInstances;
    if (createDocumentObject())
        return;
    Trace("\n无法创建DOMDocument对象，程序尝试装载MS XML Parser 运行库!");
    if (createDocumentObject())
        Trace("\n创建DOMDocument对象成功");
    else
        showNoParserBox();
}

CXmlDomOpt::~CXmlDomOpt()
{
    // Only the last instance resets the shared flag. The others just lower the count, and their
    // documents go with their own shared pointers.
    if (--liveInstances < 1 && domReady) {
        Close();
        liveInstances = 0;
        domReady = false;
    }
}

bool CXmlDomOpt::IsInitialComSuccess()
{
    return domReady;
}

// Gives up this instance's share of the document. Handles still held by callers keep the old
// document alive and readable.
void CXmlDomOpt::Close()
{
    m_kept.clear();
    m_current = {};
    m_root = {};
    m_document.reset();
}

bool CXmlDomOpt::createDocumentObject()
{
    try {
        m_document = std::make_shared<pugi::xml_document>();
    } catch (const std::bad_alloc &) {
        m_document.reset();
        return false;
    }
    domReady = true;
    return true;
}

// Makes a new empty document if the instance was closed; showMessage decides whether a failure
// also raises a box.
bool CXmlDomOpt::ensureDocument(bool showMessage)
{
    if (m_document || createDocumentObject())
        return true;
    if (showMessage)
        showNoParserBox();
    return false;
}

// ---- whole document ----

bool CXmlDomOpt::CreateDocument(const QString &path, const QString &encoding)
{
    // Remembered before any check, so a later SaveFile without a path uses it even if the rest of
    // this call fails.
    m_path = path;
    if (!ensureDocument(false))
        return false;
    QString data = QStringLiteral("version='1.0'");
    if (!encoding.isEmpty()) {
        // The encoding goes between single quotes in the declaration, and the name check keeps
        // quotes and blanks out of it.
        if (!isXmlName(encoding))
            return false;
        data += QStringLiteral(" encoding='") + encoding + u'\'';
    }
    // Stored as a processing instruction so that the text is written as built, for example
    // version='1.0' encoding='UTF-8'. It is appended at the end, so this call belongs before
    // CreateRoot.
    pugi::xml_node declaration = m_document->append_child(pugi::node_pi);
    return declaration && declaration.set_name("xml") && declaration.set_value(utf8(data).constData());
}

// Callers run freshDocument first, because load_buffer frees the old nodes. The reason is filled
// in on failure only.
bool CXmlDomOpt::parseInto(const QByteArray &bytes, pugi::xml_encoding encoding, QString &reason)
{
    const pugi::xml_parse_result result =
        m_document->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseOptions, encoding);
    if (!result) {
        m_document->reset(); // the parser keeps what it read before the error
        reason = fromUtf8(result.description());
        return false;
    }
    takeDocumentElement();
    return true;
}

// Loading replaces the content; handles that callers still hold keep the old
// document alive instead of pointing into freed nodes.
bool CXmlDomOpt::freshDocument()
{
    // The instance's own handles count as owners too, so they are dropped before use_count is
    // read. After that, a count above 1 means a caller still holds a handle and the document must
    // be left to it; otherwise the same object is used again.
    m_kept.clear();
    m_current = {};
    m_root = {};
    if (m_document.use_count() > 1)
        m_document.reset();
    return ensureDocument(false);
}

void CXmlDomOpt::takeDocumentElement()
{
    // A document without an element leaves both the root and the current node empty.
    m_root = wrap(m_document->document_element());
    m_current = m_root;
}

bool CXmlDomOpt::LoadFile(const QString &path)
{
    // The path is kept even if loading fails, and SaveFile without an argument will use it.
    m_path = path;
    if (!freshDocument())
        return false;
    QFile file(path);
    QString reason;
    bool loaded = false;
    if (file.open(QIODevice::ReadOnly)) {
        // The parser works out the encoding from the bytes themselves.
        loaded = parseInto(file.readAll(), pugi::encoding_auto, reason);
    } else {
        // The document object may have been reused, so its old content is removed here; otherwise
        // it would still answer paths after a failed load.
        m_document->reset();
        reason = file.errorString();
    }
    if (!loaded)
        TraceText(QStringLiteral("Failed to load DOM from ") + path + u'\n' + reason);
    return loaded;
}

bool CXmlDomOpt::LoadXml(const QString &text)
{
    if (!freshDocument())
        return false;
    QString reason;
    // The text was just converted to UTF-8, so the encoding is stated rather than detected. The
    // remembered path is left as it was.
    if (parseInto(utf8(text), pugi::encoding_utf8, reason))
        return true;
    TraceText(reason);
    return false;
}

bool CXmlDomOpt::SaveFile(const QString &path)
{
    if (!m_document)
        return false;
    // An empty argument means the path of the last CreateDocument or LoadFile. If that is empty
    // too, writeFile fails and the message below is traced.
    if (writeFile(path.isEmpty() ? m_path : path))
        return true;
    Trace("\n文件保存发生异常，检查在创建文件时编码格式是否指定正确！");
    return false;
}

// Written beside the target and renamed over it, so a failed save leaves the
// old file whole. Permissions are set before any content is written.
bool CXmlDomOpt::writeFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    // Where no new file can be made in the folder, QSaveFile then writes to the target directly,
    // without the rename step.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions set by the caller win. Without them a new file is limited to its owner, and a
    // file that was already there gets no change here.
    if (m_savePermissions.toInt() != 0)
        file.setPermissions(m_savePermissions);
    else if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = serialize(*m_document);
    // A short count or -1 means that not everything was written; cancelling keeps commit from
    // putting a partial file in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The target is replaced at this point, so its result decides whether the save succeeded.
    return file.commit();
}

bool CXmlDomOpt::SaveTo(QIODevice *target)
{
    if (!m_document)
        return false;
    // A missing device, one not open for writing and a short write all end in the same message.
    if (target && target->isWritable()) {
        const QByteArray bytes = serialize(*m_document);
        if (target->write(bytes) == bytes.size())
            return true;
    }
    Trace("\n保存xml数据发生异常！");
    return false;
}

bool CXmlDomOpt::SaveTo(CXmlDomOpt *target)
{
    if (!m_document)
        return false;
    if (!target || target == this) {
        Trace("\n保存xml数据发生异常！");
        return false;
    }
    // The copy is finished before the target gives up its old document, and the target then gets
    // its own root and current node from the copy.
    auto copy = std::make_shared<pugi::xml_document>();
    copy->reset(*m_document);
    target->Close();
    target->m_document = std::move(copy);
    target->takeDocumentElement();
    return true;
}

// Empty permissions bring back the default rule in writeFile.
void CXmlDomOpt::SetSavePermissions(QFileDevice::Permissions permissions)
{
    m_savePermissions = permissions;
}

QString CXmlDomOpt::GetRootName() const
{
    return m_root.isNull() ? QString() : fromUtf8(m_root.node().name());
}

bool CXmlDomOpt::CreateRoot(const QString &name)
{
    if (!ensureDocument(true))
        return false;
    const QString n = withoutBlanks(name);
    // The document is asked as well as the remembered root, so a second root element is not added
    // when only the remembered one is empty.
    if (n.isEmpty() || !m_root.isNull() || m_document->document_element() || !isXmlName(n))
        return false;
    const pugi::xml_node root = m_document->append_child(utf8(n).constData());
    if (!root)
        return false;
    m_root = wrap(root);
    m_current = m_root;
    return true;
}

XmlNode CXmlDomOpt::GetRoot()
{
    if (!m_document)
        return {};
    // Looks the root up again if it was forgotten. The call also makes the root current, so it
    // changes where AddCurrentChild adds.
    if (m_root.isNull())
        m_root = wrap(m_document->document_element());
    m_current = m_root;
    return m_root;
}

XmlNode CXmlDomOpt::GetOrCreateRoot(const QString &name)
{
    if (!m_document)
        return {};
    // A remembered root is returned without moving the current node; the two ways below do move
    // it. The name counts only when a root has to be created.
    if (!m_root.isNull())
        return m_root;
    if (m_document->document_element())
        return GetRoot();
    if (!CreateRoot(name))
        return {};
    return m_root;
}

// The remembered root goes with it: a handle to a removed node is dead.
bool CXmlDomOpt::RemoveRoot()
{
    try {
        // RemoveNode leaves the parent, here the document node, as current, so the current node is
        // emptied afterwards. The remembered root is cleared on the way, in forgetSubtree.
        const bool removed = RemoveNode(GetRoot());
        m_current = {};
        return removed;
    } catch (const std::exception &) {
        Trace("\n从根节点删除节点有错误！");
        m_current = {};
        return false;
    }
}

// ---- path operations ----

XmlNode CXmlDomOpt::wrap(const pugi::xpath_node &node) const
{
    return XmlNode(m_document, node);
}

// The result of selectFirst is not looked at: a bad expression and a path without a match both
// come back as an empty handle.
XmlNode CXmlDomOpt::findPath(const QString &path) const
{
    if (!m_document)
        return {};
    pugi::xpath_node found;
    selectFirst(pugi::xpath_node(*m_document), pathExpression(path), found);
    return wrap(found);
}

bool CXmlDomOpt::GetValue(QString &out, const QString &path)
{
    // Checked before out is touched: a blank path keeps the caller's value, while a path that
    // finds nothing empties it.
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    out = node.isNull() ? QString() : textContent(node);
    return !node.isNull();
}

bool CXmlDomOpt::SetValue(const QString &value, const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    return !node.isNull() && replaceText(node, value);
}

bool CXmlDomOpt::NodeExists(const QString &path)
{
    return !withoutBlanks(path).isEmpty() && !findPath(path).isNull();
}

// The checks run from left to right, so nothing is appended unless both the name and the parent
// are accepted.
bool CXmlDomOpt::appendElement(pugi::xml_node parent, const QString &name)
{
    return isXmlName(name) && canHoldElement(parent) && parent.append_child(utf8(name).constData());
}

bool CXmlDomOpt::AddRootChild(const QString &name)
{
    if (!ensureDocument(true))
        return false;
    const QString n = withoutBlanks(name);
    if (n.isEmpty())
        return false;
    // Uses the element already in the document if there is one, and otherwise creates a root named
    // Root.
    if (m_root.isNull()) {
        if (const pugi::xml_node element = m_document->document_element())
            m_root = wrap(element);
        else if (!CreateRoot(QStringLiteral("Root")))
            return false;
    }
    return appendElement(m_root.node(), n);
}

bool CXmlDomOpt::AddElement(const QString &parentPath, const QString &name)
{
    if (!ensureDocument(true))
        return false;
    const QString expression = pathExpression(parentPath);
    const QString n = withoutBlanks(name);
    // The search needs a root as its context, but an expression that begins with // still starts
    // at the top of the document, so the root itself can be the parent.
    if (expression.isEmpty() || n.isEmpty() || m_root.isNull())
        return false;
    pugi::xpath_node parent;
    if (!selectFirst(m_root.xpathNode(), expression, parent) || !parent || parent.attribute())
        return false;
    return appendElement(parent.node(), n);
}

bool CXmlDomOpt::AddCurrentChild(const QString &name)
{
    if (!ensureDocument(true))
        return false;
    const QString n = withoutBlanks(name);
    // Reading through a handle of another document makes that node current here, so ownership is
    // checked again before adding. The new child does not become current.
    if (n.isEmpty() || m_current.isNull() || m_current.isAttribute() || !owns(m_current))
        return false;
    return appendElement(m_current.node(), n);
}

bool CXmlDomOpt::RemovePath(const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    if (node.isNull())
        return false;
    // Worked out before the removal, which empties the current node and frees what it points to. A
    // current node deeper inside the removed one counts as well.
    const bool wasCurrent = !m_current.isNull()
        && (m_current == node || (!node.isAttribute() && isInside(m_current.node(), node.node())));
    if (!removeFromDocument(node))
        return false;
    // If the root itself was removed, the remembered root is empty by now, and so the current node
    // ends up empty too.
    if (wasCurrent)
        m_current = m_root;
    return true;
}

bool CXmlDomOpt::SetAttributes(const QString &attrs, const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    if (!isElement(node))
        return false;
    const auto pairs = parseAttributeList(attrs);
    // The whole list is checked before the first attribute is set, so one bad name leaves the
    // element unchanged.
    if (!pairs || !isValidAttributeList(*pairs))
        return false;
    setAttributes(node.node(), *pairs);
    return true;
}

bool CXmlDomOpt::GetAttributes(QString &out, const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    // On a miss, or a node that is not an element, out keeps the caller's value; GetNodeAttributes
    // empties it instead.
    if (!isElement(node))
        return false;
    out = buildAttributeList(node.node());
    return true;
}

bool CXmlDomOpt::RemoveAttributes(const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return false;
    const XmlNode node = findPath(path);
    if (!isElement(node))
        return false;
    removeAllAttributes(node.node());
    return true;
}

XmlNode CXmlDomOpt::SelectNode(const QString &path)
{
    if (withoutBlanks(path).isEmpty())
        return {};
    // From here a path without a match leaves no current node, whereas the blank path above kept
    // the old one.
    m_current = {};
    m_current = findPath(path);
    return m_current;
}

int CXmlDomOpt::CountNodes(const QString &path)
{
    const QString expression = pathExpression(path);
    if (expression.isEmpty())
        return 0;
    // A blank path returned earlier and kept the old list; a bad path or one without a match
    // leaves the list empty.
    m_kept.clear();
    pugi::xpath_node_set found;
    if (!m_document || !selectAll(pugi::xpath_node(*m_document), expression, found))
        return 0;
    for (const pugi::xpath_node &node : found)
        m_kept.append(wrap(node));
    return static_cast<int>(m_kept.size());
}

// ---- removal bookkeeping ----

// Text replacement and removal free nodes: the instance's own references into
// them are dropped first so that none of them ever points into freed memory.
void CXmlDomOpt::forgetSubtree(pugi::xml_node top, bool keepTop)
{
    // A handle dies if it lies inside top, or if it is top itself and top is to go. With keepTop,
    // handles to top's own attributes survive, since a text change does not free them.
    const auto dies = [&](const XmlNode &handle) {
        if (handle.isNull())
            return false;
        if (handle.node() == top)
            return !keepTop;
        return isInside(handle.node(), top);
    };
    if (dies(m_root))
        m_root = {};
    if (dies(m_current))
        m_current = {};
    m_kept.removeIf(dies);
}

// The caller must pass an existing attribute, because an empty one would match handles that hold
// none. The root is not looked at, as it is an element.
void CXmlDomOpt::forgetAttribute(pugi::xml_attribute attribute)
{
    const auto dies = [&](const XmlNode &handle) { return handle.attribute() == attribute; };
    if (dies(m_current))
        m_current = {};
    m_kept.removeIf(dies);
}

bool CXmlDomOpt::removeFromDocument(const XmlNode &given)
{
    const XmlNode node = given; // given may be one of the members cleared below
    if (node.isAttribute()) {
        forgetAttribute(node.attribute());
        return node.node().remove_attribute(node.attribute());
    }
    const pugi::xml_node n = node.node();
    pugi::xml_node parent = n.parent();
    // The document node has no parent and cannot be removed this way.
    if (!parent)
        return false;
    forgetSubtree(n, false);
    return parent.remove_child(n);
}

void CXmlDomOpt::removeAllAttributes(pugi::xml_node element)
{
    // Takes the last attribute each time until none is left, so no position has to survive a
    // removal.
    while (const pugi::xml_attribute a = element.last_attribute()) {
        forgetAttribute(a);
        element.remove_attribute(a);
    }
}

bool CXmlDomOpt::replaceText(const XmlNode &node, const QString &text)
{
    // Checked before anything is freed, so refused text leaves the old content in place.
    if (!isXmlText(text))
        return false;
    const QByteArray bytes = utf8(text);
    if (node.isAttribute())
        return node.attribute().set_value(bytes.constData());
    pugi::xml_node n = node.node();
    switch (n.type()) {
    case pugi::node_element:
        // The element stays and its children go, so remembered handles to the children are dropped
        // but not those to the element.
        forgetSubtree(n, true);
        n.remove_children();
        // Empty text leaves the element without a text node and counts as success.
        return text.isEmpty() || n.append_child(pugi::node_pcdata).set_value(bytes.constData());
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return n.set_value(bytes.constData());
    case pugi::node_comment:
        // XML does not allow two hyphens inside a comment or a hyphen right before its end.
        return !text.contains(u"--") && !text.endsWith(u'-') && n.set_value(bytes.constData());
    case pugi::node_pi:
        // This sequence would end the instruction early.
        return !text.contains(u"?>") && n.set_value(bytes.constData());
    default:
        return false;
    }
}

// ---- node operations ----

// Every node operation starts here: comments are skipped, the node becomes
// current where the operation says so, and an empty node, or a change asked
// of another instance's document, is the caller's mistake.
bool CXmlDomOpt::enterNode(const XmlNode &given, XmlNode &node, bool makeCurrent, Access access)
{
    node = SkipComments(given);
    // With no document an empty node is refused without a trace line. A live handle from a closed
    // document passes, so it can still be read.
    if (!m_document && node.isNull())
        return false;
    // Done before the fault check, so while a document is open an empty handle also empties the
    // current node.
    if (makeCurrent)
        m_current = node;
    if (node.isNull() || (access == Access::Write && !owns(node)))
        return nodeFault();
    return true;
}

bool CXmlDomOpt::enterElement(const XmlNode &given, XmlNode &node, Access access)
{
    if (!enterNode(given, node, true, access))
        return false;
    // The node has already become current at this point, even if it turns out not to be an
    // element.
    return isElement(node) || nodeFault();
}

// Returns false so that callers can trace and fail in one expression; in CountChildren that false
// becomes a count of 0.
bool CXmlDomOpt::nodeFault()
{
    Trace("\n传入的节点有错误！");
    return false;
}

bool CXmlDomOpt::owns(const XmlNode &node) const
{
    // Compares the document objects, so a handle from before a reload fails here although its
    // nodes still exist.
    return m_document && node.document() == m_document.get();
}

XmlNode CXmlDomOpt::AddChild(const XmlNode &node, const QString &name)
{
    XmlNode n;
    if (!enterNode(node, n, true, Access::Write))
        return {};
    const QString childName = withoutBlanks(name);
    if (childName.isEmpty())
        return {};
    // After a failure the current node stays the parent that was passed in.
    if (n.isAttribute() || !appendElement(n.node(), childName)) {
        nodeFault();
        return {};
    }
    // The element was appended at the end, so the last child is the new one.
    m_current = n.related(n.node().last_child());
    return m_current;
}

int CXmlDomOpt::HasChildren(const XmlNode &node)
{
    XmlNode n;
    if (!enterNode(node, n, true, Access::Read))
        return 0;
    if (n.isAttribute())
        return *n.attribute().value() ? -1 : 0;
    return n.node().first_child() ? -1 : 0;
}

int CXmlDomOpt::GetChildCount(const XmlNode &node)
{
    // Cleared before the node is checked, so a failed call leaves an empty list and not the
    // previous one.
    m_kept.clear();
    XmlNode n;
    if (!enterNode(node, n, true, Access::Read))
        return 0;
    if (!n.isAttribute()) {
        // Takes text and comments too, unlike CountChildren, which takes what the name expression
        // matches.
        for (const pugi::xml_node child : n.node().children())
            m_kept.append(n.related(child));
    }
    return static_cast<int>(m_kept.size());
}

int CXmlDomOpt::CountChildren(const XmlNode &node, const QString &name)
{
    m_kept.clear();
    XmlNode n;
    if (!enterNode(node, n, true, Access::Read))
        return 0;
    pugi::xpath_node_set found;
    // The name is used without a leading //, so a plain name such as Server matches direct
    // children only.
    if (!selectAll(n.xpathNode(), withoutBlanks(name), found))
        return nodeFault();
    for (const pugi::xpath_node &item : found)
        m_kept.append(n.related(item));
    return static_cast<int>(m_kept.size());
}

XmlNode CXmlDomOpt::FindChild(const XmlNode &node, const QString &name, int index)
{
    QString expression = withoutBlanks(name);
    if (expression.isEmpty())
        return {};
    // Index 2 turns Server into Server[2]. With 0 or less no position is added and the first match
    // is taken.
    if (index > 0)
        expression += QString::asprintf("[%d]", index);
    XmlNode n;
    if (!enterNode(node, n, true, Access::Read))
        return {};
    pugi::xpath_node found;
    if (!selectFirst(n.xpathNode(), expression, found)) {
        // A faulty expression traces a line and empties the current node. A valid one without a
        // match empties it too, through the assignment below, but without a line.
        m_current = {};
        nodeFault();
        return {};
    }
    m_current = n.related(found);
    return m_current;
}

// Positions count from 0 in the list left by the last GetChildCount, CountChildren or CountNodes,
// less whatever has been removed since.
XmlNode CXmlDomOpt::GetListItem(int index) const
{
    if (index < 0 || index >= m_kept.size())
        return {};
    return m_kept.at(index);
}

XmlNode CXmlDomOpt::stepFrom(const XmlNode &given, int direction)
{
    XmlNode n;
    if (!enterNode(given, n, true, Access::Read))
        return {};
    pugi::xml_node next;
    if (!n.isAttribute()) {
        const pugi::xml_node at = n.node();
        switch (direction) {
        case MoveParent: next = at.parent(); break;
        case MoveFirstChild: next = skipCommentsTowards(at.first_child(), true); break;
        case MoveNextSibling: next = skipCommentsTowards(at.next_sibling(), true); break;
        // Going back, comments must be skipped backwards: from b in a, comment, b, a forward skip
        // would land on b again.
        case MovePrevSibling: next = skipCommentsTowards(at.previous_sibling(), false); break;
        default: break;
        }
    }
    // A step with no target, or one from an attribute, leaves the current node empty.
    m_current = n.related(next);
    return m_current;
}

XmlNode CXmlDomOpt::GetFirstChild(const XmlNode &node)
{
    return stepFrom(node, MoveFirstChild);
}

XmlNode CXmlDomOpt::GetParent(const XmlNode &node)
{
    return stepFrom(node, MoveParent);
}

XmlNode CXmlDomOpt::GetNextSibling(const XmlNode &node)
{
    return stepFrom(node, MoveNextSibling);
}

XmlNode CXmlDomOpt::GetPrevSibling(const XmlNode &node)
{
    return stepFrom(node, MovePrevSibling);
}

XmlNode CXmlDomOpt::Move(const XmlNode &node, int direction)
{
    // The range check relies on these two codes being the lowest and the highest of the four. A
    // refused code leaves the current node alone.
    if (direction < MoveParent || direction > MovePrevSibling) {
        Trace("\n节点移动方向有错误！");
        return {};
    }
    return stepFrom(node, direction);
}

// Shared by GetName and GetText, which pass the function that does the reading. The output is
// emptied first, so a refused node gives an empty string.
bool CXmlDomOpt::readNode(const XmlNode &node, QString &out, QString (*read)(const XmlNode &))
{
    out.clear();
    XmlNode n;
    if (!enterNode(node, n, true, Access::Read))
        return false;
    out = read(n);
    return true;
}

bool CXmlDomOpt::GetName(const XmlNode &node, QString &out)
{
    return readNode(node, out, domNodeName);
}

bool CXmlDomOpt::GetText(const XmlNode &node, QString &out)
{
    return readNode(node, out, textContent);
}

int CXmlDomOpt::GetNodeType(const XmlNode &node)
{
    XmlNode n;
    // Asking for the type does not move the current node. A comment is skipped here as well, so
    // the answer is about the node after it.
    if (!enterNode(node, n, false, Access::Read))
        return 0;
    return domNodeType(n);
}

bool CXmlDomOpt::SetText(const XmlNode &node, const QString &text)
{
    const QString t = withoutBlanks(text);
    if (t.isEmpty())
        return ClearText(node);
    XmlNode n;
    if (!enterNode(node, n, true, Access::Write))
        return false;
    // Text that replaceText refuses is traced as a node fault.
    return replaceText(n, t) || nodeFault();
}

bool CXmlDomOpt::SetTextKeepBlanks(const XmlNode &node, const QString &text)
{
    // Only a truly empty string clears the node; three blanks are stored as three blanks, where
    // SetText would clear it.
    if (text.isEmpty())
        return ClearText(node);
    XmlNode n;
    if (!enterNode(node, n, true, Access::Write))
        return false;
    return replaceText(n, text) || nodeFault();
}

bool CXmlDomOpt::ClearText(const XmlNode &node)
{
    XmlNode n;
    if (!enterNode(node, n, true, Access::Write))
        return false;
    return replaceText(n, QString()) || nodeFault();
}

bool CXmlDomOpt::SetNodeAttributes(const XmlNode &node, const QString &attrs)
{
    // Blanks inside values go too, so "k=a b" sets k to ab; SetAttributes by path passes its list
    // on unchanged.
    const QString text = withoutBlanks(attrs);
    XmlNode n;
    if (!enterElement(node, n, Access::Write))
        return false;
    const auto pairs = parseAttributeList(text);
    // A list that cannot be parsed fails without a line, while one with an invalid entry is traced
    // below.
    if (!pairs)
        return false;
    if (!isValidAttributeList(*pairs))
        return nodeFault();
    setAttributes(n.node(), *pairs);
    return true;
}

bool CXmlDomOpt::GetNodeAttributes(const XmlNode &node, QString &out)
{
    out.clear();
    XmlNode n;
    if (!enterElement(node, n, Access::Read))
        return false;
    out = buildAttributeList(n.node());
    return true;
}

int CXmlDomOpt::GetAttributeCount(const XmlNode &node)
{
    XmlNode n;
    if (!enterElement(node, n, Access::Read))
        return 0;
    int count = 0;
    for (pugi::xml_attribute a = n.node().first_attribute(); a; a = a.next_attribute())
        ++count;
    return count;
}

bool CXmlDomOpt::GetAttributeAt(const XmlNode &node, int index, QString &name, QString &value)
{
    name.clear();
    value.clear();
    XmlNode n;
    if (!enterElement(node, n, Access::Read))
        return false;
    const pugi::xml_attribute a = attributeAt(n.node(), index);
    if (!a)
        return false;
    name = fromUtf8(a.name());
    value = fromUtf8(a.value());
    return true;
}

bool CXmlDomOpt::GetAttribute(const XmlNode &node, const QString &name, QString &value)
{
    value.clear();
    XmlNode n;
    if (!enterElement(node, n, Access::Read))
        return false;
    // The name is looked up as given, without removing blanks.
    const pugi::xml_attribute a = n.node().attribute(utf8(name).constData());
    if (!a)
        return false;
    value = fromUtf8(a.value());
    return true;
}

bool CXmlDomOpt::RemoveNode(const XmlNode &node)
{
    XmlNode n;
    if (!enterNode(node, n, false, Access::Write))
        return false;
    // Attributes are refused here and have their own removal calls; the document node is refused
    // because it has no parent.
    if (n.isAttribute() || !n.node().parent())
        return nodeFault();
    // Taken before the removal, while the node still has a parent to ask for.
    const XmlNode parent = n.related(n.node().parent());
    if (!removeFromDocument(n))
        return nodeFault();
    m_current = parent;
    return true;
}

bool CXmlDomOpt::RemoveNodeAttributes(const XmlNode &node)
{
    XmlNode n;
    if (!enterElement(node, n, Access::Write))
        return false;
    removeAllAttributes(n.node());
    return true;
}

bool CXmlDomOpt::RemoveNodeAttribute(const XmlNode &node, const QString &name)
{
    XmlNode n;
    if (!enterElement(node, n, Access::Write))
        return false;
    // An attribute that is not there still counts as success, unlike a position out of range in
    // RemoveAttributeAt.
    if (const pugi::xml_attribute a = n.node().attribute(utf8(name).constData())) {
        forgetAttribute(a);
        n.node().remove_attribute(a);
    }
    return true;
}

bool CXmlDomOpt::RemoveAttributeAt(const XmlNode &node, int index)
{
    XmlNode n;
    if (!enterElement(node, n, Access::Write))
        return false;
    const pugi::xml_attribute a = attributeAt(n.node(), index);
    if (!a)
        return false;
    // The remembered references are dropped first, since the next line frees the attribute.
    forgetAttribute(a);
    return n.node().remove_attribute(a);
}

// If only comments follow a comment among its siblings, the result is an empty handle, which
// enterNode then treats as an empty node.
XmlNode CXmlDomOpt::SkipComments(const XmlNode &node) const
{
    if (node.isNull() || node.isAttribute())
        return node;
    return node.related(skipCommentsTowards(node.node(), true));
}
