// The glyph view: clicks reaching the client's handler, the button strip,
// the view registry, printing to PDF in paper pages, and a screenshot.
#include "pellorantest.h"

#include "trace.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a whole view: a page is built from a layout and rows, mouse events are sent to it, and a
// recording handler shows what the client was told. A press does the hit test and reports it, and
// a release over the same enabled strip button triggers the button call for the decorated glyph.
// Other tests check the registry shared by the views, count the pages of printed PDF files and
// save a picture of a full page. Printing leaves the page in its print arrangement until the next
// screen draw, so the order of print, grab and check matters.
const char *kLayout = R"(<?xml version="1.0" encoding="GB2312"?>
<page page-left="10" page-top="10" block-extern="6"/>
<head><staticglyph id="title" text="病历信息" left="0" top="0" right="700" bottom="30" x-align="1" font-size="20"/></head>
<body>
  <staticglyph id="date" data="DvcJZRQ" left="0" top="0" right="200" bottom="24" selected="1" border-bottom="1"/>
  <staticglyph id="note" data="Note" left="0" top="30" right="700" bottom="80" selected="1"/>
  <staticglyph id="plain" text="不可选" left="300" top="0" right="700" bottom="24"/>
</body>
<foot><staticglyph text="— 完 —" left="0" top="0" right="700" bottom="24" x-align="1"/></foot>)";

// The view is given pointers to rows and cmd. It is declared last so that it is destroyed first,
// while both still exist and the layout folder is still there.
struct ViewFixture : ::testing::Test
{
    QTemporaryDir dir;
    CRecord rows;
    RecordingCommand cmd;
    std::unique_ptr<TestView> view;

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            rows.SetRecord(i, "ID", QString::number(i + 1));
            rows.SetRecord(i, "DvcJZRQ", QStringLiteral("2026-12-0%1").arg(i + 1));
            rows.SetRecord(i, "Note", QStringLiteral("主诉 *11*21 牙痛 &y"));
        }
        view = std::make_unique<TestView>();
        view->resize(800, 600);
        view->CreatePage("glyphview", WriteLayout(dir, "diagnose.xml", QString::fromUtf8(kLayout)), &rows);
        view->AddButtonCommand("修改", &cmd);
        view->AddButtonCommand("删除", &cmd);
        // Without a caption this sets the handler of the page itself, the one that hears about
        // clicks on glyphs; the two calls above each add a button.
        view->AddButtonCommand(&cmd);
    }
    // Layout units to viewport coordinates.
    QPoint Client(int x, int y) const
    {
        // Layout units are 1/96 inch, so at 96 dpi nothing changes, while at 144 dpi x = 100
        // becomes 150.
        return QPoint(int(x * view->viewport()->logicalDpiX() / 96.0), int(y * view->viewport()->logicalDpiY() / 96.0));
    }
    // Body blocks have the indexes from 0 up; the cast is needed because At returns a plain Glyph.
    Block *Body(int i) { return static_cast<Block *>(view->GetPage()->At(i)); }
};

