// The format designer "打印配置" on the real print module: which formats a
// kind offers, what a save, a restore and the page setup write, the paper
// kept in Config.xml, the guide of a border drag, names that would leave
// the style folder, and formats whose style file does not load.
#include "designerfixture.h"

#include "designer/configprintform.h"
#include "designer/designerunits.h"
#include "designer/myedit.h"
#include "gridctrl.h"
#include "printfolders.h"
#include "xmldomopt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

namespace {

using Designer = DesignerFixture;

// Margins are stored in hundredths of a millimetre, but the ruler keeps whole twips at 48 to the
// millimetre. Stored 1567 becomes 748 twips, and 748 * 25 / 120 = 155 tenths, so 1550 is shown.
// The second open and save show that the value then settles at 1550 and does not creep down with
// every save.
TEST_F(Designer, MarginsPassThroughRulerTwips)
{
    PutStyle("示例格式-Style", 1567, 1000);
    Open();
    EXPECT_EQ(form->FormatId(), "示例格式");
    EXPECT_EQ(form->MarginLeft(), 1550);
    EXPECT_EQ(form->MarginTop(), 1000);
    EXPECT_EQ(form->LeftMarginTwips(), 748);
    EXPECT_FALSE(form->SaveButton()->isEnabled());
    form->OnSaveFormat();
    EXPECT_EQ(MarginOf("示例格式-Style"), "1550,1000");
    form.reset();
    Open();
    form->OnSaveFormat();
    EXPECT_EQ(MarginOf("示例格式-Style"), "1550,1000");
    EXPECT_FALSE(QFile::exists(Custom("style_files/示例格式-Style.saving")));
}

// Two control files name the same kind, so their formats join in one list, while 丁 belongs to
// another kind. Remembering 丁 or nothing therefore falls back to the first format, whose left
// margin is 2000.
TEST_F(Designer, KindOffersItsFormatsAndTheRememberedOne)
{
    PutStyle("b-Style", 1000, 1000);
    PutStyle("c-Style", 1200, 1000);
    PutKind("示例单.xml", "示例单", {"示例格式:示例格式-Style", "乙:b-Style"});
    PutKind("示例单二.xml", "示例单", {"丙:c-Style"});
    PutKind("其他.xml", "其他", {"丁:b-Style"});
    const struct {
        QString remembered;
        QString shown;
        int marginLeft;
    } cases[] = {{"丙", "丙", 1200}, {"丁", "示例格式", 2000}, {"", "示例格式", 2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        // The old form is closed before the control file is rewritten, so that the next Open
        // starts from this round's remembered id.
        form.reset();
        PutControlFile("口腔管理收费收据-Style.xml",
                       QStringLiteral("<Formats name=\"收费收据\" default_format_id=\"%1\"/>").arg(c.remembered).toUtf8());
        Open();
        EXPECT_EQ(FormatTexts(), QStringList({"示例格式", "乙", "丙"}));
        EXPECT_EQ(form->FormatList()->currentText(), c.shown);
        EXPECT_EQ(form->FormatId(), c.shown);
        EXPECT_EQ(form->MarginLeft(), c.marginLeft);
    }
}

// Choosing a kind with no formats empties the format list but leaves the loaded style and its grid
// in place, so the form still holds a valid style file.
TEST_F(Designer, KindWithoutFormatsKeepsThePage)
{
    const QByteArray empty = "空单";
    // The message carries a bare pointer to the name, so the bytes sit in a named variable that
    // outlives the call. Registering before Open puts the kind in the list at index 1.
    bus.Send(PM_PRINT_REGISTER_KIND, reinterpret_cast<intptr_t>(empty.constData()), 0);
    Open();
    const int rows = form->Grid()->GetRowCount();
    ASSERT_GT(rows, 0);
    form->KindList()->setCurrentIndex(1);
    form->OnSelectKind();
    EXPECT_EQ(form->FormatList()->count(), 0);
    EXPECT_EQ(form->Grid()->GetRowCount(), rows);
    EXPECT_EQ(form->StyleFile(), "示例格式-Style");
}

// Both answers lead to the new format; they differ in what happens to the edits. Cancel leaves the
// old file at 2000,1500. OK writes the edits first: 480 and 720 twips are 10 mm and 15 mm, hence
// 1000,1500.
TEST_F(Designer, SwitchingWithEditsAsksToSave)
{
    PutStyle("b-Style", 1000, 1000);
    PutKind("示例单.xml", "示例单", {"示例格式:示例格式-Style", "乙:b-Style"});
    const struct {
        QMessageBox::StandardButton answer;
        QString margin;
    } cases[] = {{QMessageBox::Cancel, "2000,1500"}, {QMessageBox::Ok, "1000,1500"}};
    for (const auto &c : cases) {
        form.reset();
        PutStyle("示例格式-Style", 2000, 1500);
        // Switching makes 乙 the remembered format. Without this reset the second round could open
        // on 乙, and choosing it would no longer be a switch.
        PutControlFile("口腔管理收费收据-Style.xml", kMemoryKind);
        Open();
        form->SetRulerMargins(480, 720);
        asked.clear();
        AnswerBoxes(c.answer);
        ChooseFormat("乙");
        EXPECT_EQ(asked, QStringList{"打印格式文件的内容已经改变，是否保存?"});
        EXPECT_EQ(MarginOf("示例格式-Style"), c.margin);
        EXPECT_EQ(form->FormatId(), "乙");
        EXPECT_EQ(form->MarginLeft(), 1000);
        EXPECT_EQ(Remembered(), "乙");
        EXPECT_FALSE(form->SaveButton()->isEnabled());
    }
}

// Choosing the format already shown still asks about the edits, but after Cancel it does not
// reload: the margin stays at the edited 1000 instead of the file's 2000, and the form remains
// modified.
TEST_F(Designer, TheCurrentFormatAgainOnlyAsks)
{
    Open();
    form->SetRulerMargins(480, 720);
    AnswerBoxes(QMessageBox::Cancel);
    ChooseFormat("示例格式");
    EXPECT_EQ(asked, QStringList{"打印格式文件的内容已经改变，是否保存?"});
    EXPECT_EQ(form->MarginLeft(), 1000) << "nothing reloaded";
    EXPECT_TRUE(form->IsModified());
}

TEST_F(Designer, SaveButtonFollowsEdits)
{
    Open();
    EXPECT_FALSE(form->SaveButton()->isEnabled()) << "after loading";
    // The arguments after the code are row, column and the x and y of the border, with -1 for the
    // axis that is not dragged. Movement alone is a preview; the form counts as edited once the
    // drag ends.
    form->PageWindow()->OnNotify({2001, GVN_BORDERDRAGGING, 1, -1, 0, -250});
    EXPECT_FALSE(form->SaveButton()->isEnabled()) << "while dragging";
    form->PageWindow()->OnNotify({2001, GVN_BORDERDRAGEND, 1, -1, 0, -250});
    EXPECT_TRUE(form->SaveButton()->isEnabled()) << "after a border drag";
    form->OnSaveFormat();
    EXPECT_FALSE(form->SaveButton()->isEnabled()) << "after saving";
    CConfigPrintForm::SetPageSetupHook([](QPrinter &, QWidget *) { return true; });
    form->OnPageSetup();
    EXPECT_TRUE(form->SaveButton()->isEnabled()) << "after page setup";
}

TEST_F(Designer, RestoreCopiesTheDeliveredStyle)
{
    Open();
    // The form has already loaded 2000, so this changes the file behind its back. A restore that
    // merely reloaded the user's copy would show 3000.
    PutStyle("示例格式-Style", 3000, 3000);
    PutControlFile("口腔管理收费收据-Style.xml", kMemoryKind);
    form->OnRestoreDefault();
    EXPECT_EQ(MarginOf("示例格式-Style"), "2000,1500");
    EXPECT_EQ(form->MarginLeft(), 2000);
    EXPECT_EQ(Remembered(), "示例格式");
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"确定要恢复打印格式[示例格式]的默认出厂设置吗?"});

