// The cases list: its operations on rows, folding, the notifications, the
// tooth crosses, printing to PDF and a picture of it in the build folder.
#include "cardlayout.h"
#include "tarrow.h"
#include "toothnotation.h"

#include <QFile>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// In the order of _DATA_ROW::text, so index 5 names the diagnosis and 9 the doctor's remark.
const char *const kCaptions[] = {"主  诉", "现病史", "既往史", "检  查", "辅助检查",
                                  "诊  断", "治  疗", "医  嘱", "自定义", "医生备注"};

// Fills texts 0, 5 and 6 and leaves the other seven empty; the line counts below rest on that.
// folded keeps its default of 1, so cards start folded unless a test opens them.
_DATA_ROW Row(const QString &id, const QString &date)
{
    _DATA_ROW row;
    row.id = id;
    row.patientName = QStringLiteral("张三");
    row.recordNumber = QStringLiteral("20240001");
    row.date = date;
    row.doctorName = QStringLiteral("李医生");
    for (int i = 0; i < _DATA_ROW::kTexts; ++i)
        row.caption[i] = QString::fromUtf8(kCaptions[i]);
    row.text[0] = QStringLiteral("右下后牙咬合痛三天 *46*47");
    row.text[5] = QStringLiteral("*46 急性牙髓炎");
    row.text[6] = QStringLiteral("开髓引流，*11*12*21 洁治");
    return row;
}

QStringList Ids(CTarrow &list)
{
    QStringList ids;
    for (int i = 0; i < list.GetRowCount(); ++i)
        ids << list.GetRowAt(i)->id;
    return ids;
}

// Counts page objects by the character after "/Page", so the page tree's "/Type /Pages" isn't
// counted. An unreadable file gives -1, which no page count can equal.
int PdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
               pdf.count("/Type /Page/") + pdf.count("/Type /Page>"));
}

// Reuses one row object with changing ids: had the list kept a pointer to it instead of a copy,
// all three cards would show the same id.
TEST(CasesList, RowsAreCopiedPlacedFoundAndRemoved)
{
    CTarrow list;
    _DATA_ROW row = Row("r1", "2024-01-05");
    list.InsertRow(&row, true);
    row.id = "r2";
    list.InsertRow(&row, true);    // appended
    row.id = "r0";
    list.InsertRow(&row, false);   // put first
    // A null row is ignored and leaves the order unchanged.
    list.InsertRow(nullptr, true);
    EXPECT_EQ(Ids(list), QStringList({"r0", "r1", "r2"}));
    // The list's own copy: the caller's row changes nothing, the copy changes in place.
    row.date = "1999-01-01";
    ASSERT_TRUE(list.GetRow("r1"));
    EXPECT_EQ(list.GetRow("r1")->date, QStringLiteral("2024-01-05"));
    list.GetRow("r1")->type = QStringLiteral("根管");
    EXPECT_EQ(list.GetRowAt(1)->type, QStringLiteral("根管"));
    EXPECT_EQ(list.GetRow("nope"), nullptr);
    list.DeleteRow("r1");
    list.DeleteRow("nope");
    EXPECT_EQ(Ids(list), QStringList({"r0", "r2"}));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetRowCount(), 0);
}