TEST_F(ViewFixture, ClicksReachTheHandlerWithTheirArguments)
{
    Block *body1 = Body(1);
    Glyph *date1 = body1->At("date");
    const CRect d = *date1->GetRect();
    ButtonDecorator *strip = view->GetButtonStrip();

    // Nothing selectable: (none, none), the strip stays.
    view->OnLButtonDown(Client(d.left + 400, d.top + 5));
    // 400 units to the right lies inside the "plain" glyph, which spans 300 to 700 but has no
    // selected attribute, so it counts as no hit.
    view->OnLButtonUp(Client(d.left + 400, d.top + 5));
    ASSERT_EQ(cmd.calls.size(), 1u);
    EXPECT_EQ(cmd.calls[0].kind, "click");
    EXPECT_EQ(cmd.calls[0].block, nullptr);
    EXPECT_EQ(cmd.calls[0].glyph, nullptr);
    EXPECT_EQ(strip->GetDecorator(), nullptr);

    // A selectable glyph: the strip moves above it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Client(d.left + 5, d.top + 5));
    ASSERT_EQ(cmd.calls.size(), 2u);
    EXPECT_EQ(cmd.calls[1].block, body1);
    EXPECT_EQ(cmd.calls[1].glyph, date1);
    EXPECT_EQ(strip->GetDecorator(), date1);
    const CRect buttons = strip->GetButtonRect();
    EXPECT_EQ(buttons.bottom, d.top - 5);

    // The same glyph again: reported, the strip does not move.
    view->OnLButtonDown(Client(d.left + 6, d.top + 6));
    EXPECT_EQ(cmd.calls.back().glyph, date1);
    EXPECT_EQ(strip->GetButtonRect(), buttons);
    view->OnLButtonUp(Client(d.left + 6, d.top + 6));

    // A strip button: (none, button) on the way down, ButtonClick on release.
    Glyph *edit = strip->At("修改");
    // Taken while the strip stands over date1: the buttons travel with the strip, so this point is
    // good only until another glyph is decorated.
    const QPoint onEdit = Client(edit->GetRect()->left + 3, edit->GetRect()->top + 3);
    cmd.calls.clear();
    view->OnLButtonDown(onEdit);
    // The press reported only the button. The release adds the decorated glyph and its block,
    // which the handler needs to know what to act on.
    view->OnLButtonUp(onEdit);
    ASSERT_EQ(cmd.calls.size(), 2u);
    EXPECT_EQ(cmd.calls[0].kind, "click");
    EXPECT_EQ(cmd.calls[0].block, nullptr);
    EXPECT_EQ(cmd.calls[0].glyph, edit);
    EXPECT_EQ(cmd.calls[1].kind, "button");
    EXPECT_EQ(cmd.calls[1].block, body1);
    EXPECT_EQ(cmd.calls[1].glyph, date1);
    EXPECT_EQ(cmd.calls[1].caption, "修改");

    // Pressed, moved off, released: no ButtonClick.
    cmd.calls.clear();
    view->OnLButtonDown(onEdit);
    // The one recorded call comes from the press. Releasing elsewhere cancels the button and still
    // clears its pressed mark.
    view->OnLButtonUp(Client(d.left + 400, d.top + 5));
    EXPECT_EQ(cmd.calls.size(), 1u);
    EXPECT_EQ(static_cast<ButtonVisitor *>(edit)->GetPressed(), 0);

    // A disabled button is marked pressed but calls nothing.
    static_cast<ButtonVisitor *>(edit)->SetEnabled(0);
    cmd.calls.clear();
    view->OnLButtonDown(onEdit);
    EXPECT_EQ(static_cast<ButtonVisitor *>(edit)->GetPressed(), 1);
    view->OnLButtonUp(onEdit);
    EXPECT_EQ(cmd.calls.size(), 1u);

    // A double click reports the glyph the strip decorates.
    Glyph *note2 = Body(2)->At("note");
    const QPoint onNote = Client(note2->GetRect()->left + 5, note2->GetRect()->top + 5);
    cmd.calls.clear();
    view->OnLButtonDown(onNote);   // the first click of it moves the strip
    view->OnLButtonUp(onNote);
    // Follows the order in which Qt delivers a double click: press, release, double click,
    // release. The last release must add no call, since the checks look at the final entry.
    view->OnLButtonDblClk(onNote);
    view->OnLButtonUp(onNote);
    ASSERT_FALSE(cmd.calls.empty());
    EXPECT_EQ(cmd.calls.back().kind, "dbclick");
    EXPECT_EQ(cmd.calls.back().block, Body(2));
    EXPECT_EQ(cmd.calls.back().glyph, note2);
}

TEST_F(ViewFixture, ButtonCommandsBindToThePageHandlerOfTheirTime)
{
    TestView other;
    other.CreatePage("other", WriteLayout(dir, "o.xml", QString::fromUtf8(kLayout)), &rows);
    other.AddButtonCommand("打印", nullptr);
    auto *print = static_cast<ButtonVisitor *>(other.GetButtonStrip()->At("打印"));
    ASSERT_NE(print, nullptr);
    // No page handler has been set yet, so there is nothing for the button to fall back on.
    EXPECT_EQ(print->GetCommand(), nullptr);
    other.AddButtonCommand(&cmd);
    // Adding the same caption again makes no second button; a null command now binds the existing
    // one to the page handler set just before.
    other.AddButtonCommand("打印", nullptr);
    EXPECT_EQ(print->GetCommand(), &cmd);
    EXPECT_EQ(other.GetButtonStrip()->Size(), 1);
    // A second CreatePage changes nothing.
    CGlyphViewHelper *helper = other.CreatePage("again", QString(), nullptr);
    // The helper still carries the page built by the first call, and the view keeps its first
    // name.
    EXPECT_EQ(helper->page, other.GetPage());
    EXPECT_EQ(other.GetPageName(), "other");
}

QStringList g_traced;
// The trace sink is a plain function with no state of its own, so the lines are gathered in a
// global list that the test clears before use.
void Capture(const QString &line) { g_traced << line; }

