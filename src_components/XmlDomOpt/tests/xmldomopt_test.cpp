// Path, attribute, node and move operations of CXmlDomOpt, its handling of
// bad files and bad paths, and the class-wide DOM-ready flag.
#include "testcapture.h"
#include "xmldomopt.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks CXmlDomOpt through its public calls, first on this sample and then on files in a
// temporary folder. The sample holds two LeftBarWidth values at different depths, comments between
// the Server elements and a third Server without an ip, so that document order, comment skipping
// and missing attributes show in the results. The first fixture loads it anew for each test. Tests
// that expect no change compare two full dumps, and tests of faults compare the exact traced
// lines.
const char kSample[] = R"(<?xml version="1.0"?>
<Root>
  <Host><Position><LeftBarWidth>180</LeftBarWidth></Position></Host>
  <Position><LeftBarWidth>200</LeftBarWidth><MenuBarHeight>30</MenuBarHeight></Position>
  <Servers>
    <!-- first -->
    <Server name="a" ip="10.0.0.1"><Port>1</Port></Server>
    <!-- second -->
    <Server name="b" ip="10.0.0.2"><Port>2</Port></Server>
    <Server name="c"><Port>3</Port></Server>
  </Servers>
  <Text>two words</Text>
</Root>
)";

// The leading line break is part of the traced text, and the tests compare whole lines.
const QString kNodeFault = QStringLiteral("\n传入的节点有错误！");

// Serialises the document into memory, so two dumps taken around an operation reveal changes in
// elements, attributes and comments alike.
QByteArray dump(CXmlDomOpt &xml)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    xml.SaveTo(&buffer);
    return buffer.data();
}

// GetAttribute empties the value first, so a node without a name gives an empty string. The call
// also makes the node the current one, which matters to a test that uses AddCurrentChild
// afterwards.
QString nameAttribute(CXmlDomOpt &xml, const XmlNode &node)
{
    QString value;
    xml.GetAttribute(node, QStringLiteral("name"), value);
    return value;
}

class XmlDomOptTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(xml.LoadXml(QString::fromUtf8(kSample))); }

    // Declared before xml, so it is built first and destroyed last and covers the whole life of
    // the document object.
    CTestCapture trace;
    CXmlDomOpt xml;
};

struct PathCase {
    const char *path;
    bool found;
    const char *value;
};

TEST_F(XmlDomOptTest, GetValueFollowsThePathRule)
{
    // Blanks go from the whole path, predicates included, so the fourth path is searched as
    // //Server[@name='b']/Port. Server[3] counts Server elements and passes over comments. Servers
    // has no text of its own and yields the joined text of its three Port elements, 1, 2 and 3.
    const PathCase cases[] = {
        {"Position/LeftBarWidth", true, "180"},          // any depth, first in document order
        {" Position / MenuBarHeight ", true, "30"},      // blanks removed
        {"Root/Position/LeftBarWidth", true, "200"},
        {"Server[@name = 'b']/Port", true, "2"},
        {"Server[3]/Port", true, "3"},
        {"Server/@ip", true, "10.0.0.1"},
        {"Servers", true, "123"},
        {"Text", true, "two words"},
        {"Position/Missing", false, ""},
    };
    for (const PathCase &c : cases) {
        // A preset value shows that a path without a match empties the output instead of leaving
        // it alone.
        QString out = QStringLiteral("default");
        EXPECT_EQ(xml.GetValue(out, QString::fromUtf8(c.path)), c.found) << c.path;
        EXPECT_EQ(out, QString::fromUtf8(c.value)) << c.path;
        EXPECT_EQ(xml.NodeExists(QString::fromUtf8(c.path)), c.found) << c.path;
    }
}

