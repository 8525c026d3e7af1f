// The print module's start-up in its folders, its right, button and
// command, the kinds it collects and the new print data files it hands out.
#include "printfixture.h"

#include "xmldomopt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using StartUp = PrintFixture;

// Starts the module on a prepared or fresh program folder and checks what start-up leaves on disk,
// what the login and command messages lead to, and what a request for a new data file returns.
// Tests that need existing files write them before Start, and Restart runs the start-up again on
// the same folder. Read returns raw bytes, so a kept file is compared exactly and not as parsed
// XML.
QByteArray Read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST_F(StartUp, FreshFolderGetsTheWorkingFoldersAndCopies)
{
    Start();
    for (const char *folder : {"control_files", "style_files", "data_files"})
        EXPECT_TRUE(QDir(Custom(folder)).exists()) << folder;
    EXPECT_TRUE(QFile::exists(Custom("control_files/示例单.xml")));
    EXPECT_TRUE(QFile::exists(Custom("style_files/示例格式-Style")));
    EXPECT_EQ(rightsRegistered, QList<int>{621});
}

// The two copies show both halves of the rule: a file that exists is left byte for byte as it was,
// and one that is missing is supplied again at the next start.
TEST_F(StartUp, EditedCopyIsKeptAndDeletedCopyComesBack)
{
    // A working folder that is not empty still gets its missing folders.
    QDir().mkpath(Custom("control_files"));
    PutControlFile("示例单.xml", "<Formats name=\"示例单\"/>");
    Start();
    EXPECT_EQ(Read(Custom("control_files/示例单.xml")), "<Formats name=\"示例单\"/>");
    EXPECT_TRUE(QDir(Custom("data_files")).exists());
    QFile::remove(Custom("style_files/示例格式-Style"));
    Restart();
    EXPECT_TRUE(QFile::exists(Custom("style_files/示例格式-Style")));
}

// The root's name and attributes must survive because default_format_id is the remembered choice;
// the entries below it are dropped.
TEST_F(StartUp, MemoryFileKeepsOnlyItsRootAndAttributes)
{
    QDir().mkpath(Custom("control_files"));
    PutControlFile("口腔管理收费收据-Style.xml",
                   "<R name=\"示例单\" default_format_id=\"示例格式\"><Format id=\"x\"/><!-- c --></R>");
    Start();
    CXmlDomOpt memory;
    ASSERT_TRUE(memory.LoadFile(Custom("control_files/口腔管理收费收据-Style.xml")));
    const pugi::xml_node root = memory.GetRoot().node();
    EXPECT_STREQ(root.name(), "R");
    EXPECT_STREQ(root.attribute("default_format_id").as_string(), "示例格式");
    // first_child looks at nodes of any type, so leftover text would fail the check as well as an
    // element.
    EXPECT_FALSE(root.first_child());
}

TEST_F(StartUp, ButtonAndCommandFollowRight621)
{
    Start();
    // Right 1 alone already counts as a limited role, so the button stays away until 621 is held
    // too.
    held = {1};
    bus.Send(PM_USER_LOGIN);
    EXPECT_TRUE(navTexts.isEmpty()) << "limited role without 621";
    held = {1, 621};
    bus.Send(PM_USER_LOGIN);
    EXPECT_EQ(navTexts, QStringList{"打印设置"});
    QStringList opened;
    // This handler takes the place of the host that opens views: a carries the widget class as its
    // meta object, b the title as UTF-8 text.
    bus.AddHandler(PM_VIEW_OPEN, [&](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + " "
                      + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    // The rights are checked again when the command arrives, so a button shown earlier does not
    // open the view by itself.
    held = {};
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(module));
    EXPECT_EQ(capture.Boxes().size(), 1) << "the refusal is explained";
    EXPECT_TRUE(opened.isEmpty());
    held = {621};
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(module));
    EXPECT_EQ(opened, QStringList{"CConfigPrintForm 打印配置"});
}

TEST_F(StartUp, NewDataFileIsNamedByAnUpperCaseGuidAndNotYetOnDisk)
{
    Start();
    // A null document makes NewDataFile return before it writes the path, so the marker "x" must
    // still be there.
    QString untouched = "x";
    bus.Send(PM_PRINT_NEW_DATA_FILE, 0, reinterpret_cast<intptr_t>(&untouched));
    EXPECT_EQ(untouched, "x");

    CXmlDomOpt doc;
    QString path;
    bus.Send(PM_PRINT_NEW_DATA_FILE, reinterpret_cast<intptr_t>(&doc), reinterpret_cast<intptr_t>(&path));
    // The pattern is tied to the end of the path and allows only upper-case hex digits in groups
    // of 8-4-4-4-12.
    const QRegularExpression name(
        "/print/custom/data_files/Data_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.xml$");
    EXPECT_TRUE(name.match(path).hasMatch()) << path.toStdString();
    EXPECT_TRUE(path.startsWith(Root()));
    EXPECT_FALSE(path.contains("//"));
    EXPECT_EQ(doc.GetRootName(), "root");
    EXPECT_TRUE(doc.GetRoot().node().child("Project"));
    EXPECT_FALSE(QFile::exists(path)) << "the sender saves it";
    // SaveFile takes no path: the document already carries the one it was created with, and only
    // this call puts the file on disk.
    ASSERT_TRUE(doc.SaveFile());
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
