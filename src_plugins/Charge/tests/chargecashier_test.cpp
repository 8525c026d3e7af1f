// The discount statistics, the cashier statistics and the quick statistics
// pane against the fixture server: the rows per cashier and their
// subtotals, the member-card days placed among the receipt days, the ways of
// payment, the bounds of a day, the rights that narrow them, and the pane's
// own figures on the menu bar.
#include "cdlgreason.h"
#include "cdlgreceiver.h"
#include "chargefixture.h"
#include "chargestatqueries.h"
#include "cquickstatpane.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "recordsetlease.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Sets up named staff, a clock at 15 March 2026, the card operation table and a record of message
// boxes. A test writes rows, runs a window and compares the grid's texts, so amounts are checked
// as the user reads them.
class ChargeCashierTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function; without this check the
        // set-up would go on without its tables.
        if (HasFatalFailure())
            return;
        fakes.staffNames = {{"C1", "王收款"}, {"C2", "张收款"}, {"D1", "李医生"}, {userId, "本人"}};
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        // Only the two cashiers are active staff. The doctor and the user have names through fakes
        // but are not in this list.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->push_back({"C1", "王收款"});
            list->push_back({"C2", "张收款"});
        });
        // Reads the member at each call, so a test can change the user's roles between two counts.
        bus.AddHandler(PM_STAFF_GET_SORT, [this](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = sortBits; });
        // Answers at once, so no box waits for a click, and keeps the text for the test to
        // compare.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        params["ChargePayment"] = "2";   // 赠  券 on, 医保卡 off
        // Every amount defaults to 0, so a test names only the columns it cares about.
        ASSERT_TRUE(db.Exec("CREATE TABLE tessimoroper (id int auto_increment PRIMARY KEY, receiver char(32) default '', "
                            "operdate char(19) default '', opertype int default 0, operfee double default 0, "
                            "cash double default 0, bank double default 0, fact_ybcard double default 0, "
                            "fact_gift double default 0, other1 double default 0, other2 double default 0, "
                            "other3 double default 0, other4 double default 0, other5 double default 0)"));
    }
    void TearDown() override
    {
        // Both hooks outlive a test unless cleared: the answerer holds this fixture, and an export
        // chooser may hold a directory local to the test.
        SetMessageBoxAnswerer(nullptr);
        CGridMgr::SetExportFileChooser(nullptr);
        ChargeTablesTest::TearDown();
    }

    // A paid receipt of the branch database taken by cashier C1; more: "column=value" pairs.
    void AddReceipt(const QString &id, const QString &time, const QString &more)
    {
        // A pair in more takes the place of the default, as Receiver='C2' does for receipt B1.
        // Values go into the SQL as written, so texts bring their own quotes.
        const QMap<QString, QString> values = {{"id", "'" + id + "'"}, {"fid", "'" + id + "'"}, {"oper_time", "'" + time + "'"},
                                         {"Client", "'P1'"},   {"Server", "'D1'"},     {"Receiver", "'C1'"},
                                         {"section", "''"},    {"ispayed", "1"}};
        InsertRow(QStringLiteral("receipt"), values, more);
    }
    void AddCardOperation(const QString &receiver, const QString &time, int type, const QString &more)
    {
        const QMap<QString, QString> values = {{"receiver", "'" + receiver + "'"}, {"operdate", "'" + time + "'"},
                                         {"opertype", QString::number(type)}};
        InsertRow(QStringLiteral("tessimoroper"), values, more);
    }
    // Sets the two pickers only; the test still has to run the query.
    static void SetRange(CChargeStatWindow &window, QDate begin, QDate end)
    {
        static_cast<QDateEdit *>(window.Control(1185))->setDate(begin);
        static_cast<QDateEdit *>(window.Control(1186))->setDate(end);
    }
    // Rows from the first data row, their cells of columns joined by "|".
    static QStringList Rows(const CGridCtrl *grid, std::initializer_list<int> columns)
    {
        QStringList rows;
        // Row 0 holds the business dates or the group headings, so the first data row is 2 and
        // entry n of the result is grid row n + 2.
        for (int row = 2; row < grid->GetRowCount(); ++row) {
            QStringList cells;
            for (int c : columns)
                cells << grid->GetItemText(row, c);
            rows << cells.join('|');
        }
        return rows;
    }

    int32_t sortBits = 0;
    QStringList boxes;
};