TEST_F(XmlDomOptTest, BlankPathTouchesNothing)
{
    QString out = QStringLiteral("keep");
    EXPECT_FALSE(xml.GetValue(out, QStringLiteral("   ")));
    // A blank path leaves the output as it was, unlike a path that finds nothing.
    EXPECT_EQ(out, QStringLiteral("keep"));
    xml.SelectNode(QStringLiteral("Text"));
    // The blank selection returns an empty handle but leaves Text current, which the next two
    // lines prove by adding a child there.
    EXPECT_TRUE(xml.SelectNode(QStringLiteral(" ")).isNull());
    ASSERT_TRUE(xml.AddCurrentChild(QStringLiteral("Child")));
    EXPECT_TRUE(xml.NodeExists(QStringLiteral("Text/Child")));
}

TEST_F(XmlDomOptTest, InvalidXPathNeverThrowsAndChangesNothing)
{
    const QByteArray before = dump(xml);
    // Some of these are broken syntax; others parse but give no nodes, such as //a=1, which is a
    // true-or-false value. Both kinds must end in a plain failure.
    for (const char *raw : {"Server[", "Server]", "a=1", "count(Server)", "$var", "@@", "Server[@name='a'", "Server/"}) {
        const QString path = QString::fromUtf8(raw);
        QString out = QStringLiteral("x");
        EXPECT_FALSE(xml.GetValue(out, path)) << raw;
        EXPECT_EQ(out, QString()) << raw;
        EXPECT_FALSE(xml.SetValue(QStringLiteral("v"), path)) << raw;
        EXPECT_FALSE(xml.NodeExists(path)) << raw;
        EXPECT_FALSE(xml.AddElement(path, QStringLiteral("New"))) << raw;
        EXPECT_FALSE(xml.RemovePath(path)) << raw;
        EXPECT_FALSE(xml.SetAttributes(QStringLiteral("k=v"), path)) << raw;
        EXPECT_FALSE(xml.GetAttributes(out, path)) << raw;
        EXPECT_FALSE(xml.RemoveAttributes(path)) << raw;
        EXPECT_TRUE(xml.SelectNode(path).isNull()) << raw;
        EXPECT_EQ(xml.CountNodes(path), 0) << raw;
        // Cleared so that the comparison below sees just the two node operations, which trace one
        // fault line apiece.
        trace.Clear();
        EXPECT_TRUE(xml.FindChild(xml.GetRoot(), path).isNull()) << raw;
        EXPECT_EQ(xml.CountChildren(xml.GetRoot(), path), 0) << raw;
        EXPECT_EQ(trace.Lines(), QStringList({kNodeFault, kNodeFault})) << raw;
    }
    // One comparison after the loop covers the failed changes of all the bad paths together.
    EXPECT_EQ(dump(xml), before);
}

TEST_F(XmlDomOptTest, SetValueKeepsBlanksSetTextRemovesThem)
{
    QString out;
    ASSERT_TRUE(xml.SetValue(QStringLiteral(" a b "), QStringLiteral("Text")));
    xml.GetValue(out, QStringLiteral("Text"));
    EXPECT_EQ(out, QStringLiteral(" a b "));

    const XmlNode text = xml.SelectNode(QStringLiteral("Text"));
    // The handle stays usable through these changes because replacing text frees the children of
    // the element and not the element itself.
    ASSERT_TRUE(xml.SetText(text, QStringLiteral("c d")));
    xml.GetValue(out, QStringLiteral("Text"));
    EXPECT_EQ(out, QStringLiteral("cd"));

    // Blanks alone shrink to nothing, so the text node is removed rather than left empty, and
    // HasChildren then answers 0.
    ASSERT_TRUE(xml.SetText(text, QStringLiteral("   ")));
    xml.GetValue(out, QStringLiteral("Text"));
    EXPECT_EQ(out, QString());
    EXPECT_EQ(xml.HasChildren(text), 0);

    // Replacing the text of an element with children drops the children.
    ASSERT_TRUE(xml.SetValue(QStringLiteral("flat"), QStringLiteral("Servers")));
    EXPECT_FALSE(xml.NodeExists(QStringLiteral("Server")));
}

