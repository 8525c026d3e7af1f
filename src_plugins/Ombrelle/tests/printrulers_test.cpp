// The designer's ruler bars driven with the mouse at 96 dpi (15 twips a
// pixel), and the format packages written and read back.
#include "compoundfile.h"

#include "designerfixture.h"
#include "modalanswer.h"

#include "designer/formatpackage.h"
#include "designer/myedit.h"
#include "designer/ruler.h"
#include "designer/rulerv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

class Rulers : public DesignerFixture {
protected:
    // Mouse events need an exposed window, and the pixel figures in these tests hold at 96 dpi,
    // where 1440 / 96 = 15 twips make a pixel. An ASSERT that fails here leaves just this helper,
    // not the test that called it.
    void OpenShown()
    {
        Open();
        form->resize(1300, 1000);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_EQ(form->Ruler()->logicalDpiX(), 96);
    }
    // The widget point of a twips position along the horizontal ruler, at
    // the height of a mark.
    QPoint At(int twips, const CRulerMark &mark) const
    {
        CRuler *ruler = form->Ruler();
        return QPoint(ruler->ZeroOffset() + twips / 15, ruler->ToWidget(mark.Rect()).center().y());
    }
    QPoint Centre(CRuler *ruler, const CRulerMark &mark) const { return ruler->ToWidget(mark.Rect()).center(); }
    QStringList Boxes()
    {
        QStringList texts;
        for (const MessageBoxRequest &box : capture.Boxes())
            texts << box.caption + ":" + box.text;
        capture.Clear();
        return texts;
    }
};

// The left margin is shown by three marks that have to stay together, whichever of them is
// grabbed. During the drag the label and the guide line follow the marks; the release takes both
// away and passes the margin to the form.
TEST_F(Rulers, LeftMarginGroupMovesAsOneAndReportsOnRelease)
{
    OpenShown();
    CRuler *ruler = form->Ruler();
    ASSERT_EQ(ruler->GroupMark().PosTwips(), 960) << "the format's 20 mm";
    const CRulerMark *parts[] = {&ruler->GroupMark(), &ruler->GroupMark().Secondary(), &ruler->SingleMark()};
    for (const CRulerMark *part : parts) {
        SCOPED_TRACE(part->Rect().y());
        ruler->GroupMark().Place(960);
        ruler->SingleMark().Place(960);
        ruler->UpdateFromDesigner();
        const QPoint press = Centre(ruler, *part);
        QTest::mousePress(ruler, Qt::LeftButton, {}, press);
        ASSERT_TRUE(ruler->IsDragging());
        // The pointer goes 32 pixels right of zero, which is 32 * 15 = 480 twips or 10 mm. The
        // pointer's height stays that of the press.
        QTest::mouseMove(ruler, QPoint(ruler->ZeroOffset() + 32, press.y()));
        EXPECT_EQ(ruler->GroupMark().PosTwips(), 480);
        EXPECT_EQ(ruler->GroupMark().Secondary().PosTwips(), 480);
        EXPECT_EQ(ruler->SingleMark().PosTwips(), 480);
        EXPECT_EQ(form->RulerTipX()->text(), "10毫米");
        EXPECT_EQ(form->PageWindow()->RulerLine(Qt::Horizontal), 32);
        if (part == parts[0])
            form->grab().save(QStringLiteral(Q8_BUILD_DIR) + "/print-designer-rulers.png");
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(ruler->ZeroOffset() + 32, press.y()));
        EXPECT_FALSE(ruler->IsDragging());
        // 480 * 25 / 120 = 100 tenths of a millimetre, which the form keeps as 1000.
        EXPECT_EQ(form->MarginLeft(), 1000);
        EXPECT_EQ(form->LeftMarginTwips(), 480);
        EXPECT_TRUE(form->SaveButton()->isEnabled());
        EXPECT_FALSE(form->RulerTipX()->isVisible());
        // -1 stands for no guide line.
        EXPECT_EQ(form->PageWindow()->RulerLine(Qt::Horizontal), -1);
    }
}