// Checks grouping by cashier and plan, the bounds of the range, the receipts left out, the export
// and the limit to the user's own receipts.
TEST_F(ChargeCashierTest, DiscountsPerCashierWithSubtotals)
{
    CDlgReason window(Module());
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Run();
    EXPECT_EQ(window.Grid()->GetItemText(0, 0), "营业日期：2026-03-01 - 2026-03-31");
    // A range without receipts still shows a subtotal and a total, both zero.
    EXPECT_EQ(Rows(window.Grid(), {0, 1, 2, 3}), QStringList({"小计||0.00|0", "合计||0.00|0"}));

    // A1 and A2 sit on the first and the last second of the range, and both must count. Their
    // discounts are 100 - 90 = 10 and 200 - 180 = 20, together the 30.00 of the plan's row.
    AddReceipt("A1", "2026-03-01 00:00:00", "fee_total=100;fee_need=90;plan='会员9折'");
    AddReceipt("A2", "2026-03-31 23:59:59", "fee_total=200;fee_need=180;plan='会员9折'");
    AddReceipt("A3", "2026-03-02 10:00:00", "fee_total=50;fee_need=50;plan=''");   // no discount: counted
    AddReceipt("B1", "2026-03-02 10:00:00", "fee_total=30;fee_need=20;plan='老人';Receiver='C2'");
    int left = 0;
    // Each receipt differs from a counted one in a single point: its type, voided, unpaid or of
    // another branch. If one slipped in, the sums below would grow by 50.
    for (const char *kind : {"type=3", "iscancel=1", "ispayed=0", "section='B1'"})
        AddReceipt(QStringLiteral("X%1").arg(++left), "2026-03-05 10:00:00",
                   QStringLiteral("fee_total=100;fee_need=50;plan='会员9折';") + QString::fromLatin1(kind));
    // Midnight after the last day is already outside the range.
    AddReceipt("N1", "2026-04-01 00:00:00", "fee_total=100;fee_need=50;plan='会员9折'");
    window.Run();
    // A3 adds 0.00 but one receipt, so the first subtotal is 30.00 over 3; with B1's 30 - 20 = 10
    // the total is 40.00 over 4.
    EXPECT_EQ(Rows(window.Grid(), {0, 1, 2, 3}),
              QStringList({"王收款||0.00|1", "王收款|会员9折|30.00|2", "小计||30.00|3", "张收款|老人|10.00|1",
                           "小计||10.00|1", "合计||40.00|4"}));
    // The cell shows the name while its cell name keeps the cashier's id.
    EXPECT_EQ(window.Grid()->GetCellName(2, 0), "C1");
    // Row 4 is the first subtotal, the third entry above; row 7 is the total.
    EXPECT_EQ(window.Grid()->GetItemBkColour(4, 1), QColor(255, 255, 200));
    EXPECT_EQ(window.Grid()->GetItemBkColour(7, 3), QColor(156, 225, 245));

    // One cashier chosen; then the export, told only once written.
    static_cast<QComboBox *>(window.Control(2011))->setCurrentIndex(2);
    // Only B1 belongs to the chosen cashier, so plan row, subtotal and total agree.
    window.Run();
    EXPECT_EQ(Rows(window.Grid(), {0, 1, 2, 3}), QStringList({"张收款|老人|10.00|1", "小计||10.00|1", "合计||10.00|1"}));
    QTemporaryDir dir;
    // An empty path stands for a cancelled file dialog: the export returns false and shows no
    // message.
    CGridMgr::SetExportFileChooser([] { return QString(); });
    EXPECT_FALSE(window.ExportGrid());
    CGridMgr::SetExportFileChooser([&dir] { return dir.filePath("reason.xlsx"); });
    EXPECT_TRUE(window.ExportGrid());
    // Two exports ran but only the written one left a message, so the list holds exactly one.
    EXPECT_EQ(boxes, QStringList({"导出完成！"}));

    // Limited to himself: only the user, whatever is chosen.
    AddReceipt("U1", "2026-03-03 10:00:00", "fee_total=10;fee_need=9;plan='会员9折';Receiver='" + userId + "'");
    // A new window is made after the right is set. Its only choice is the user, and of all
    // receipts in the range only U1 remains, with 10 - 9 = 1.00.
    held = {1863};
    CDlgReason own(Module());
    ASSERT_EQ(static_cast<QComboBox *>(own.Control(2011))->count(), 1);
    EXPECT_EQ(static_cast<QComboBox *>(own.Control(2011))->currentText(), "本人");
    SetRange(own, QDate(2026, 3, 1), QDate(2026, 3, 31));
    own.Run();
    EXPECT_EQ(Rows(own.Grid(), {0, 1, 2, 3}), QStringList({"本人|会员9折|1.00|1", "小计||1.00|1", "合计||1.00|1"}));
}