TEST_F(XmlDomOptTest, SetValueOnMissingPathAddsNothing)
{
    const QByteArray before = dump(xml);
    EXPECT_FALSE(xml.SetValue(QStringLiteral("1"), QStringLiteral("Position/Missing")));
    EXPECT_EQ(dump(xml), before);
}

TEST_F(XmlDomOptTest, TextThatNoParserCouldReadIsRefused)
{
    // XML 1.0 has no way to hold this control character, so the text is refused before the old
    // content is touched; the reload below shows that the output still parses.
    EXPECT_FALSE(xml.SetValue(QStringLiteral("a\x01"), QStringLiteral("Text")));
    EXPECT_FALSE(xml.SetAttributes(QStringLiteral("k=\x02"), QStringLiteral("Text")));
    CXmlDomOpt reread;
    EXPECT_TRUE(reread.LoadXml(QString::fromUtf8(dump(xml))));
}

TEST_F(XmlDomOptTest, AttributeListRoundTrip)
{
    QString attrs;
    // The third Server starts with a name only: the name is overwritten in place and ip is added
    // behind it, which gives the order read back.
    ASSERT_TRUE(xml.SetAttributes(QStringLiteral("name=z|ip=1.2.3.4"), QStringLiteral("Server[3]")));
    ASSERT_TRUE(xml.GetAttributes(attrs, QStringLiteral("Server[3]")));
    EXPECT_EQ(attrs, QStringLiteral("name=z|ip=1.2.3.4"));

    // No "=" at all, or a name no parser accepts: nothing is set.
    const QByteArray before = dump(xml);
    EXPECT_FALSE(xml.SetAttributes(QStringLiteral("name"), QStringLiteral("Server[1]")));
    // The path form keeps blanks, so "bad name" stays an invalid name. The list is checked as a
    // whole first, and the valid ok=1 ahead of it is not set either.
    EXPECT_FALSE(xml.SetAttributes(QStringLiteral("ok=1|bad name=2"), QStringLiteral("Server[1]")));
    EXPECT_EQ(dump(xml), before);

    // The node form removes blanks first.
    const XmlNode text = xml.SelectNode(QStringLiteral("Text"));
    ASSERT_TRUE(xml.SetNodeAttributes(text, QStringLiteral(" k = v | w = x ")));
    ASSERT_TRUE(xml.GetNodeAttributes(text, attrs));
    EXPECT_EQ(attrs, QStringLiteral("k=v|w=x"));
    EXPECT_FALSE(xml.SetNodeAttributes(text, QStringLiteral("none")));

    QString name, value;
    EXPECT_EQ(xml.GetAttributeCount(text), 2);
    // Attribute positions count from 0, so 1 is w=x, and 2, equal to the count, is already out of
    // range.
    EXPECT_TRUE(xml.GetAttributeAt(text, 1, name, value));
    EXPECT_EQ(name + value, QStringLiteral("wx"));
    EXPECT_FALSE(xml.GetAttributeAt(text, 2, name, value));
    EXPECT_FALSE(xml.GetAttributeAt(text, -1, name, value));
    // Name and value are emptied before the lookup, so a failed call does not leave the previous
    // answer behind.
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(xml.RemoveAttributeAt(text, 0));
    EXPECT_FALSE(xml.GetAttribute(text, QStringLiteral("k"), value));
    EXPECT_TRUE(xml.RemoveAttributes(QStringLiteral("Text")));
    // An element without attributes is still a success, with an empty list.
    ASSERT_TRUE(xml.GetAttributes(attrs, QStringLiteral("Text")));
    EXPECT_EQ(attrs, QString());
}

TEST_F(XmlDomOptTest, FindChildCountsPositionsFromOne)
{
    const XmlNode servers = xml.SelectNode(QStringLiteral("Servers"));
    // Index 0 asks for the first match without a position and so agrees with 1; 4 lies past the
    // three Server elements and gives an empty handle.
    const struct {
        int index;
        const char *name;
    } cases[] = {{0, "a"}, {1, "a"}, {2, "b"}, {3, "c"}, {4, ""}};
    for (const auto &c : cases) {
        const XmlNode found = xml.FindChild(servers, QStringLiteral(" Server "), c.index);
        EXPECT_EQ(found.isNull() ? QString() : nameAttribute(xml, found), QString::fromUtf8(c.name)) << c.index;
    }
}