// Dragging 10 pixels left of zero stops at 0 instead of going negative. At 0 the guide line is
// withdrawn and the label keeps its last text, so 20 mm still stands there, yet the release
// reports a margin of 0.
TEST_F(Rulers, AtZeroNoLineAndTheLabelStays)
{
    OpenShown();
    CRuler *ruler = form->Ruler();
    const QPoint press = Centre(ruler, ruler->GroupMark());
    QTest::mousePress(ruler, Qt::LeftButton, {}, press);
    EXPECT_EQ(form->RulerTipX()->text(), "20毫米");
    QTest::mouseMove(ruler, QPoint(ruler->ZeroOffset() - 10, press.y()));
    EXPECT_EQ(ruler->GroupMark().PosTwips(), 0);
    EXPECT_EQ(form->PageWindow()->RulerLine(Qt::Horizontal), -1);
    EXPECT_EQ(form->RulerTipX()->text(), "20毫米");
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(ruler->ZeroOffset() - 10, press.y()));
    EXPECT_EQ(form->MarginLeft(), 0);
}

// The end mark can be dragged and gives feedback, but it stands for no stored margin. The release
// therefore reports the left and top values as they were, and the next update from the designer
// puts the mark back.
TEST_F(Rulers, EndMarkShowsItsPlaceButReportsTheMarginsUnchanged)
{
    OpenShown();
    CRuler *ruler = form->Ruler();
    const int end = ruler->EndMark().PosTwips();
    const QPoint press = Centre(ruler, ruler->EndMark());
    QTest::mousePress(ruler, Qt::LeftButton, {}, press);
    QTest::mouseMove(ruler, press + QPoint(20, 0));
    const int moved = ruler->EndMark().PosTwips();
    // 20 pixels are 300 twips, but the mark moves in steps of 48, one millimetre, so it may stop
    // up to one step away.
    EXPECT_NEAR(moved, end + 300, 48);
    EXPECT_EQ(moved % 48, 0) << "steps of 48 twips";
    EXPECT_EQ(form->PageWindow()->RulerLine(Qt::Horizontal), ruler->TwipsToPixels(moved));
    // The label repeats the ruler's integer arithmetic: twips * 25 / 120 gives tenths of a
    // millimetre, and a further division by 10 gives whole ones. 480 twips thus read as 10.
    EXPECT_EQ(form->RulerTipX()->text(), QStringLiteral("%1毫米").arg((moved * 25 / 120) / 10));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, press + QPoint(20, 0));
    EXPECT_EQ(form->MarginLeft(), 2000);
    EXPECT_EQ(form->MarginTop(), 1500);
    ruler->UpdateFromDesigner();
    EXPECT_EQ(ruler->EndMark().PosTwips(), end);
}

// There are 32 tab marks, and position 0 means one is still free. A press on an empty part of the
// bar takes the next free mark; once they are used up, a press must start no drag and shift no
// existing mark.
TEST_F(Rulers, ThirtyThirdPressOnAnEmptyPartTakesNothing)
{
    OpenShown();
    CRuler *ruler = form->Ruler();
    const int y = ruler->ToWidget(ruler->TabMark(0).Rect()).center().y();
    for (int i = 0; i < 32; ++i) {
        // The presses lie 12 pixels apart, far enough that each one takes a new mark instead of
        // grabbing its neighbour, which the check below confirms.
        const QPoint at(ruler->ZeroOffset() + 150 + i * 12, y);
        QTest::mousePress(ruler, Qt::LeftButton, {}, at);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, at);
        ASSERT_NE(ruler->TabMark(i).PosTwips(), 0) << i;
    }
    QList<int> placed;
    for (int i = 0; i < 32; ++i)
        placed << ruler->TabMark(i).PosTwips();
    // The last press falls 18 pixels beyond the last mark, so it cannot hit one by accident.
    const QPoint empty(ruler->ZeroOffset() + 150 + 32 * 12 + 6, y);
    QTest::mousePress(ruler, Qt::LeftButton, {}, empty);
    EXPECT_FALSE(ruler->IsDragging());
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, empty);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ruler->TabMark(i).PosTwips(), placed[i]);
    EXPECT_EQ(form->MarginLeft(), 2000) << "tab marks are never reported";
}