class ChargeCashierDaysTest : public ChargeCashierTest {
protected:
    // Receipts fall on 1, 3 and 4 March and card operations on 2 and 3 March, so one day has both
    // kinds and one has cards alone.
    void AddDays()
    {
        AddReceipt("R1", "2026-03-01 10:00:00", "fee_fact=100;fact_cash=60;fact_creditcard=40");
        // The last second of 3 March. The 20 in fact_ybcard has no column of its own here, so cash
        // 20 and gift 10 do not add up to the 50 of the total.
        AddReceipt("R2", "2026-03-03 23:59:59", "fee_fact=50;fact_cash=20;fact_ybcard=20;fact_gift=10");
        // One second later than R2 and outside a range that ends on 3 March; its 999 would stand
        // out in any sum.
        AddReceipt("R3", "2026-03-04 00:00:00", "fee_fact=999;fact_cash=999");
        AddReceipt("V1", "2026-03-01 11:00:00", "fee_fact=77;fact_cash=77;iscancel=1");
        AddCardOperation("C1", "2026-03-02 09:00:00", 1, "operfee=200;cash=200");
        AddCardOperation("C1", "2026-03-03 09:00:00", 2, "operfee=100;bank=100");
        // Type 10 counts against the cashier: with the 100 of type 2 the card total of the day is
        // 100 - 30 = 70 and its cash is -30.
        AddCardOperation("C1", "2026-03-03 10:00:00", 10, "operfee=30;cash=30");
        AddCardOperation("C1", "2026-03-03 11:00:00", 3, "operfee=55;cash=55");   // a charge paid by card
        AddCardOperation("C2", "2026-03-02 09:00:00", 1, "operfee=80;cash=80");
    }
};