TEST_F(XmlDomOptTest, KeptListAndItsBounds)
{
    const XmlNode servers = xml.SelectNode(QStringLiteral("Servers"));
    // -1 stands for yes and 0 for no.
    EXPECT_EQ(xml.HasChildren(servers), -1);
    // Three Server elements and two comments make five; the indentation between them is not kept
    // as nodes.
    EXPECT_EQ(xml.GetChildCount(servers), 5); // comments count here
    EXPECT_EQ(xml.GetNodeType(xml.GetListItem(0)), 1); // comment skipped to the Server after it

    // Each counting call replaces the kept list, so from here the valid positions are 0 to 2.
    ASSERT_EQ(xml.CountChildren(servers, QStringLiteral("Server")), 3);
    EXPECT_EQ(nameAttribute(xml, xml.GetListItem(2)), QStringLiteral("c"));
    EXPECT_TRUE(xml.GetListItem(3).isNull());
    EXPECT_TRUE(xml.GetListItem(-1).isNull());

    // Counting by path fills the same list, and item 1 is the second Port of the document.
    ASSERT_EQ(xml.CountNodes(QStringLiteral("Port")), 3);
    QString text;
    EXPECT_TRUE(xml.GetText(xml.GetListItem(1), text));
    EXPECT_EQ(text, QStringLiteral("2"));
}

TEST_F(XmlDomOptTest, MoveByDirectionCode)
{
    // Starting from Server b, the four codes lead to the parent, the first child, the next and the
    // previous sibling.
    const struct {
        int direction;
        const char *name;
        const char *nameAttr;
    } cases[] = {
        {257, "Servers", ""},
        {258, "Port", ""},
        {259, "Server", "c"},
        {260, "Server", "a"}, // skips the comment between a and b
    };
    for (const auto &c : cases) {
        const XmlNode b = xml.SelectNode(QStringLiteral("Server[@name='b']"));
        const XmlNode moved = xml.Move(b, c.direction);
        QString name;
        EXPECT_TRUE(xml.GetName(moved, name)) << c.direction;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.direction;
        // Servers and Port carry no name attribute, so an empty entry skips this check.
        if (*c.nameAttr) {
            EXPECT_EQ(nameAttribute(xml, moved), QString::fromUtf8(c.nameAttr)) << c.direction;
        }
    }
    trace.Clear();
    // A code just past the last one is refused before the node is looked at, so this is the only
    // line traced.
    EXPECT_TRUE(xml.Move(xml.GetRoot(), 261).isNull());
    EXPECT_EQ(trace.Lines(), QStringList{QStringLiteral("\n节点移动方向有错误！")});
    EXPECT_TRUE(xml.GetNextSibling(xml.SelectNode(QStringLiteral("Text"))).isNull());
    // The parent of the root element is the document node, and that one has no parent.
    EXPECT_TRUE(xml.GetParent(xml.GetParent(xml.GetRoot())).isNull());
}

TEST_F(XmlDomOptTest, RootIsCreatedOnce)
{
    CXmlDomOpt fresh;
    EXPECT_FALSE(fresh.CreateRoot(QStringLiteral("   ")));
    // Blanks are taken out of the name before it is checked, so "Ro ot" is accepted as Root.
    EXPECT_TRUE(fresh.CreateRoot(QStringLiteral("Ro ot")));
    EXPECT_EQ(fresh.GetRootName(), QStringLiteral("Root"));
    EXPECT_FALSE(fresh.CreateRoot(QStringLiteral("Other")));
    // An existing root is handed back whatever name is asked for.
    EXPECT_EQ(fresh.GetOrCreateRoot(QStringLiteral("Other")), fresh.GetRoot());
    EXPECT_FALSE(xml.CreateRoot(QStringLiteral("Other"))); // loaded file has one

    ASSERT_TRUE(fresh.RemoveRoot());
    EXPECT_EQ(fresh.GetRootName(), QString());
    EXPECT_TRUE(fresh.AddRootChild(QStringLiteral("Group"))); // makes a new "Root"
    EXPECT_TRUE(fresh.NodeExists(QStringLiteral("Root/Group")));
}