// Loading a format has to move the marks of both rulers, not just the form's numbers. At 48 twips
// to the millimetre, 30 mm gives 1440 on the horizontal ruler and 25 mm gives 1200 on the vertical
// one.
TEST_F(Rulers, LoadedMarginsMoveBothRulers)
{
    PutStyle("b-Style", 3000, 2500);
    PutKind("示例单.xml", "示例单", {"示例格式:示例格式-Style", "乙:b-Style"});
    OpenShown();
    ChooseFormat("乙");
    EXPECT_EQ(form->Ruler()->GroupMark().PosTwips(), 1440);
    EXPECT_EQ(form->Ruler()->SingleMark().PosTwips(), 1440);
    EXPECT_EQ(form->RulerV()->GroupMark().PosTwips(), 1200);
    EXPECT_EQ(form->RulerV()->SingleMark().PosTwips(), 1200);
}

// 64 pixels down are 64 * 15 = 960 twips, or 20 mm. The style starts at 15 mm from the top, so the
// change is visible, and the left margin must not move with it.
TEST_F(Rulers, VerticalRulerSetsTheTopMargin)
{
    OpenShown();
    CRulerV *ruler = form->RulerV();
    const QPoint press = Centre(ruler, ruler->SingleMark());
    QTest::mousePress(ruler, Qt::LeftButton, {}, press);
    QTest::mouseMove(ruler, QPoint(press.x(), ruler->ZeroOffset() + 64));
    EXPECT_EQ(form->RulerTipY()->text(), "20毫米");
    EXPECT_EQ(form->PageWindow()->RulerLine(Qt::Vertical), 64);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(press.x(), ruler->ZeroOffset() + 64));
    EXPECT_EQ(form->MarginTop(), 2000);
    EXPECT_EQ(form->MarginLeft(), 2000);
}

TEST_F(Rulers, ScrolledDesignerShiftsScaleAndPointer)
{
    OpenShown();
    CRuler *ruler = form->Ruler();
    QWidget *viewport = form->viewport();
    const QPoint pointer(300, 80);
    const int markBefore = ruler->mapTo(viewport, Centre(ruler, ruler->GroupMark())).x();
    const int twipsBefore = ruler->PointerToTwips(ruler->mapFrom(viewport, pointer));
    // The narrow window gives the designer something to scroll. Resizing alone must not shift the
    // mark, otherwise the comparison after scrolling would measure both effects at once.
    form->resize(500, 800);
    const int s = 40;
    const int markBeforeNarrow = ruler->mapTo(viewport, Centre(ruler, ruler->GroupMark())).x();
    ASSERT_EQ(markBeforeNarrow, markBefore);
    // Scrolling by 40 pixels moves the mark 40 pixels left in the viewport. The same spot on the
    // screen then lies 40 * 15 = 600 twips further along the ruler.
    form->horizontalScrollBar()->setValue(s);
    EXPECT_EQ(ruler->mapTo(viewport, Centre(ruler, ruler->GroupMark())).x(), markBefore - s);
    EXPECT_EQ(ruler->PointerToTwips(ruler->mapFrom(viewport, pointer)), twipsBefore + s * 15);
}

// Raw streams of a package, through the compound file library itself.
QByteArray StreamOf(const QString &package, const char *storage, const char *stream)
{
    // Each step runs only if the one before it succeeded, so a missing package, storage or stream
    // ends in an empty result, the same as a stream without content.
    GsfInput *file = gsf_input_stdio_new(QFile::encodeName(package).constData(), nullptr);
    GsfInfile *root = file ? gsf_infile_msole_new(file, nullptr) : nullptr;
    GsfInput *child = root ? gsf_infile_child_by_name(root, storage) : nullptr;
    GsfInput *data = child ? gsf_infile_child_by_name(GSF_INFILE(child), stream) : nullptr;
    QByteArray bytes;
    if (data) {
        bytes.resize(gsf_input_size(data));
        gsf_input_read(data, bytes.size(), reinterpret_cast<guint8 *>(bytes.data()));
    }
    // The four objects are referenced separately and are released from the innermost outwards.
    // Those that were not opened are null and are skipped, since g_object_unref does not accept
    // null.
    for (gpointer object : {static_cast<gpointer>(data), static_cast<gpointer>(child), static_cast<gpointer>(root),
                            static_cast<gpointer>(file)})
        if (object)
            g_object_unref(object);
    return bytes;
}