    // With the delivered file gone there is nothing to copy. The form keeps 2000 although the file
    // now says 3000, which shows that it was not reloaded either.
    QFile::remove(Root() + "print/default/style_files/示例格式-Style");
    PutStyle("示例格式-Style", 3000, 3000);
    form->OnRestoreDefault();
    EXPECT_EQ(MarginOf("示例格式-Style"), "3000,3000") << "without a delivered file nothing happens";
    EXPECT_EQ(form->MarginLeft(), 2000);
}

// Config.xml holds hundredths of a millimetre and the form tenths, so 14800 becomes 1480. On
// screen that is 1480 * dpi / 254, as an inch has 254 tenths: 559 pixels at 96 dpi. Closing writes
// the sizes back with a PaperID, here 10 because the file gave none; without a Config.xml closing
// creates none.
TEST_F(Designer, PaperComesFromConfigAndGoesBackAtClose)
{
    Open();
    EXPECT_EQ(form->PageSize(), QSize(2100, 2900)) << "no Config.xml";
    form.reset();
    EXPECT_FALSE(QFile::exists(config));

    PutConfig("<Print><PaperSizeX>14800</PaperSizeX><PaperSizeY>21000</PaperSizeY></Print>");
    Open();
    EXPECT_EQ(form->PageSize(), QSize(1480, 2100));
    EXPECT_EQ(form->PageWindow()->width(), qRound(1480 * form->logicalDpiX() / 254.0));
    form.reset();
    CXmlDomOpt written;
    ASSERT_TRUE(written.LoadFile(config));
    const pugi::xml_node print = written.GetRoot().node().child("Print");
    QStringList values;
    for (const char *name : {"PaperID", "PaperSizeX", "PaperSizeY"})
        values << QString::fromUtf8(print.child(name).text().as_string());
    EXPECT_EQ(values, QStringList({"10", "14800", "21000"}));
}