TEST_F(XmlDomOptTest, AddingUnderPathsAndCurrentNode)
{
    EXPECT_TRUE(xml.AddElement(QStringLiteral("Server[@name='c']"), QStringLiteral("Alias")));
    EXPECT_TRUE(xml.NodeExists(QStringLiteral("Server[3]/Alias")));
    EXPECT_FALSE(xml.AddElement(QStringLiteral("Nowhere"), QStringLiteral("Alias")));
    // An XML name cannot begin with a digit.
    EXPECT_FALSE(xml.AddElement(QStringLiteral("Text"), QStringLiteral("1bad")));

    const XmlNode added = xml.AddChild(xml.SelectNode(QStringLiteral("Text")), QStringLiteral("Inner"));
    ASSERT_FALSE(added.isNull());
    EXPECT_TRUE(xml.AddCurrentChild(QStringLiteral("Deeper"))); // the new element is current
    EXPECT_TRUE(xml.NodeExists(QStringLiteral("Text/Inner/Deeper")));
}

TEST_F(XmlDomOptTest, RemovalMovesCurrentAndPrunesKeptList)
{
    // Fills the kept list with a, b and c, so the checks below can see a disappear from it.
    ASSERT_EQ(xml.CountNodes(QStringLiteral("Server")), 3);
    xml.SelectNode(QStringLiteral("Server[@name='a']"));
    ASSERT_TRUE(xml.RemovePath(QStringLiteral("Server[@name='a']")));
    ASSERT_TRUE(xml.AddCurrentChild(QStringLiteral("AtRoot"))); // current fell back to the root
    EXPECT_TRUE(xml.NodeExists(QStringLiteral("Root/AtRoot")));
    // With a gone the list holds b and c: item 0 is now b and item 2 is out of range.
    EXPECT_EQ(nameAttribute(xml, xml.GetListItem(0)), QStringLiteral("b"));
    EXPECT_TRUE(xml.GetListItem(2).isNull());

    const XmlNode b = xml.SelectNode(QStringLiteral("Server[@name='b']"));
    // RemoveNode moves the current node to the parent, whereas RemovePath above fell back to the
    // root.
    ASSERT_TRUE(xml.RemoveNode(b));
    ASSERT_TRUE(xml.AddCurrentChild(QStringLiteral("InServers"))); // the parent is current
    EXPECT_TRUE(xml.NodeExists(QStringLiteral("Servers/InServers")));

    // A path may name an attribute. Only Server c is left by now and its name is its single
    // attribute, so its list becomes empty.
    ASSERT_TRUE(xml.RemovePath(QStringLiteral("Server/@name")));
    QString attrs;
    xml.GetAttributes(attrs, QStringLiteral("Server"));
    EXPECT_EQ(attrs, QString());
}

TEST_F(XmlDomOptTest, EmptyNodeIsReportedOnlyWhileADocumentExists)
{
    trace.Clear();
    QString out = QStringLiteral("x");
    EXPECT_FALSE(xml.GetName(XmlNode(), out));
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(xml.AddChild(XmlNode(), QStringLiteral("A")).isNull());
    EXPECT_EQ(xml.GetNodeType(XmlNode()), 0);
    // One line apiece for GetName, AddChild and GetNodeType; after Close the same empty node is
    // refused without a line.
    EXPECT_EQ(trace.Lines(), QStringList({kNodeFault, kNodeFault, kNodeFault}));

    xml.Close();
    trace.Clear();
    EXPECT_FALSE(xml.GetName(XmlNode(), out));
    EXPECT_EQ(xml.HasChildren(XmlNode()), 0);
    EXPECT_TRUE(trace.Lines().isEmpty());
}