TEST(CasesList, FoldingHidesSectionsAndEmptySectionsHideByOption)
{
    CardStyle style;
    CCardLayout layout(style, 600);
    _DATA_ROW row = Row("r1", "2024-01-05");
    // Lay goes by its argument, not by the row's own folded flag, which is 1 in both calls.
    EXPECT_EQ(layout.Lay(row, true).size(), 1);   // header only
    EXPECT_EQ(layout.Lay(row, false).size(), 4);  // header and three texts
    // The layout holds its own copy of the style, so the changed option needs a new one. Ten
    // sections plus the header, each on one line at width 600, make 11.
    style.hideEmpty = false;
    CCardLayout all(style, 600);
    EXPECT_EQ(all.Lay(row, false).size(), 11);
    // An empty record class and assistant drop out together with their labels and blanks.
    EXPECT_EQ(CCardLayout::HeaderText(row), QStringLiteral("2024-01-05  复诊  医生：李医生"));
    row.origin = 1;
    row.type = QStringLiteral("根管");
    row.assistName = QStringLiteral("王");
    row.remote = 1;
    EXPECT_EQ(CCardLayout::HeaderText(row), QStringLiteral("2024-01-05  初诊  根管  医生：李医生  助理：王  [远程]"));
    row.patientName = QStringLiteral("王小明");
    row.recordNumber = QStringLiteral("0007");
    EXPECT_EQ(CCardLayout::HeaderText(row, true),
              QStringLiteral("2024-01-05  患者：王小明  病历号：0007  初诊  根管  医生：李医生  助理：王  [远程]"));
    style.patientHeader = true;   // a list of many patients' records
    EXPECT_EQ(CCardLayout(style, 600).Lay(row, true).first().pieces.first().text, CCardLayout::HeaderText(row, true));

    CTarrow list;
    list.resize(500, 400);
    for (int i = 0; i < 3; ++i) {
        _DATA_ROW card = Row(QString::number(i), "2024-01-05");
        list.InsertRow(&card, true);
    }
    list.SetAllFold(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetRowAt(i)->folded, 0);
    list.SetAllFold(true);
    EXPECT_EQ(list.GetRowAt(2)->folded, 1);
}

TEST(CasesList, ClicksSelectAndTellTheRow)
{
    CTarrow list;
    list.resize(500, 400);
    list.show();
    for (const char *id : {"a", "b"}) {
        _DATA_ROW row = Row(id, "2024-01-05");
        list.InsertRow(&row, true);
    }
    // The default options include PickMulti, so it has to be turned off for the second click to
    // clear the first selection.
    list.SetOptions(CTarrow::HideEmpty);   // one card at a time
    list.Refresh();
    QSignalSpy spy(&list, &CTarrow::notify);
    // The centre lies far to the right of x 30, where the strip of the fold mark ends, so this
    // click selects.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(0).center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(1).center());
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 5);
    EXPECT_EQ(spy[0][1].value<_DATA_ROW *>(), list.GetRowAt(0));
    EXPECT_EQ(spy[1][1].value<_DATA_ROW *>(), list.GetRowAt(1));
    EXPECT_FALSE(list.IsSelected(list.GetRowAt(0)));
    EXPECT_TRUE(list.IsSelected(list.GetRowAt(1)));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(0).center());
    EXPECT_EQ(spy.last()[0].toInt(), 4);
    EXPECT_EQ(spy.last()[1].value<_DATA_ROW *>(), list.GetRowAt(0));
    // With multi-pick clicks add to the selection; the fold mark folds without a notification.
    list.SetOptions(CTarrow::HideEmpty | CTarrow::PickMulti);
    list.Refresh();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(1).center());
    // Card 0 is still selected from the double click, since changing options doesn't touch the
    // selection.
    EXPECT_TRUE(list.IsSelected(list.GetRowAt(0)));
    EXPECT_TRUE(list.IsSelected(list.GetRowAt(1)));
    const qsizetype told = spy.size();
    // With the gap of 6 this lands at x 14, inside the fold strip, and 14 pixels below the card's
    // top, within padding plus header line.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(0).topLeft() + QPoint(8, 14));
    EXPECT_EQ(list.GetRowAt(0)->folded, 0);
    EXPECT_EQ(spy.size(), told);
}