TEST_F(Designer, PaperCodesMapToPageSizes)
{
    const struct {
        int code;
        QPageSize::PageSizeId page;
    } cases[] = {{9, QPageSize::A4}, {10, QPageSize::A4Small}, {11, QPageSize::A5}};
    for (const auto &c : cases) {
        PaperChoice paper;
        paper.paperId = c.code;
        EXPECT_EQ(paper.PageSize().id(), c.page) << c.code;
        PaperChoice back;
        back.Take(QPageSize(c.page));
        EXPECT_EQ(back.paperId, c.code);
    }
    // A4Small measures the same as A4, so the size cannot tell the two apart and the code has to
    // come from the page id.
    PaperChoice small;
    small.Take(QPageSize(QPageSize::A4Small));
    EXPECT_EQ(small.size, QSize(21000, 29700));
}

TEST_F(Designer, PageSetupKeepsOnlyLeftAndTop)
{
    PutConfig("");
    Open();
    // The hook stands in for the page setup dialog. It receives the printer already set from the
    // form, so the 2000 of the style arrives as 20 mm, and what it leaves on the printer is read
    // back when it returns true.
    CConfigPrintForm::SetPageSetupHook([](QPrinter &printer, QWidget *) {
        EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 20);
        printer.setPageSize(QPageSize(QPageSize::A5));
        // 12.5 mm and 30 mm are exactly 600 and 1440 ruler twips, so no rounding hides a wrong
        // conversion. Right and bottom get values of their own, which would stand out if they were
        // taken for left or top.
        printer.setPageMargins(QMarginsF(12.5, 30, 15, 18), QPageLayout::Millimeter);
        return true;
    });
    form->OnPageSetup();
    EXPECT_EQ(form->MarginLeft(), 1250);
    EXPECT_EQ(form->MarginTop(), 3000);
    EXPECT_EQ(form->Paper().paperId, 11);
    EXPECT_EQ(form->PageSize(), QSize(1480, 2100));
    EXPECT_EQ(form->ScrollSize(), QSize(1480, 2500));
    form->OnSaveFormat();
    EXPECT_EQ(MarginOf("示例格式-Style"), "1250,3000");
    CXmlDomOpt doc;
    doc.LoadFile(Custom("style_files/示例格式-Style"));
    const pugi::xml_node margin = doc.GetRoot().node().select_node("//Margin").node();
    EXPECT_FALSE(margin.attribute("Right")) << "right and bottom are not kept";
}