QByteArray FileBytes(const QString &path)
{
    // A file that cannot be opened gives empty bytes, just as an empty file does.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package of one member whose "Length" stream holds the given 32 bytes,
// as a damaged or foreign package may.
void WriteRawPackage(const QString &path, const QString &name, const QByteArray &data, QByteArray length)
{
    // The stream has a fixed size, so a shorter text is filled up with NUL bytes and a longer one
    // would be cut. An empty text becomes a field of NULs.
    length.resize(CompoundFile::kLengthBytes, '\0');
    CompoundFile::Ptr<GsfOutput> file(gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr));
    ASSERT_TRUE(file);
    CompoundFile::Ptr<GsfOutfile> root(gsf_outfile_msole_new(file.get()));
    const QByteArray utf8 = name.toUtf8();
    CompoundFile::Ptr<GsfOutput> storage(gsf_outfile_new_child(root.get(), utf8.constData(), TRUE));
    ASSERT_TRUE(CompoundFile::WriteStream(GSF_OUTFILE(storage.get()), utf8, data));
    ASSERT_TRUE(CompoundFile::WriteStream(GSF_OUTFILE(storage.get()), CompoundFile::kLengthName, length));
    // Closing runs from the inside out: the storage first, then the root, which completes the
    // compound file, and the underlying file last. The file may already be closed by then, so it
    // is checked to avoid a second close.
    gsf_output_close(storage.get());
    gsf_output_close(GSF_OUTPUT(root.get()));
    root.reset();
    if (!gsf_output_is_closed(file.get()))
        gsf_output_close(file.get());
}

// The format ids of a control file, in document order.
QStringList FormatIdsOf(const QString &path)
{
    QStringList ids;
    CXmlDomOpt doc;
    // A file that does not load yields a made-up id, so a comparison cannot mistake it for a
    // control file without formats.
    if (!doc.LoadFile(path))
        return {"unreadable"};
    for (pugi::xml_node child : doc.GetRoot().node().children("Format"))
        ids << QString::fromUtf8(child.attribute("id").as_string());
    return ids;
}

// Runs exports and imports through the form's own commands, with the file dialog replaced by a
// chooser. The choosers hold the path by value, because they stay installed after the helper has
// returned.
class Packages : public DesignerFixture {
protected:
    void Export(const QString &package)
    {
        CConfigPrintForm::SetPackageChooser([package](bool save, const QString &proposed) {
            EXPECT_TRUE(save);
            EXPECT_EQ(proposed, "示例格式");
            return package;
        });
        form->OnExportPackage();
    }
    void Import(const QString &package)
    {
        CConfigPrintForm::SetPackageChooser([package](bool, const QString &) { return package; });
        form->OnImportPackage();
    }
};

// Checks the package from outside, through the compound file library and its raw bytes, before
// reading it with CFormatPackage. An error made alike in writing and reading would otherwise go
// unnoticed.
TEST_F(Packages, ExportWritesBothFilesControlFirst)
{
    Open();
    const QString package = Root() + "示例格式.sgp";
    Export(package);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"格式包导出完毕!"});
    const QByteArray bytes = FileBytes(package);
    ASSERT_TRUE(bytes.startsWith(QByteArray::fromHex("D0CF11E0")));
    const QByteArray control = FileBytes(Custom("control_files/示例单.xml"));
    const QByteArray style = FileBytes(Custom("style_files/示例格式-Style"));
    EXPECT_EQ(StreamOf(package, "示例单.xml", "示例单.xml"), control);
    EXPECT_EQ(StreamOf(package, "示例格式-Style", "示例格式-Style"), style);
    for (const auto &[name, size] : {std::pair{"示例单.xml", control.size()}, std::pair{"示例格式-Style", style.size()}}) {
        // The length is decimal text in a field of 32 bytes; the digits end at the first NUL.
        const QByteArray length = StreamOf(package, name, "Length");
        ASSERT_EQ(length.size(), 32) << name;
        EXPECT_EQ(length.left(length.indexOf('\0')), QByteArray::number(size)) << name;
    }
    // The directory lists the entries in the order they were made.
    const auto utf16 = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    // A compound file's directory stores names as UTF-16, so their byte positions show the order
    // in which the entries were made, with the control file ahead of the style.
    const qsizetype controlAt = bytes.indexOf(utf16("示例单.xml"));
    const qsizetype styleAt = bytes.indexOf(utf16("示例格式-Style"));
    ASSERT_GE(controlAt, 0);
    ASSERT_GE(styleAt, 0);
    EXPECT_LT(controlAt, styleAt);
    CFormatPackage read;
    ASSERT_TRUE(read.Open(package));
    // The names are sorted because their order on reading is not part of what is checked here.
    QStringList names = read.Names();
    names.sort();
    EXPECT_EQ(names, QStringList({"示例单.xml", "示例格式-Style"}));
}