TEST_F(XmlDomOptTest, HandlesOutliveCloseAndReload)
{
    const XmlNode text = xml.SelectNode(QStringLiteral("Text"));
    // The handle taken above still holds the old document, so the load goes into a new one and the
    // old text stays readable.
    ASSERT_TRUE(xml.LoadXml(QStringLiteral("<Other/>")));
    QString out;
    EXPECT_TRUE(xml.GetText(text, out));
    EXPECT_EQ(out, QStringLiteral("two words"));
    trace.Clear();
    // Reading through an old handle is allowed, but writing needs a node of the document the
    // instance holds now.
    EXPECT_FALSE(xml.SetText(text, QStringLiteral("x"))); // not this document any more
    EXPECT_EQ(trace.Lines(), QStringList{kNodeFault});
    xml.Close();
    EXPECT_TRUE(xml.GetText(text, out));
    EXPECT_EQ(out, QStringLiteral("two words"));
}

// ---- files ----

class XmlDomOptFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The QFile closes when the function returns, so the bytes are on disk before a test loads the
    // file.
    void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    CTestCapture trace;
};

TEST_F(XmlDomOptFileTest, BadFilesFailToLoad)
{
    const struct {
        const char *name;
        const char *content; // nullptr: no file
    } cases[] = {
        {"missing.xml", nullptr},
        {"empty.xml", ""},
        {"text.xml", "not xml at all"},
        {"truncated.xml", "<Root><Position><X>1</X></Position>"},
        {"mismatch.xml", "<Root></Other>"},
    };
    for (const auto &c : cases) {
        const QString file = path(c.name);
        if (c.content)
            write(file, c.content);
        CXmlDomOpt xml;
        trace.Clear();
        EXPECT_FALSE(xml.LoadFile(file)) << c.name;
        // Fatal on purpose, since front() below needs a line to exist.
        ASSERT_EQ(trace.Lines().size(), 1) << c.name;
        const QString prefix = QStringLiteral("Failed to load DOM from ") + file + u'\n';
        EXPECT_TRUE(trace.Lines().front().startsWith(prefix)) << c.name;
        EXPECT_GT(trace.Lines().front().size(), prefix.size() + 1) << "reason missing for " << c.name;
        QString out = QStringLiteral("x");
        // The truncated file does contain Position/X, so this shows that a partly read document is
        // thrown away.
        EXPECT_FALSE(xml.GetValue(out, QStringLiteral("Position/X"))) << c.name;
        EXPECT_EQ(out, QString()) << c.name;
        EXPECT_EQ(xml.GetRootName(), QString()) << c.name;
    }
}

TEST_F(XmlDomOptFileTest, DifferentRootStillAnswersPaths)
{
    write(path("other.xml"), "<Config><Position><X>5</X></Position></Config>");
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(path("other.xml")));
    EXPECT_EQ(xml.GetRootName(), QStringLiteral("Config"));
    QString out;
    // Paths are searched at any depth from the document node, so the name of the root does not
    // matter.
    EXPECT_TRUE(xml.GetValue(out, QStringLiteral("Position/X")));
    EXPECT_EQ(out, QStringLiteral("5"));
}

TEST_F(XmlDomOptFileTest, CreateSaveAndReload)
{
    const QString file = path("new.xml");
    {
        // The scope ends the first instance, so what is read below can come only from the file.
        CXmlDomOpt xml;
        ASSERT_TRUE(xml.CreateDocument(file, QStringLiteral("UTF-8")));
        ASSERT_TRUE(xml.CreateRoot(QStringLiteral("Root")));
        ASSERT_TRUE(xml.AddRootChild(QStringLiteral("Login")));
        ASSERT_TRUE(xml.AddElement(QStringLiteral("Login"), QStringLiteral("User")));
        ASSERT_TRUE(xml.SetValue(QStringLiteral("张三 <&>"), QStringLiteral("Login/User")));
        ASSERT_TRUE(xml.SetAttributes(QStringLiteral("name=主机|id=1"), QStringLiteral("Login")));
        ASSERT_TRUE(xml.SaveFile());
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readLine().trimmed(), QByteArray("<?xml version='1.0' encoding='UTF-8'?>"));
    // A file that did not exist before is created without read access for group and others.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(file));
    QString out;
    EXPECT_TRUE(xml.GetValue(out, QStringLiteral("Login/User")));
    EXPECT_EQ(out, QStringLiteral("张三 <&>"));
    EXPECT_TRUE(xml.GetAttributes(out, QStringLiteral("Login")));
    EXPECT_EQ(out, QStringLiteral("name=主机|id=1"));
}