// Drag positions are tenths of a millimetre from the table's corner, with y growing downwards as
// negative numbers. The guide is measured from the page edge, so the margins are added: -250 with
// a 10 mm top margin gives -350, labelled 35 mm, and 450 with a 20 mm left margin gives 650.
TEST_F(Designer, RowBorderDragDrawsTheGuideAcrossTheLeftMargin)
{
    PutStyle("示例格式-Style", 2000, 1000);
    Open();
    CMyEdit *page = form->PageWindow();
    page->OnNotify({2001, GVN_BORDERDRAGGING, 2, -1, 0, -250});
    EXPECT_TRUE(page->IsTracking());
    EXPECT_EQ(page->GuideY(), -350);
    EXPECT_EQ(page->GuideX(), 0);
    EXPECT_TRUE(form->RulerTipY()->isVisibleTo(form.get()));
    EXPECT_EQ(form->RulerTipY()->text(), "35毫米");
    page->OnNotify({2001, GVN_BORDERDRAGGING, -1, 1, 450, 0});
    EXPECT_EQ(page->GuideX(), 650);
    EXPECT_EQ(form->RulerTipX()->text(), "65毫米");
    page->OnNotify({2001, GVN_BORDERDRAGEND, -1, 1, 450, 0});
    EXPECT_FALSE(page->IsTracking());
    // Zero is a real guide position, as GuideX shows during the row drag, so the end of tracking
    // is marked by -1.
    EXPECT_EQ(page->GuideY(), -1);
    EXPECT_FALSE(form->RulerTipY()->isVisibleTo(form.get()));
}

// A style name has to be a plain file name: a parent step, an absolute path and a subfolder all
// drop the format from the list. The save afterwards checks that nothing lands where ../x would
// have led.
TEST_F(Designer, StyleNamesThatLeaveTheFolderAreNotOffered)
{
    PutKind("示例单.xml", "示例单", {"示例格式:示例格式-Style", "外:../x", "绝对:/tmp/x", "乙:a/b"});
    Open();
    EXPECT_EQ(FormatTexts(), QStringList{"示例格式"});
    form->SetRulerMargins(480, 480);
    form->OnSaveFormat();
    EXPECT_FALSE(QFile::exists(Custom("x")));
    EXPECT_FALSE(QFile::exists(Root() + "print/x"));
}

TEST_F(Designer, SavedMarginsReachThePrintedPage)
{
    Open();
    // 35 mm and 40 mm convert to 1680 and 1920 ruler twips without a remainder, so the printed
    // position can be checked against the round figures.
    form->SetRulerMargins(DesignerUnits::MarginToTwips(3500), DesignerUnits::MarginToTwips(4000));
    form->OnSaveFormat();
    form->resize(1200, 900);
    form->grab().save(QStringLiteral(Q8_BUILD_DIR) + "/print-designer.png");
    form.reset();
    Answer();
    const QString data = NewDataFile("<Name>李四</Name>");
    PRINT_BATCH batch{data + ";", "示例单", false};
    bus.Send(PM_PRINT_BATCH, reinterpret_cast<intptr_t>(&batch), 0);
    ASSERT_TRUE(batch.done);
    const QImage page = Rasterise(printers->pdfPath, 1, 72);
    ASSERT_FALSE(page.isNull());
    // At 72 dpi a millimetre is about 2.83 pixels, so the left border is expected near pixel 99,
    // give or take 4. The fake printer has no page margins, so the distance comes from the format
    // alone.
    constexpr double mm = 72 / 25.4;
    const QRect ink = Ink(page, page.rect());
    ASSERT_TRUE(ink.isValid());
    EXPECT_NEAR(ink.left(), 35 * mm, 1.5 * mm) << "the table's left border";
    EXPECT_GE(ink.top(), 39 * mm);
    EXPECT_LT(ink.top(), 45 * mm) << "the caption in the first row";
}

// Destroying the form raises the closing question. The default answer of the message capture
// accepts it, so the edits reach the file: 480 twips become 1000.
TEST_F(Designer, ClosingWithEditsOffersToSave)
{
    Open();
    form->SetRulerMargins(480, 480);
    form.reset();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{"格式文件已经改变，要保存吗?"});
    EXPECT_EQ(MarginOf("示例格式-Style"), "1000,1000");
}