// Checks that card days are merged with receipt days in date order within a cashier's block, and
// that unticking the cards takes them out again.
TEST_F(ChargeCashierDaysTest, CardDaysAmongTheReceiptDays)
{
    AddDays();
    // Set before the window is made, whose grid is checked before any query runs.
    Module().Options().bShowCard = true;
    CDlgReceiver window(Module());
    const CGridCtrl *grid = window.Grid();
    ASSERT_EQ(grid->GetColumnCount(), 18);   // two, then 6 combined, 6 receipt and 4 card columns
    EXPECT_EQ(grid->GetItemText(0, 2), "患者消费实收+会员卡实收");
    EXPECT_EQ(grid->GetItemText(1, 7), "赠  券");
    // The prefix tells the groups apart: the same way of payment is charge_ among the receipts and
    // fill_ among the card operations.
    EXPECT_EQ(grid->GetCellName(1, 13), "charge_fact_gift");
    EXPECT_EQ(grid->GetCellName(1, 17), "fill_fact_gift");
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 3));
    // On 3 March both sources share a row: receipts 50 and cards 70 make 120, cash 20 and -30 make
    // -10. 2 March has cards only and stands between the receipt days with zeros in the receipt
    // group. The first subtotal is 100 + 200 + 120 = 420, and the second cashier's 80 brings the
    // total to 500.
    window.OnQuery();
    // 收款员, 日期, 总计, 现金, 银行卡, 赠券 | 合计, 现 金, 银行卡, 赠券 | 合计, 现 金, 银行卡
    EXPECT_EQ(Rows(grid, {0, 1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16}),
              QStringList({"王收款|2026-03-01|100.00|60.00|40.00|0.00|100.00|60.00|40.00|0.00|0.00|0.00|0.00",
                           "王收款|2026-03-02|200.00|200.00|0.00|0.00|0.00|0.00|0.00|0.00|200.00|200.00|0.00",
                           "王收款|2026-03-03|120.00|-10.00|100.00|10.00|50.00|20.00|0.00|10.00|70.00|-30.00|100.00",
                           "|小计|420.00|250.00|140.00|10.00|150.00|80.00|40.00|10.00|270.00|170.00|100.00",
                           "张收款|2026-03-02|80.00|80.00|0.00|0.00|0.00|0.00|0.00|0.00|80.00|80.00|0.00",
                           "|小计|80.00|80.00|0.00|0.00|0.00|0.00|0.00|0.00|80.00|80.00|0.00",
                           "总合计||500.00|330.00|140.00|10.00|150.00|80.00|40.00|10.00|350.00|250.00|100.00"}));
    // Row 3 is the day with card operations alone; it must carry the cashier's id like a row made
    // from receipts.
    EXPECT_EQ(grid->GetCellName(3, 0), "C1");
    EXPECT_EQ(grid->GetItemBkColour(8, 0), QColor(255, 220, 220));
    // The total column of each of the three groups is marked in the last row, which is row 8.
    for (int col : {2, 8, 14})
        EXPECT_EQ(grid->GetItemBkColour(8, col), QColor(156, 225, 245)) << col;
    EXPECT_EQ(grid->GetItemBkColour(5, 3), QColor(255, 255, 200));

    // A card day before every receipt day of its cashier stays in his block.
    AddCardOperation("C1", "2026-02-28 09:00:00", 1, "operfee=5;cash=5");
    SetRange(window, QDate(2026, 2, 28), QDate(2026, 3, 3));
    window.OnQuery();
    // The new day comes first and joins the subtotal: 5 + 0 + 200 + 70 = 275.
    EXPECT_EQ(Rows(grid, {0, 1, 14}).mid(0, 5),
              QStringList({"王收款|2026-02-28|5.00", "王收款|2026-03-01|0.00", "王收款|2026-03-02|200.00",
                           "王收款|2026-03-03|70.00", "|小计|275.00"}));

    // Unticked: the receipts' group only, and the choice is kept.
    static_cast<QCheckBox *>(window.Control(2075))->setChecked(false);
    // The tick is written to the module's options at once, without a query.
    EXPECT_FALSE(Module().Options().bShowCard);
    // Two leading columns and one group of six remain. The grid is rebuilt with its two heading
    // rows only, so the figures are gone until the next query.
    EXPECT_EQ(grid->GetColumnCount(), 8);
    EXPECT_EQ(grid->GetRowCount(), 2);
    // Without cards 2 March disappears, and so does the second cashier, who has no receipt; 100 +
    // 50 = 150 is left.
    window.OnQuery();
    EXPECT_EQ(Rows(grid, {0, 1, 2, 3, 4, 7}),
              QStringList({"王收款|2026-03-01|100.00|60.00|40.00|0.00", "王收款|2026-03-03|50.00|20.00|0.00|10.00",
                           "|小计|150.00|80.00|40.00|10.00", "总合计||150.00|80.00|40.00|10.00"}));
}