// Values written with SetValue read back exactly after a save and a load,
// blanks only included (a stored password may be nothing else).
TEST_F(XmlDomOptFileTest, SetValueReadsBackExactlyAfterReload)
{
    const QString file = path("blanks.xml");
    // The empty string is stored as no text node at all and still reads back as empty.
    const QStringList values{QStringLiteral("   "), QStringLiteral(" "), QStringLiteral(" a b "), QString(),
                             QStringLiteral("\t x\t")};
    {
        CXmlDomOpt xml;
        ASSERT_TRUE(xml.CreateDocument(file));
        ASSERT_TRUE(xml.CreateRoot(QStringLiteral("Root")));
        for (int i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(xml.AddRootChild(QStringLiteral("V%1").arg(i)));
            ASSERT_TRUE(xml.SetValue(values[i], QStringLiteral("V%1").arg(i)));
        }
        ASSERT_TRUE(xml.SaveFile());
    }
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(file));
    for (int i = 0; i < values.size(); ++i) {
        QString out = QStringLiteral("junk");
        EXPECT_TRUE(xml.GetValue(out, QStringLiteral("V%1").arg(i)));
        EXPECT_EQ(out, values[i]) << i;
    }
    // Five elements make five children; line breaks and indentation written by the save would
    // raise the count if they were kept.
    EXPECT_EQ(xml.GetChildCount(xml.GetRoot()), int(values.size())) << "indentation is no node";
}

TEST_F(XmlDomOptFileTest, SaveFailuresAreReported)
{
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.CreateRoot(QStringLiteral("Root")));
    EXPECT_FALSE(xml.SaveFile(path("no/such/folder/x.xml")));
    EXPECT_TRUE(trace.HasLine(QStringLiteral("\n文件保存发生异常，检查在创建文件时编码格式是否指定正确！")));
    // The cast picks the overload, since a bare nullptr would fit both pointer versions of SaveTo.
    EXPECT_FALSE(xml.SaveTo(static_cast<QIODevice *>(nullptr)));
    EXPECT_TRUE(trace.HasLine(QStringLiteral("\n保存xml数据发生异常！")));

    CXmlDomOpt copy;
    ASSERT_TRUE(xml.SaveTo(&copy));
    EXPECT_EQ(copy.GetRootName(), QStringLiteral("Root"));

    xml.Close();
    // Without a document the call stops before it touches the disk.
    EXPECT_FALSE(xml.SaveFile(path("closed.xml")));
    EXPECT_FALSE(QFile::exists(path("closed.xml")));
}

// Uses no fixture, because a fixture's own instance would already have set the flag.
TEST(XmlDomOptLifeCycle, DomReadyFlagLastsWhileInstancesLive)
{
    EXPECT_FALSE(CXmlDomOpt::IsInitialComSuccess());
    {
        CXmlDomOpt first;
        EXPECT_TRUE(CXmlDomOpt::IsInitialComSuccess());
        { CXmlDomOpt second; }
        // The inner instance lowered the count from 2 to 1, so the flag must stay.
        EXPECT_TRUE(CXmlDomOpt::IsInitialComSuccess());
    }
    EXPECT_FALSE(CXmlDomOpt::IsInitialComSuccess());
    CXmlDomOpt again;
    EXPECT_TRUE(CXmlDomOpt::IsInitialComSuccess());
}

} // namespace