TEST(CasesList, ToothRunsGroupBySideAndJaw)
{
    // In a token the first digit picks the quadrant and the second the tooth: 1 and 5 are upper
    // right, 2 and 6 upper left, 3 lower left, 4 lower right. The right side is listed from the
    // outermost tooth to the middle, so *11*12 gives 2, 1. consumed counts the characters of the
    // run, three for each token, so "*11 *41" stops at 3.
    const struct {
        const char *text;
        bool roman;
        bool upper;
        QStringList right;
        QStringList left;
        int consumed;
    } cases[] = {
        {"*11*12*21", false, true, {"2", "1"}, {"1"}, 9},
        {"*11 *41", false, true, {"1"}, {}, 3},    // the lower jaw starts a run of its own
        {"*51*52*56", false, true, {"6", "B", "A"}, {}, 9},
        {"*54*65", true, true, {"IV"}, {"V"}, 6},
        {"*46*35*47", false, false, {"7", "6"}, {"5"}, 9},
        {"*19", false, true, {}, {}, 0},
    };
    for (const auto &c : cases) {
        const ToothNotation::Run run = ToothNotation::ReadRun(QString::fromUtf8(c.text), c.roman);
        EXPECT_EQ(run.consumed, c.consumed) << c.text;
        if (c.consumed == 0)
            continue;
        EXPECT_EQ(run.upper, c.upper) << c.text;
        EXPECT_EQ(run.right, c.right) << c.text;
        EXPECT_EQ(run.left, c.left) << c.text;
    }
    EXPECT_FALSE(ToothNotation::IsToothToken("*19", 0));
    EXPECT_TRUE(ToothNotation::IsToothToken("ab*88", 2));
}

TEST(CasesList, PrintsAllOrSelectedCardsToPdf)
{
    QTemporaryDir dir;
    CTarrow list;
    list.resize(600, 400);
    list.title = QStringLiteral("门诊病历");
    list.tailNote = QStringLiteral("第一行\r\n第二行");
    list.SetOptions(CTarrow::HideEmpty | CTarrow::PrintTail | CTarrow::NoteInfo | CTarrow::MorePatient |
                    CTarrow::PenThick);
    for (int i = 0; i < 40; ++i) {
        // The day wraps after 28 and is padded to two digits: card 27 gets 28 and card 28 gets 01
        // again.
        _DATA_ROW row = Row(QString::number(i), QStringLiteral("2024-01-%1").arg(i % 28 + 1, 2, 10, QChar(u'0')));
        list.InsertRow(&row, true);
    }
    // Each call has a printer of its own, because the output file is set on it. Passing it in also
    // keeps Print from opening its dialog, which would block the test.
    const auto print = [&](int mode, const QString &name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath(name));
        return list.Print(mode, &printer);
    };
    EXPECT_EQ(print(1, "none.pdf"), 0);   // nothing selected
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    const int all = print(0, "all.pdf");
    EXPECT_GE(all, 3);
    // The returned number is checked against the pages really in the file.
    EXPECT_EQ(PdfPages(dir.filePath("all.pdf")), all);

    list.show();
    list.Refresh();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(0).center());
    ASSERT_TRUE(list.IsSelected(list.GetRowAt(0)));
    EXPECT_EQ(print(1, "one.pdf"), 1);
    EXPECT_EQ(PdfPages(dir.filePath("one.pdf")), 1);
}

TEST(CasesList, ScreenshotOfOpenAndFoldedCards)
{
    CTarrow list;
    list.resize(640, 480);
    list.SetOptions(CTarrow::HideEmpty | CTarrow::BigFont | CTarrow::Roman);
    _DATA_ROW row = Row("a", "2024-03-01");
    row.origin = 1;
    row.type = QStringLiteral("牙体牙髓");
    row.text[3] = QStringLiteral("*54*55 龋坏，*84 松动I度");
    row.folded = 0;
    list.InsertRow(&row, true);
    row.id = "b";
    row.date = "2024-02-01";
    row.remote = 1;
    row.folded = 1;
    list.InsertRow(&row, true);
    // The same object is changed and inserted again, so fields not set anew carry over; remote and
    // folded are therefore set back for the third card.
    row.id = "c";
    row.remote = 0;
    row.folded = 0;
    // In the source \\n stands for a backslash followed by n, two characters, which the layout
    // also breaks at.
    row.text[6] = QStringLiteral("根管预备\\n封药 *36*37");
    list.InsertRow(&row, true);
    list.show();
    list.Refresh();
    const QString path = QStringLiteral(Q8_BIN_DIR "/../caseslist.png");
    EXPECT_TRUE(list.grab().save(path));
}

} // namespace
