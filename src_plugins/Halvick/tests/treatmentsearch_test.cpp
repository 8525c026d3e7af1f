// The three search pages against records on the server, filling a grid that
// stands in for the search window's.
#include "halvickfixture.h"

#include "gridctrl.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSet>

namespace {

// Runs the module's search pages as the search window would, and reads the grid they fill. Run
// sets a page's dates and text and sends PM_SEARCH_RUN_PAGE; the page asks for the grid over the
// bus, and the other handlers supply numbers, phones, rights and the scope condition. Column and
// Total then read the result. The handlers look at withWindow, held and scope on each call, so a
// test can change them between two runs.
class HalvickSearchTest : public HalvickDatabaseTest {
protected:
    void SetUp() override
    {
        HalvickDatabaseTest::SetUp();
        UpgradeAll();
        bus.AddHandler(PM_SEARCH_GET_GRID, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<CGridCtrl **>(b) = withWindow ? &grid : nullptr;
        });
        // The number is built from the id that was asked for, so N-p1 in a cell shows that the
        // page passed the right patient.
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("N-") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "13800000000"; });
        held = {201};
        fakes.Install(bus, CTestFakes::Rights);
        bus.AddHandler(PM_STAFF_GET_SCOPE_CONDITION, [this](intptr_t, intptr_t b) {
            *reinterpret_cast<QString *>(b) = scope;
        });
        patientNames = {{"p1", "张三"}, {"p2", "李四"}};
        workerNames = {{"d1", "王医生"}, {"d2", "赵医生"}};
        // r1 and r2 hold the same two words in opposite order, so a search that ignored the order
        // would find both.
        ASSERT_TRUE(db.Exec("INSERT INTO treatment(id,patient,doctor,date,ZD,ZL) VALUES"
                            "('r1','p1','d1','20240105','牙髓炎 急性','开髓'),"
                            "('r2','p2','d2','20240210','急性 牙髓炎','拔除'),"
                            "('r3','p1','d2','20240301','根尖周炎','根管治疗')"));
        // Run indexes this list without a check, so a wrong count has to stop the test here.
        ASSERT_EQ(searchPages.size(), 4u);
    }

    // Runs a page; returns the page number left.
    int Run(int index, const QDate &from, const QDate &to, const QString &text = QString())
    {
        QWidget *page = searchPages[index];
        // Relies on the page's from date being found before its to date.
        const QList<QDateEdit *> dates = page->findChildren<QDateEdit *>();
        dates.value(0)->setDate(from);
        dates.value(1)->setDate(to);
        // A date edit has a line edit inside it, which a recursive search could return instead of
        // the page's own text field. A page without a text field skips this.
        if (auto *edit = page->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            edit->setText(text);
        // A page that was run sets this to 0; a 1 that comes back means nobody took the message.
        int pageNumber = 1;
        bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(page), reinterpret_cast<intptr_t>(&pageNumber));
        return pageNumber;
    }
    QStringList Column(int col)
    {
        QStringList texts;
        // Leaves out the header in row 0 and the total in the last row. A grid with headers alone
        // gives an empty list.
        for (int row = 1; row < grid.GetRowCount() - 1; ++row)
            texts << grid.GetItemText(row, col);
        return texts;
    }
    QString Total() { return grid.GetItemText(grid.GetRowCount() - 1, 2); }

    CGridCtrl grid;
    bool withWindow = true;
    // Refers to the set that the rights handler answers from, so changing it here is enough.
    QSet<int> &held = fakes.heldRights;
    QString scope;
};

const QDate kJanuary(2024, 1, 1);
const QDate kDecember(2024, 12, 31);

TEST_F(HalvickSearchTest, WordsMustComeInTheirOrder)
{
    EXPECT_EQ(Run(2, kJanuary, kDecember, QStringLiteral("牙髓 急性")), 0);
    EXPECT_EQ(grid.GetItemText(0, 4), QStringLiteral("诊断结果"));
    EXPECT_EQ(Column(4), QStringList({"牙髓炎 急性"}));
    EXPECT_EQ(Column(2), QStringList({"张三"}));
    EXPECT_EQ(Column(1), QStringList({"N-p1"}));
    EXPECT_EQ(Column(5), QStringList({"王医生"}));
    // The row's first cell carries the patient id as its memo, beside the visible texts.
    EXPECT_EQ(grid.GetItemMemo(1, 0), QStringLiteral("p1"));
    EXPECT_EQ(Total(), QStringLiteral("1位"));
    EXPECT_EQ(grid.GetItemText(grid.GetRowCount() - 1, 1), QStringLiteral("合 计"));
    // The full-width comma parts words as the space does, and the turned order now finds r2
    // instead of r1.
    Run(2, kJanuary, kDecember, QStringLiteral("急性，牙髓"));
    EXPECT_EQ(Column(4), QStringList({"急性 牙髓炎"}));
    // A quote in the text is only a character.
    Run(3, kJanuary, kDecember, QStringLiteral("开' or '1'='1"));
    EXPECT_EQ(Total(), QStringLiteral("0位"));
    Run(3, kJanuary, kDecember, QStringLiteral("根管"));
    EXPECT_EQ(grid.GetItemText(0, 4), QStringLiteral("治疗记录"));
    EXPECT_EQ(Column(4), QStringList({"根管治疗"}));
}

TEST_F(HalvickSearchTest, EmptyTextLeavesHeadersAndWrongRangeNobody)
{
    Run(2, kJanuary, kDecember);
    // An empty text stops before the search, so there is not even a total row; the reversed range
    // below does search and gets a total of nobody.
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("病历号"));
    Run(1, kDecember, kJanuary);
    EXPECT_EQ(Total(), QStringLiteral("0位"));
    // Without the search window nothing happens, and the page still counts as run.
    withWindow = false;
    // A mark in the header: any page that touched the grid would have written 病历号 over it.
    grid.SetItemText(0, 1, "x");
    EXPECT_EQ(Run(1, kJanuary, kDecember), 0);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("x"));
}

TEST_F(HalvickSearchTest, VisitsByDateHidePhonesAndKeepToTheScope)
{
    held.clear();
    // The scope is a piece of SQL condition and drops r1, which belongs to d1. Without right 201
    // the phones are masked.
    scope = QStringLiteral("doctor='d2'");
    Run(1, kJanuary, kDecember);
    EXPECT_EQ(grid.GetItemText(0, 5), QStringLiteral("就诊医生"));
    EXPECT_EQ(Column(4), QStringList({"20240210", "20240301"}));
    EXPECT_EQ(Column(3), QStringList({"******", "******"}));
    scope.clear();
    held = {201};
    // Both ends of the range count: r1 lies on the first day and r2 on the last.
    Run(1, QDate(2024, 1, 5), QDate(2024, 2, 10));
    EXPECT_EQ(Column(4), QStringList({"20240105", "20240210"}));
    EXPECT_EQ(Column(3), QStringList({"13800000000", "13800000000"}));
    // Another module's page is not ours: the number stays.
    int pageNumber = 1;
    // A plain widget that is not among searchPages.
    QWidget other;
    bus.Send(PM_SEARCH_RUN_PAGE, reinterpret_cast<intptr_t>(&other), reinterpret_cast<intptr_t>(&pageNumber));
    EXPECT_EQ(pageNumber, 1);
}

} // namespace