// With no receipt at all, the cashier's block has to come from the card operations alone.
TEST_F(ChargeCashierDaysTest, CardOperationsOnly)
{
    AddCardOperation("C2", "2026-03-02 09:00:00", 1, "operfee=80;cash=80");
    Module().Options().bShowCard = true;
    CDlgReceiver window(Module());
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 3));
    window.OnQuery();
    EXPECT_EQ(Rows(window.Grid(), {0, 1, 2, 14}),
              QStringList({"张收款|2026-03-02|80.00|80.00", "|小计|80.00|80.00", "总合计||80.00|80.00"}));
}

// The pane is reached through a static Instance(), so it is removed after each test; otherwise the
// next one could start with the figures of the last.
class ChargeQuickPaneTest : public ChargeCashierTest {
protected:
    void TearDown() override
    {
        // Goes before the base teardown, while the fixture still stands; delete does nothing if
        // Instance() is null.
        delete CQuickStatPane::Instance();
        ChargeCashierTest::TearDown();
    }
};

// The host gives the pane back at its exit; left alive past the module's
// unloading, Qt would touch it through vanished code at the very end.
TEST_F(ChargeQuickPaneTest, PaneGoesWithTheModule)
{
    // The handler plays the host, which takes over the icon it is handed and has to delete it.
    bus.AddHandler(PM_UI_ADD_PAGE, [](intptr_t a, intptr_t) { delete reinterpret_cast<const PAGE_ITEM *>(a)->icon; });
    // Mode 0 is the one in which a login makes the pane; with 1 there is none, as the next test
    // shows.
    bus.AddHandler(PM_HOST_GET_SELFMODE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 0; });
    Module().OnUserLogin();
    // A QPointer turns null when its object is deleted, so the check after the reset does not
    // touch freed memory.
    const QPointer<CQuickStatPane> pane = CQuickStatPane::Instance();
    ASSERT_FALSE(pane.isNull());
    module.reset();
    EXPECT_TRUE(pane.isNull());
}