TEST_F(Packages, ExportFailsWithoutAPackage)
{
    Open();
    const QString package = Root() + "坏.sgp";
    const QString style = Custom("style_files/示例格式-Style");
    QFile::remove(style);
    QDir().mkpath(style);   // unreadable as a file, whoever runs the test
    Export(package);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"文件示例格式-Style导出不成功!"});
    EXPECT_FALSE(QFile::exists(package));

    // A compound file's entry names hold at most 31 characters, so 32 is the shortest name that
    // has to fail.
    const QString longName = QString(32, QChar(u'长'));
    // A good package is written first, so the failed write has an earlier file at this path. The
    // final check then shows that no package is left behind, neither the old one nor a
    // half-written one.
    ASSERT_TRUE(CFormatPackage::Write(package, {{"短.xml", "x"}}, nullptr));
    QString failed;
    EXPECT_FALSE(CFormatPackage::Write(package, {{"短.xml", "x"}, {longName, "y"}}, &failed));
    EXPECT_EQ(failed, longName);
    EXPECT_FALSE(QFile::exists(package)) << "over 31 characters the package is removed";
}

TEST_F(Packages, ImportIntoTheSameInstallation)
{
    const QByteArray kind = "第二单";
    bus.Send(PM_PRINT_REGISTER_KIND, reinterpret_cast<intptr_t>(kind.constData()), 0);
    Open();
    const QString package = Root() + "示例格式.sgp";
    Export(package);
    capture.Clear();
    const QByteArray control = FileBytes(Custom("control_files/示例单.xml"));
    // The kind stays but loses its formats, so the first import can merge the format in without a
    // question. The style file still exists and differs, hence the one question about it, and
    // answering No keeps the 3000.
    PutControlFile("示例单.xml", "<Formats name=\"示例单\"/>");
    PutStyle("示例格式-Style", 3000, 3000);
    // The second kind is selected so that the return to the first one after the import can be
    // seen.
    form->KindList()->setCurrentIndex(1);
    form->OnSelectKind();
    QStringList asked;
    // This answerer records the captions as well, because the overwrite question and the closing
    // message carry different ones.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        asked << request.caption + ":" + request.text;
        return QMessageBox::No;
    });
    Import(package);
    // The kind is here: its formats are merged in, the style asked about.
    EXPECT_EQ(asked, QStringList({"打印格式导入:示例格式-Style文件已存在，是否覆盖？", "打印配置:格式包导入完毕!"}));
    EXPECT_EQ(FormatIdsOf(Custom("control_files/示例单.xml")), QStringList{"示例格式"});
    EXPECT_EQ(MarginOf("示例格式-Style"), "3000,3000");
    EXPECT_FALSE(QFileInfo::exists(package + "-DIR"));
    EXPECT_EQ(form->KindList()->currentIndex(), 0) << "the first registered kind";
    EXPECT_EQ(form->FormatId(), "示例格式");

    // The format is now present, so the second import asks about it before it asks about the
    // style. With Yes the style returns to the exported 2000,1500, and the format is replaced
    // rather than listed twice.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        asked << request.text;
        return QMessageBox::Yes;
    });
    asked.clear();
    Import(package);
    EXPECT_EQ(asked, QStringList({"格式示例格式已存在，是否覆盖？", "示例格式-Style文件已存在，是否覆盖？", "格式包导入完毕!"}));
    EXPECT_EQ(MarginOf("示例格式-Style"), "2000,1500");
    EXPECT_EQ(FormatIdsOf(Custom("control_files/示例单.xml")), QStringList{"示例格式"});
}