TEST_F(ViewFixture, RegistryFindsViewsByPageName)
{
    GlyphManager *registry = GlyphManager::Instance();
    EXPECT_EQ(registry->GetCurrentView(), view.get());
    EXPECT_EQ(registry->GetView("glyphview"), view.get());
    EXPECT_EQ(registry->GetView("x"), nullptr);
    // An unknown name leaves no current view instead of keeping the previous one; activating the
    // view restores it.
    registry->SetCurrentView("x");
    EXPECT_EQ(registry->GetCurrentView(), nullptr);
    view->OnActivateView(true);
    EXPECT_EQ(registry->GetCurrentView(), view.get());
    g_traced.clear();
    SetTraceSink(Capture);
    // Destroying the view must take it out of the registry both as current view and by name. The
    // sink is installed only around this step, so the first line captured belongs to the clean-up.
    view.reset();
    SetTraceSink(nullptr);
    EXPECT_EQ(registry->GetCurrentView(), nullptr);
    EXPECT_EQ(registry->GetView("glyphview"), nullptr);
    ASSERT_FALSE(g_traced.isEmpty());
    EXPECT_EQ(g_traced.first().trimmed(), "GlyphManager::Cleanup() = glyphview");
}

int PdfPages(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    // Counts page objects; the lookahead leaves out /Pages, the type of the page tree node.
    // Reading the bytes as Latin-1 keeps each byte as one character, so binary streams do no harm.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

TEST(GlyphViewPrinting, PagePrintsInPaperPagesAndComesBack)
{
    QTemporaryDir dir;
    const QString file = WriteLayout(dir, "tall.xml", R"(<page/><body>
        <staticglyph data="ID" left="0" top="0" right="700" bottom="109" border="1" selected="1"/></body>)");
    CRecord rows;
    for (int i = 0; i < 25; ++i)   // 25 x 109 = 2.5 paper heights
        rows.SetRecord(i, "ID", QString::number(i));
    TestView view;
    view.resize(800, 600);
    view.CreatePage("tall", file, &rows);
    ASSERT_EQ(view.GetPage()->GetHeight(), 2725);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // At 96 dpi one printer dot equals one layout unit, which lets the printable height be
    // compared with 1090 directly.
    printer.setResolution(96);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CGlyphView::FitPaper(&printer);
    EXPECT_NEAR(printer.height(), 1090, 1);
    const QString pdf = dir.filePath("all.pdf");
    printer.setOutputFileName(pdf);
    // Ten rows fill 10 x 109 = 1090 units exactly, so 25 rows make two full papers and a half one.
    EXPECT_EQ(view.Print(&printer), 3);
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_EQ(view.GetPage()->GetShowPaper(), 1);
    // Grabbing the viewport forces a paint, and it is the paint that ends paper mode.
    view.viewport()->grab();   // the next screen draw goes back to screen mode
    EXPECT_EQ(view.GetPage()->GetShowPaper(), 0);

    // One block alone: moved to the top left for printing, back afterwards.
    Block *block = static_cast<Block *>(view.GetPage()->At(4));
    const CRect placed = *block->At(0)->GetRect();
    // The click chooses the block to print; the glyph needs selected="1" in the layout to be hit
    // at all.
    view.OnLButtonDown(QPoint(placed.left + 3, placed.top + 3));
    view.OnLButtonUp(QPoint(placed.left + 3, placed.top + 3));
    view.m_bPrintAll = 0;
    printer.setOutputFileName(dir.filePath("one.pdf"));
    EXPECT_EQ(view.Print(&printer), 1);   // no blank pages after the block
    EXPECT_EQ(PdfPages(dir.filePath("one.pdf")), 1);
    // Print leaves the block at the top; its old place returns only with the screen draw that
    // follows.
    EXPECT_EQ(block->At(0)->GetRect()->top, 0);
    view.viewport()->grab();
    EXPECT_EQ(*block->At(0)->GetRect(), placed);
}

TEST(GlyphViewPrinting, PagesAreCountedOnThePaginatedPage)
{
    QTemporaryDir dir;
    // 29 rows: 3200 units on screen (3 papers), 3480 and more once paginated.
    const QString file = WriteLayout(dir, "rows.xml", R"(<page block-extern="10"/><body>
        <staticglyph data="ID" left="0" top="0" right="700" bottom="100" border="1"/></body>)");
    CRecord rows;
    for (int i = 0; i < 29; ++i)
        rows.SetRecord(i, "ID", QString::number(i));
    TestView view;
    view.CreatePage("rows", file, &rows);
    // Guards the premise: counted from the screen height, the page would need just three papers.
    ASSERT_LT(view.GetPage()->GetHeight(), 3 * 1090);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(96);
    CGlyphView::FitPaper(&printer);
    printer.setOutputFileName(dir.filePath("rows.pdf"));
    // Ten rows need at least 10 x (100 + 10) = 1100 units, more than one paper, so at most nine
    // fit and 29 rows reach a fourth page.
    EXPECT_EQ(view.Print(&printer), 4);
    EXPECT_EQ(PdfPages(dir.filePath("rows.pdf")), 4);
}

TEST(GlyphViewScreenshot, PageWithRowsTableTeethImageAndStrip)
{
    QTemporaryDir dir;
    QImage picture(160, 80, QImage::Format_RGB32);
    picture.fill(QColor(70, 130, 180));
    QPainter pp(&picture);
    pp.setPen(Qt::white);
    pp.drawEllipse(QRect(50, 10, 60, 60));
    pp.end();
    const QString png = dir.filePath("x-ray.png");
    picture.save(png);
    // Cells are named as table:row,column counted from 1, and glyphs placed that way give no
    // rectangle of their own. The image has no cell and is laid over the right end of the table.
    const QString layout = QStringLiteral(R"(<page page-left="20" page-top="20" block-extern="8"/>
<head>
  <staticglyph text="口腔门诊病历" left="0" top="0" right="700" bottom="36" x-align="1" y-align="1" font-size="24" font-bold="1"/>
  <lineglyph left="0" top="40" right="700" bottom="40" border-width="2"/>
</head>
<body>
  <tableglyph id="t" left="0" top="0" right="700" bottom="120" row="3" col="2" col-width="120" border="1"/>
  <staticglyph table-in="t:1,1" text="就诊日期" x-align="1" y-align="1" font-size="14"/>
  <staticglyph id="date" table-in="t:1,2" data="DvcJZRQ" y-align="1" font-size="14" selected="1"/>
  <staticglyph table-in="t:2,1" text="主诉" x-align="1" y-align="1" font-size="14"/>
  <staticglyph id="zs" table-in="t:2,2" data="Note" font-size="14" selected="1"/>
  <staticglyph table-in="t:3,1" text="牙位" x-align="1" y-align="1" font-size="14"/>
  <staticglyph table-in="t:3,2" data="Teeth" font-size="16"/>
  <imageglyph data="Image" left="560" top="4" right="696" bottom="116"/>
</body>
<foot><staticglyph text="医师签名：&y" left="400" top="0" right="700" bottom="24" clrbk-r="240" clrbk-g="240" clrbk-b="240"/></foot>)");
    const QString file = WriteLayout(dir, "page.xml", layout);
    CRecord rows;
    const char *notes[] = {"右上后牙冷热痛一周", "复诊，无不适", "左下智齿冠周红肿"};
    const char *teeth[] = {"*16*17 *26", "*11*12*21", "*38 *46*47"};
    for (int i = 0; i < 3; ++i) {
        rows.SetRecord(i, "DvcJZRQ", QStringLiteral("2026-12-1%1").arg(i));
        rows.SetRecord(i, "Note", QString::fromUtf8(notes[i]));
        rows.SetRecord(i, "Teeth", QString::fromUtf8(teeth[i]));
        rows.SetRecord(i, "Image", png);
    }
    TestView view;
    view.resize(800, 640);
    view.CreatePage("shot", file, &rows);
    RecordingCommand cmd;
    for (const char *caption : {"新增", "修改", "删除", "打印"})
        view.AddButtonCommand(caption, &cmd);
    view.AddButtonCommand(&cmd);
    Glyph *zs = static_cast<Block *>(view.GetPage()->At(1))->At("zs");
    // Selecting a glyph before the grab puts the button strip into the picture.
    view.OnLButtonDown(QPoint(zs->GetRect()->left + 5, zs->GetRect()->top + 5));
    view.OnLButtonUp(QPoint(zs->GetRect()->left + 5, zs->GetRect()->top + 5));
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_FALSE(InkBox(shot, QRect(30, 60, 100, 40)).isEmpty());
    // Saved outside the temporary folder, so the picture remains after the test for viewing by
    // eye; the ink check above only proves that something was drawn near the top left.
    EXPECT_TRUE(shot.save(QStringLiteral(Q8_BIN_DIR "/../pelloran-page.png")));
}

}