// Covers a style file that is damaged, one that is absent and a format that names none. In these
// cases the form has no style to edit, and saving must neither alter the damaged file, create the
// absent one nor write to the format shown before.
TEST_F(Designer, AStyleFileThatDoesNotLoadClearsThePageAndIsNeverWrittenOver)
{
    QFile broken(Custom("style_files/broken-Style"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Styles><Print");
    broken.close();
    PutKind("示例单.xml", "示例单", {"示例格式:示例格式-Style", "坏:broken-Style", "缺:missing-Style", "空:"});
    const struct {
        const char *format;
        QString told;
        QString refused;
    } cases[] = {
        {"坏", "打印格式[坏]的样式文件broken-Style不能加载，不能编辑和保存该格式!", "打印格式[坏]的样式文件未能加载，不能保存!"},
        {"缺", "打印格式[缺]的样式文件missing-Style不能加载，不能编辑和保存该格式!", "打印格式[缺]的样式文件未能加载，不能保存!"},
        {"空", "打印格式[空]没有指定样式文件(gmlfile)，不能编辑和保存该格式!", "打印格式[空]没有指定样式文件(gmlfile)，不能编辑和保存该格式!"},
    };
    // The good style is kept byte for byte, since a save that went to the previously loaded file
    // would be the costliest mistake here.
    const QByteArray sample = [this] {
        QFile file(Custom("style_files/示例格式-Style"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        form.reset();
        PutControlFile("口腔管理收费收据-Style.xml", kMemoryKind);
        Open();
        ASSERT_GT(form->Grid()->GetRowCount(), 0);
        asked.clear();
        AnswerBoxes(QMessageBox::Ok);
        ChooseFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(asked, QStringList{c.told});
        EXPECT_EQ(form->Grid()->GetRowCount(), 0) << "the previous format's layout is not shown under this name";
        EXPECT_FALSE(form->IsStyleLoaded());

        // The edit marks the form as modified, so closing asks too. The save is thus refused
        // twice, once when called directly and once through the closing question, with that
        // question in between.
        form->SetRulerMargins(480, 480);
        asked.clear();
        EXPECT_FALSE(form->OnSaveFormat());
        form.reset();   // the closing question answered OK
        EXPECT_EQ(asked, QStringList({c.refused, "格式文件已经改变，要保存吗?", c.refused}));
        // The 14 bytes are the broken text written at the start, so the file was neither completed
        // nor emptied.
        EXPECT_EQ(QFileInfo(Custom("style_files/broken-Style")).size(), 14);
        EXPECT_FALSE(QFileInfo::exists(Custom("style_files/missing-Style")));
        QFile kept(Custom("style_files/示例格式-Style"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), sample);
    }
}

TEST_F(Designer, AFailedSaveIsReported)
{
    Open();
    form->SetRulerMargins(480, 480);
    // A save goes through a file with the suffix .saving. A folder of that name with something
    // inside blocks it, as it can be neither opened for writing nor removed as an empty folder.
    // The real style has to survive, and the form has to stay modified so that the edits can still
    // be saved.
    QDir().mkpath(Custom("style_files/示例格式-Style.saving/in-the-way"));
    AnswerBoxes(QMessageBox::Ok);
    EXPECT_FALSE(form->OnSaveFormat());
    EXPECT_EQ(asked, QStringList{"保存样式文件示例格式-Style不成功!"});
    EXPECT_TRUE(form->IsModified());
    EXPECT_EQ(MarginOf("示例格式-Style"), "2000,1500");
}

TEST_F(Designer, AKindChangeAndAPackageImportOfferToSaveFirst)
{
    const QByteArray kind = "第二单";
    bus.Send(PM_PRINT_REGISTER_KIND, reinterpret_cast<intptr_t>(kind.constData()), 0);
    const QString question = "打印格式文件的内容已经改变，是否保存?";
    for (const bool byImport : {false, true}) {
        SCOPED_TRACE(byImport ? "import" : "kind");
        form.reset();
        PutStyle("示例格式-Style", 2000, 1500);
        Open();
        form->SetRulerMargins(480, 720);
        asked.clear();
        AnswerBoxes(QMessageBox::Ok);
        if (byImport) {
            // An empty path means that the user chose no package. The edits are saved all the
            // same, so the question does not depend on an import taking place.
            CConfigPrintForm::SetPackageChooser([](bool, const QString &) { return QString(); });
            form->OnImportPackage();
        } else {
            form->KindList()->setCurrentIndex(1);
            form->OnSelectKind();
        }
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_EQ(MarginOf("示例格式-Style"), "1000,1500");
        EXPECT_FALSE(form->IsModified());
    }
}

} // namespace