TEST_F(Packages, ImportRefusals)
{
    Open();
    const QString package = Root() + "p.sgp";
    ASSERT_TRUE(CFormatPackage::Write(package, {{"abc", "three"}, {"新.xml", "<Formats name=\"新\"/>"}}, nullptr));
    // The import unpacks into a folder named after the package plus -DIR. If that folder already
    // exists the import stops before it touches anything, so somebody else's files there are
    // neither mixed in nor deleted.
    QDir().mkpath(package + "-DIR");
    Import(package);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"不能创建目录" + package + "-DIR, 还原不成功!"});
    EXPECT_FALSE(QFile::exists(Custom("control_files/新.xml")));
    QDir(package + "-DIR").removeRecursively();

    // The same package now goes through. abc is not a control file and no imported format names it
    // as its style, so it is passed over without a message and installed nowhere.
    Import(package);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"格式包导入完毕!"});
    EXPECT_TRUE(QFile::exists(Custom("control_files/新.xml")));
    EXPECT_FALSE(QFile::exists(Custom("control_files/abc")));
    EXPECT_FALSE(QFile::exists(Custom("style_files/abc")));
    EXPECT_FALSE(QFileInfo::exists(package + "-DIR"));

    const QString bad = Root() + "bad.sgp";
    // Member names that contain a path are refused one by one. With nothing imported there is no
    // closing message either, so exactly the two refusals are expected, sorted because their order
    // is not fixed.
    ASSERT_TRUE(CFormatPackage::Write(bad, {{"../x", "a"}, {"a/b", "b"}}, nullptr));
    Import(bad);
    QStringList told = capture.TakeBoxTexts();
    told.sort();
    EXPECT_EQ(told, QStringList({"文件../x还原不成功!", "文件a/b还原不成功!"}));
    EXPECT_FALSE(QFileInfo::exists(Root() + "x"));
    EXPECT_FALSE(QFileInfo::exists(Custom("x")));
    EXPECT_FALSE(QFileInfo::exists(Custom("style_files/a")));

    QFile plain(Root() + "plain.sgp");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a compound file");
    plain.close();
    Import(Root() + "plain.sgp");
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"不能打开要还原的文件, 还原不成功!"});
    EXPECT_FALSE(QFileInfo::exists(Root() + "plain.sgp-DIR"));
}

// The length field has to match the size of the content exactly. A value that is too small must
// not lead to a shortened file, and one that is too large or is not a plain number is refused as
// well. The installed control file is compared byte for byte after each attempt.
TEST_F(Packages, AMemberWhoseLengthIsWrongIsRefusedAndNothingIsCut)
{
    PutKind("收据.xml", "收据", {"A4:a4-Style", "本地格式:local-Style"});
    const QByteArray before = FileBytes(Custom("control_files/收据.xml"));
    const QByteArray incoming = "<?xml version=\"1.0\"?><Formats name=\"收据\"><Format id=\"新\" gmlfile=\"n\"/></Formats>";
    const struct {
        const char *what;
        QByteArray length;
    } cases[] = {
        {"not a number", "abc"},
        {"empty", ""},
        {"short", QByteArray::number(incoming.size() - 10)},
        {"long", QByteArray::number(incoming.size() + 10)},
        {"number then text", QByteArray::number(incoming.size()) + "x"},
    };
    Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = Root() + "len.sgp";
        QFile::remove(package);
        WriteRawPackage(package, "收据.xml", incoming, c.length);
        Import(package);
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"文件收据.xml的长度与内容不符，未导入!"});
        EXPECT_EQ(FileBytes(Custom("control_files/收据.xml")), before);
    }
    // The right length with NUL and filler after it, as written elsewhere.
    const QString package = Root() + "good.sgp";
    // Text after the first NUL does not count, in contrast to the x directly behind the digits
    // above. The size 6 is passed explicitly, since a literal that starts with NUL would otherwise
    // be taken as empty.
    WriteRawPackage(package, "收据.xml", incoming, QByteArray::number(incoming.size()) + QByteArray("\0 junk", 6));
    Import(package);
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"格式包导入完毕!"});
    // The new format is added behind the two already here.
    EXPECT_EQ(FormatIdsOf(Custom("control_files/收据.xml")), QStringList({"A4", "本地格式", "新"}));
}