// Checks when the pane is added, which receipts count for each role, and that the doctor's figure
// equals the one of the staff statistics.
TEST_F(ChargeQuickPaneTest, OwnTakingsOfTheDay)
{
    QList<QWidget *> panes;
    QList<char> kinds;
    // Records each page the module adds along with the kind that the second argument points at.
    bus.AddHandler(PM_UI_ADD_PAGE, [&](intptr_t a, intptr_t b) {
        panes << reinterpret_cast<const PAGE_ITEM *>(a)->window;
        kinds << *reinterpret_cast<char *>(b);
        delete reinterpret_cast<const PAGE_ITEM *>(a)->icon;
    });
    int32_t selfMode = 1;
    bus.AddHandler(PM_HOST_GET_SELFMODE, [&selfMode](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = selfMode; });
    Module().OnUserLogin();
    EXPECT_TRUE(panes.isEmpty());   // stand-alone: no pane
    selfMode = 0;
    // A second login adds the page again but hands over the same pane, hence two equal entries.
    Module().OnUserLogin();
    Module().OnUserLogin();
    ASSERT_EQ(panes.size(), 2);
    EXPECT_EQ(panes[0], panes[1]);
    EXPECT_EQ(kinds, QList<char>({PAGE_PANE, PAGE_PANE}));
    CQuickStatPane *pane = CQuickStatPane::Instance();
    ASSERT_EQ(pane, panes[0]);
    EXPECT_EQ(pane->ShownTexts(), QStringList({"【收费快捷统计】", "暂无统计数据"}));

    const QString me = "'" + userId + "'";
    // The doctor's figure sums fee_fact by Server: R1's 100.4 and R2's 50 make 150.4, shown as
    // 150. R1 was taken by C1 and does not count for the user as cashier.
    AddReceipt("R1", "2026-03-15 00:00:00", "fee_fact=100.4;fact_cash=100.4;Server=" + me);
    AddReceipt("R2", "2026-03-15 23:59:59", "fee_fact=50;fact_cash=20;Receiver=" + me + ";Server=" + me);
    // Midnight of the next day, outside the day that is counted.
    AddReceipt("R3", "2026-03-16 00:00:00", "fee_fact=999;fact_cash=999;Server=" + me + ";Receiver=" + me);
    // The cashier's figure sums the cash: 20 of R2 and 30 of R4 make 50, where fee_fact would give
    // 80.
    AddReceipt("R4", "2026-03-15 12:00:00", "fee_fact=30;fact_cash=30;Receiver=" + me);
    // A refund request turned down: a voided receipt with negated amounts.
    AddReceipt("Q1", "2026-03-15 13:00:00", "fee_fact=-100;fact_cash=-100;iscancel=1;type=3;Server=" + me + ";Receiver=" + me);
    // A void and its counter-receipt cancel out.
    AddReceipt("W1", "2026-03-15 14:00:00", "fee_fact=40;fact_cash=40;iscancel=1;Server=" + me);
    AddReceipt("W2", "2026-03-15 14:00:00", "fee_fact=-40;fact_cash=-40;iscancel=1;Server=" + me);

    // Without right 247: refused, figures kept.
    sortBits = WORKER_SORT_DOCTOR | WORKER_SORT_CASHIER;
    // The roles are already set here, so only the missing right can keep the texts as they were.
    pane->Count();
    EXPECT_EQ(pane->ShownTexts(), QStringList({"【收费快捷统计】", "暂无统计数据"}));
    // The right is asked for at each count, so the same pane now shows figures.
    held.insert(247);
    pane->Count();
    EXPECT_EQ(pane->ShownTexts(), QStringList({"【收费快捷统计】", "医生", "150", "收款员", "50"}));
    // The doctor's figure is 收费统计's 实收金额 of that doctor and day.
    ChargeStatQueries::StaffSumRequest request;
    request.begin = request.end = QDate(2026, 3, 15);
    request.staffColumn = QStringLiteral("server");
    // No narrowing by branch or staff; the user's row is picked from the result below.
    request.branchCondition = request.staffCondition = QStringLiteral("1=1");
    request.sumColumns = {QStringLiteral("fee_fact")};
    QList<ChargeStatQueries::StaffSumRow> sums;
    {
        // The block gives the lease back as soon as the sums are read.
        CRecordsetLease rs(&CTestBus::BusSend);
        ASSERT_TRUE(ChargeStatQueries::SumByStaff(rs.Get(), request, sums));
    }
    // Stays 0 if the result has no row for the user, and the comparison with 150 then fails.
    double statistic = 0;
    for (const ChargeStatQueries::StaffSumRow &row : sums)
        if (row.staffId == userId)
            statistic = row.sums.value(QStringLiteral("fee_fact"));
    // Rounded to whole units as in the pane, since the sum itself is 150.4.
    EXPECT_EQ(QString::number(statistic, 'f', 0), "150");
    pane->resize(300, 72);
    // Leaves a picture in the build directory to look at; nothing is compared with it.
    pane->grab().save(QStringLiteral(Q8_BUILD_DIR "/quick-stat-pane.png"));

    // Other roles replace the earlier lines. No receipt names the user in either of them, so both
    // show 0 and are not left out.
    sortBits = WORKER_SORT_NURSE | WORKER_SORT_ASSISTANT_DOCTOR;
    pane->Count();
    EXPECT_EQ(pane->ShownTexts(), QStringList({"【收费快捷统计】", "助理医生", "0", "护士", "0"}));
    // Without any role the pane returns to its empty text, unlike the refused count above, which
    // left the texts alone.
    sortBits = 0;
    pane->Count();
    EXPECT_EQ(pane->ShownTexts(), QStringList({"【收费快捷统计】", "暂无统计数据"}));
}

} // namespace