TEST_F(Packages, AControlFileThatDoesNotLoadOrNamesNoKindIsRefused)
{
    PutKind("收据.xml", "收据", {"A4:a4-Style"});
    const QByteArray before = FileBytes(Custom("control_files/收据.xml"));
    Open();
    // The three contents are XML cut off in the middle, a root without the name that identifies
    // the kind, and nothing at all. Merging any of them could damage the installed file, so it has
    // to stay as it was.
    for (const QByteArray &control : {QByteArray("<Formats name=\"收据\"><Format id="), QByteArray("<Formats><Format id=\"x\"/></Formats>"),
                                      QByteArray("")}) {
        SCOPED_TRACE(control.constData());
        const QString package = Root() + "c.sgp";
        QFile::remove(package);
        ASSERT_TRUE(CFormatPackage::Write(package, {{"收据.xml", control}}, nullptr));
        Import(package);
        EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"文件收据.xml不是有效的格式控制文件，未导入!"});
        EXPECT_EQ(FileBytes(Custom("control_files/收据.xml")), before);
    }
}

// An import merges format by format, so 本地格式 survives a package that knows only A4. The answer
// decides about A4's own entry alone.
TEST_F(Packages, FewerFormatsThanHereAreMergedNeverShrinkTheKind)
{
    PutKind("收据.xml", "收据", {"A4:a4-Style", "本地格式:local-Style"});
    Open();
    const QString package = Root() + "a4.sgp";
    const QByteArray incoming = "<?xml version=\"1.0\"?><Formats name=\"收据\"><Format id=\"A4\" gmlfile=\"a4-new\"/></Formats>";
    ASSERT_TRUE(CFormatPackage::Write(package, {{"收据.xml", incoming}}, nullptr));
    const auto gmlOfA4 = [this] {
        CXmlDomOpt doc;
        doc.LoadFile(Custom("control_files/收据.xml"));
        return QString::fromUtf8(doc.GetRoot().node().find_child_by_attribute("Format", "id", "A4").attribute("gmlfile").as_string());
    };
    // No comes first: it has to leave a4-Style in place, which could not be seen after Yes has
    // written a4-new.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        asked.clear();
        AnswerBoxes(answer);
        Import(package);
        EXPECT_EQ(asked.value(0), "格式A4已存在，是否覆盖？");
        EXPECT_EQ(FormatIdsOf(Custom("control_files/收据.xml")), QStringList({"A4", "本地格式"}));
        EXPECT_EQ(gmlOfA4(), answer == QMessageBox::Yes ? "a4-new" : "a4-Style");
    }
    // A kind this installation lacks arrives under its own name.
    ASSERT_TRUE(CFormatPackage::Write(package, {{"病历.xml", "<Formats name=\"病历\"><Format id=\"B5\"/></Formats>"}}, nullptr));
    asked.clear();
    Import(package);
    EXPECT_EQ(asked, QStringList{"格式包导入完毕!"});
    EXPECT_EQ(FormatIdsOf(Custom("control_files/病历.xml")), QStringList{"B5"});
    // Control files are written through a .saving file too. No such file and no hidden one may
    // remain among the control files.
    EXPECT_TRUE(QDir(Custom("control_files")).entryList({"*.saving", ".*"}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

namespace {

// Here the export goes through an actual file dialog instead of a chooser, which shows that the
// command and the dialog are connected.
TEST_F(Packages, ThroughTheRealFileDialogs)
{
    Open();
    const QString package = Root() + "真.sgp";
    CModalAnswer modal;
    // The answer is queued before the export starts, because the modal dialog holds up the call
    // until it is closed. The name field is found by the object name that Qt's own dialog gives
    // it, so this works with that dialog and not with a native one.
    modal.Then<QFileDialog>([package](QFileDialog *dialog) {
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(package);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    form->OnExportPackage();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"格式包导出完毕!"});
    EXPECT_TRUE(QFile::exists(package));
}

} // namespace
