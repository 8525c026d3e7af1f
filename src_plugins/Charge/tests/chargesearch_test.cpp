// The charge pages of the combined search window against the fixture
// server: what each page finds, typed input that cannot change a statement,
// screens of 100 and masking; the cash-out page and its guarded deletion.
#include "chargesearchfixture.h"

#include "cdlgsearchbalance.h"
#include "cdlgsearchbillno.h"
#include "cdlgsearchchargeout.h"
#include "cdlgsearchdebt.h"
#include "cdlgsearchdoctor.h"
#include "cdlgsearchfee.h"
#include "cdlgsearchnote.h"
#include "cdlgsearchtotal.h"
#include "listpatientcases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

// The pages fetch their grid over the bus and get the fixture's `grid`, so a test sets a page's
// controls, runs it and then reads `grid`. Rights are wide open except where `deniedRights` takes
// one back; tests append 201 to that list to see mobiles replaced by asterisks.
class ChargeSearchPageTest : public ChargeSearchFixture {
protected:
    void SetUp() override
    {
        ChargeSearchFixture::SetUp();
        fakes.holdsEveryRight = true;
        fakes.deniedRights = {1862, 1863};   // no staff scope
    }
    // Controls are looked up by object name, which here is a number as text. Both the name and the
    // type `Edit` must match, since `findChild` gives nullptr otherwise and callers use the result
    // at once.
    template <class Edit>
    static Edit *Find(QWidget &page, const char *name)
    {
        return page.findChild<Edit *>(QString::fromLatin1(name));
    }
    // Runs screen page; answers the screen number afterwards.
    int RunPage(CChargeSearchPage &page, int screen = 0)
    {
        // `Run` takes the screen to show and writes its answer into the same variable. A full
        // screen leaves the number as it was; the last screen lowers it by one. So screen 0 comes
        // back as 0 when there may be more and as -1 when there is not.
        int32_t number = screen;
        page.Run(&number);
        return number;
    }
    static void SetRange(QWidget &page, QDate from, QDate to)
    {
        Find<QDateEdit>(page, "1185")->setDate(from);
        Find<QDateEdit>(page, "1186")->setDate(to);
    }
};

// The voided receipt is still found and its 80.00 still counts in the totals. The third case would
// match both receipts if its quotes ended the SQL string, because '1'='1' is true for each row;
// zero hits show that it was compared as a plain bill number.
TEST_F(ChargeSearchPageTest, BillNumbersFindVoidedAndQuotesStayText)
{
    AddReceipt("R1", "000123", "P1", "2026-03-02 09:00:00", "fee_fact=80;ispayed=1;iscancel=1;Server='D1'");
    AddReceipt("R2", "000124", "P2", "2026-03-02 09:00:00", "fee_fact=50");
    CDlgSearchBillNo page(&CTestBus::BusSend);
    const struct {
        const char *typed;
        QStringList rows;
    } cases[] = {
        {"000123", {"|000123|NoP1|患者P1|80.00|李医生|已付费,作废|139P1", "|合计|1位||80.00|||"}},
        {"000124", {"|000124|NoP2|患者P2|50.00||未付费,正常|139P2", "|合计|1位||50.00|||"}},
        {"1' or '1'='1", {"|合计|0位||0.00|||"}},
    };
    // One page object serves all cases, so each run must also replace the rows that the one before
    // it left in the grid.
    for (const auto &c : cases) {
        Find<QLineEdit>(page, "3041")->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(RunPage(page), -1) << c.typed;
        EXPECT_EQ(Rows(), c.rows) << c.typed;
    }
    // The last case found nothing, so row 1 is the totals row here.
    EXPECT_EQ(grid.GetItemMemo(1, 0), QString());   // the totals row carries no patient
}

TEST_F(ChargeSearchPageTest, BalanceAndTotalTakeOnlyNumbersAndOperators)
{
    // The four balances lie on both sides of zero and at zero itself, so a wrong comparison
    // operator changes the count. By default the balance page takes P1 and P2 only: -50 and -10
    // give -60.00, and their sums 20 and 100 give 120.00.
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client, balance, sum) VALUES "
                        "('T1','P1',-10,100),('T2','P2',-50,20),('T3','P3',0,500),('T4','P4',20,1500)"));
    CDlgSearchBalance balance(&CTestBus::BusSend);
    EXPECT_EQ(RunPage(balance), -1);   // the defaults: debtors, lowest first
    EXPECT_EQ(Rows(), (QStringList{"|NoP2|患者P2|139P2|-50.00|20.00", "|NoP1|患者P1|139P1|-10.00|100.00",
                                   "|合计|2位||-60.00|120.00"}));
    // The memo of column 0 holds the patient's id, which none of the visible cells shows by
    // itself.
    EXPECT_EQ(grid.GetItemMemo(1, 0), QStringLiteral("P2"));

    CDlgSearchTotal total(&CTestBus::BusSend);
    EXPECT_EQ(RunPage(total), -1);
    // P4 with 1500 is left out by the page's default limits; the other three sums give 20 + 100 +
    // 500 = 620.00.
    EXPECT_EQ(Rows(1), (QStringList{"NoP2|患者P2|-50.00|20.00|139P2", "NoP1|患者P1|-10.00|100.00|139P1",
                                    "NoP3|患者P3|0.00|500.00|139P3", "合计|3位|-60.00|620.00|"}));

    // Text that is no number makes no statement: the header alone, no next screen.
    const struct {
        // Both pages fit in this one pointer type. The `static_cast` back to `CChargeSearchPage`
        // in the loop is valid only while each entry points to such a page.
        QWidget *page;
        const char *edit;
        const char *typed;
    } refused[] = {
        {&balance, "1108", "abc"}, {&balance, "1108", "0 or 1=1"}, {&total, "1095", ""}, {&total, "1096", "1e3) or (1"},
    };
    for (const auto &c : refused) {
        Find<QLineEdit>(*c.page, c.edit)->setText(QString::fromUtf8(c.typed));
        // Five rows are put in beforehand so that a count of 1 afterwards proves the refused run
        // cleared the grid, and did not merely leave an empty one alone.
        grid.SetRowCount(5);
        // Starting from screen 2, the answer 1 is the usual sign for "no next screen".
        EXPECT_EQ(RunPage(*static_cast<CChargeSearchPage *>(c.page), 2), 1) << c.typed;
        EXPECT_EQ(grid.GetRowCount(), 1) << c.typed;
        // A valid number goes back in before the next case. Otherwise the empty 1095 would still
        // be there when 1096 is tried, and the page would refuse for the wrong reason.
        Find<QLineEdit>(*c.page, c.edit)->setText(QStringLiteral("0"));
    }
    Find<QLineEdit>(total, "1096")->setText(QStringLiteral("1000"));
    // Edit 1108 still holds the "0" from the loop, so the condition is now a balance of at least
    // 0. Two patients fit, which puts the totals in row 3.
    Find<QComboBox>(balance, "1078")->setCurrentText(QStringLiteral(">="));
    RunPage(balance);
    EXPECT_EQ(grid.GetItemText(3, 2), QStringLiteral("2位"));   // 0 and 20
}

// The receipts sit right at the bounds: R1 in the last second of March, R2 one second later in
// April, R3 a minute before 10:00 on the first day and R4 exactly at 10:00.
TEST_F(ChargeSearchPageTest, DatedPagesKeepTheirDayAndTimeBounds)
{
    AddReceipt("R1", "1", "P1", "2026-03-31 23:59:59", "fee_fact=100;Server='D1';ispayed=1");
    AddReceipt("R2", "2", "P2", "2026-04-01 00:00:00", "fee_fact=100;Server='D1';ispayed=1");
    AddReceipt("R3", "3", "P3", "2026-03-01 09:59:00", "fee_fact=30;Server='D2';ispayed=1");
    AddReceipt("R4", "4", "P4", "2026-03-01 10:00:00", "fee_fact=40;Server='D1';Receiver='C1';ispayed=1");
    CDlgSearchFee fee(&CTestBus::BusSend);
    SetRange(fee, QDate(2026, 3, 1), QDate(2026, 3, 31));
    RunPage(fee);
    // Five rows are the header, R1, R3, R4 and the totals, with 100 + 30 + 40 = 170.00. R2 is out
    // by a single second.
    EXPECT_EQ(grid.GetRowCount(), 5);   // the last second of the to-day is in
    EXPECT_EQ(Rows(1).last(), QStringLiteral("合计|3位|||170.00|"));
    // Of the three fees in the range, 100, 30 and 40, only R1's reaches 50.
    Find<QLineEdit>(fee, "1095")->setText(QStringLiteral("50"));
    RunPage(fee);
    EXPECT_EQ(Rows(1).first(), QStringLiteral("1|NoP1|患者P1|139P1|100.00|李医生"));

    // By time of payment the pickers' times count: 10:00 leaves 09:59 of the first day out.
    CDlgSearchDoctor doctor(&CTestBus::BusSend);
    SetRange(doctor, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The run by time of payment below relies on this default of 10:00; the test does not set it.
    EXPECT_EQ(doctor.findChild<QTimeEdit *>(QStringLiteral("2018"))->time(), QTime(10, 0));
    Find<QComboBox>(doctor, "1107")->setCurrentIndex(1);
    // The page is never shown, so `isVisible()` would be false whatever the page did. `isHidden()`
    // tells whether the control itself was hidden.
    EXPECT_FALSE(doctor.findChild<QTimeEdit *>(QStringLiteral("2018"))->isHidden());
    RunPage(doctor);
    // R3 at 09:59 falls before the start time. R1 at 23:59:59 on the last day is gone as well, so
    // the closing time counts too and not just the day. R4, exactly on the start time, stays.
    EXPECT_EQ(Rows(1), (QStringList{"4|NoP4|患者P4|40.00|李医生||王收款|20260301|2026-03-01 10:00:00|139P4",
                                    "合计|1位||40.00||||||"}));
    // By day of pricing the whole first day counts; staff choices narrow it.
    Find<QComboBox>(doctor, "1107")->setCurrentIndex(0);
    RunPage(doctor);
    EXPECT_EQ(grid.GetItemText(4, 2), QStringLiteral("3位"));
    // 张医生 is D2, the doctor of R3 alone, so bill number 3 moves up to row 1.
    Find<QComboBox>(doctor, "1267")->setCurrentText(QStringLiteral("张医生"));
    RunPage(doctor);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("3"));
    EXPECT_EQ(Find<QComboBox>(doctor, "3060")->count(), 3);   // 全部, 王收款, 钱收款
    EXPECT_EQ(Find<QComboBox>(doctor, "2028")->itemText(1), QStringLiteral("赵助理"));
}

// In a LIKE pattern `%` stands for any text, so an unescaped "a%b" would also find R2's "axxb".
// The receipts also differ in what is owed: R1 20, R2 10, R3 15 and R4 nothing.
TEST_F(ChargeSearchPageTest, NotesMatchLiterallyAndDebtsWithAnyNote)
{
    AddReceipt("R1", "1", "P1", "2026-03-05 09:00:00", "fee_fact=10;fee_need=30;note='a%b'");
    AddReceipt("R2", "2", "P2", "2026-03-05 09:00:00", "fee_fact=10;fee_need=20;note='axxb'");
    AddReceipt("R3", "3", "P3", "2026-03-05 09:00:00", "fee_fact=5;fee_need=20;note=NULL");
    AddReceipt("R4", "4", "P4", "2026-03-05 09:00:00", "fee_fact=20;fee_need=20;note='a%b'");
    CDlgSearchNote note(&CTestBus::BusSend);
    SetRange(note, QDate(2026, 3, 1), QDate(2026, 3, 31));
    RunPage(note);   // no text: header only
    EXPECT_EQ(grid.GetRowCount(), 1);
    Find<QComboBox>(note, "2003")->setEditText(QStringLiteral("a%b"));
    RunPage(note);
    // Only R1 and R4 hold the typed text itself, and 10 + 20 gives 30.00.
    EXPECT_EQ(Rows(1), (QStringList{"1|NoP1|患者P1|10.00||a%b|139P1", "4|NoP4|患者P4|20.00||a%b|139P4",
                                    "合计|2位||30.00|||"}));
    EXPECT_EQ(Find<QComboBox>(note, "2003")->itemText(0), QStringLiteral("医保卡"));

    CDlgSearchDebt debt(&CTestBus::BusSend);
    SetRange(debt, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_FALSE(Find<QComboBox>(debt, "2003")->isEnabled());
    Find<QComboBox>(debt, "2003")->setEditText(QStringLiteral("xx"));
    RunPage(debt);   // unticked: the text does not count
    EXPECT_EQ(grid.GetItemText(4, 3), QStringLiteral("3位"));
    // R4 is paid in full and does not appear. The other three need 30 + 20 + 20 = 70 and have paid
    // 10 + 10 + 5 = 25, which leaves 45 owed.
    EXPECT_EQ(Rows(4).last(), QStringLiteral("70.00|25.00|45.00||||"));
    Find<QCheckBox>(debt, "2031")->setChecked(true);
    EXPECT_TRUE(Find<QComboBox>(debt, "2003")->isEnabled());
    RunPage(debt);
    // The note is matched anywhere in its text: "xx" finds "axxb".
    EXPECT_EQ(Rows(1), (QStringList{"2|NoP2|患者P2|20.00|10.00|10.00|20260305||axxb|139P2", "合计||1位|20.00|10.00|10.00||||"}));
    Find<QComboBox>(debt, "2003")->setEditText(QString());
    RunPage(debt);   // ticked with no text: every receipt that has a note
    // R1 and R2 remain. R3 owes money too, but its note is NULL and so does not count as one.
    EXPECT_EQ(grid.GetItemText(3, 3), QStringLiteral("2位"));
}

// The table's patient, one deleted from it, the temporary "0" and none: each
// row shows what a question per row gave, the mobile masked without the right.
TEST_F(ChargeSearchPageTest, RowsShowEachPatientAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        ++n;
        // `n` is also the last digit of the time, so this holds for at most nine cases. Each
        // receipt owes 15, as the debt page leaves out those that are paid up.
        AddReceipt(QStringLiteral("R%1").arg(n), QString::number(n), c.id, QStringLiteral("2026-03-05 09:00:0%1").arg(n),
                   "fee_fact=5;fee_need=20");
    }
    CDlgSearchDebt debt(&CTestBus::BusSend);
    SetRange(debt, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The run with the right has to come first, because the denied 201 is not taken off the list
    // again.
    for (const bool contact : {true, false}) {
        SCOPED_TRACE(contact);
        if (!contact)
            fakes.deniedRights << 201;
        RunPage(debt);
        // The two extra rows are the header and the totals.
        ASSERT_EQ(grid.GetRowCount(), 2 + ListPatientCases().size());
        QStringList ids;
        for (int row = 1; row <= int(ListPatientCases().size()); ++row) {
            ids << grid.GetItemMemo(row, 0);
            // The expected patient is found through the id in the row's memo, so the check does
            // not depend on the order of the rows.
            const ListPatientCase &shown = ListPatientCaseOf(ids.last());
            EXPECT_EQ((QStringList{grid.GetItemText(row, 2), grid.GetItemText(row, 3), grid.GetItemText(row, 10)}),
                      (QStringList{shown.number, shown.name, contact ? shown.mobile : QStringLiteral("******")}))
                << shown.id.toStdString();
        }
        ids.sort();
        // Comparing the sorted ids shows that no patient is missing or listed twice, which the
        // checks per row would not notice.
        EXPECT_EQ(ids, ListPatientIds());
        EXPECT_EQ(ListPatientTableAsks(), 0);
    }
}

TEST_F(ChargeSearchPageTest, ScreensOfAHundredAndMaskedMobiles)
{
    QStringList values;
    // `arg` replaces every `%1` in the text, so one number makes the row: i = 99 gives 'T100',
    // 'P100' and -100.
    for (int i = 0; i < 100; ++i)
        values << QStringLiteral("('T%1','P%1',-%1,0)").arg(i + 1);
    ASSERT_TRUE(db.Exec("INSERT INTO charge_total (id, client, balance, sum) VALUES " + values.join(',')));
    CDlgSearchBalance page(&CTestBus::BusSend);
    EXPECT_EQ(RunPage(page), 0);   // a full screen: there may be another
    // Header, 100 patients and totals. The lowest balance comes first, so row 1 is P100.
    EXPECT_EQ(grid.GetRowCount(), 102);
    EXPECT_EQ(grid.GetItemText(1, 4), QStringLiteral("-100.00"));
    EXPECT_EQ(RunPage(page, 1), 0);   // the next one is empty and the last
    EXPECT_EQ(Rows(), QStringList{"|合计|0位||0.00|0.00"});

    fakes.deniedRights << 201;
    // Only the mobile is masked; the patient's number in the same row stays readable.
    RunPage(page);
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("******"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("NoP100"));
}

// The cash-out page is made anew for each test, after the rights and the records are in place. O3
// is the newest record of all but belongs to another cashier, so "latest" has to be judged per
// cashier: for C1 it is O2.
class ChargeOutPageTest : public ChargeSearchFixture {
protected:
    void SetUp() override
    {
        ChargeSearchFixture::SetUp();
        held = {238, 239};
        ASSERT_TRUE(db.Exec("INSERT INTO charge_out (id, client, date, fee_total, fee_out, oper) VALUES "
                            "('O1','C1','2026-03-10 08:00:00',100,60,'D1'),('O2','C1','2026-03-12 18:00:00',80,50,'D1'),"
                            "('O3','C2','2026-03-13 18:00:00',10,10,'')"));
        page = std::make_unique<CDlgSearchChargeOut>(&CTestBus::BusSend);
    }
    void TearDown() override
    {
        // Members are destroyed only after `TearDown` has finished, so without this the page would
        // outlive what the base class takes down.
        page.reset();
        ChargeSearchFixture::TearDown();
    }
    // Choosing the cashier already chosen still runs the query again, which the tests use to
    // refresh the list. This page has no screens, so it is run with a null screen number.
    void Choose(const char *cashier)
    {
        page->findChild<QComboBox *>(QStringLiteral("3060"))->setCurrentText(QString::fromUtf8(cashier));
        page->Run(nullptr);
    }
    std::unique_ptr<CDlgSearchChargeOut> page;
};

TEST_F(ChargeOutPageTest, ListsACashiersCashOutsOrTheLatestOnly)
{
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("3202"))->isEnabled());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("3201"))->isHidden());
    page->Run(nullptr);   // nobody chosen
    EXPECT_EQ(Rows(1), QStringList{"合计||0次|0.00|0.00|||||||||||"});
    Choose("王收款");
    EXPECT_EQ(grid.GetColumnCount(), 17);
    EXPECT_EQ(grid.GetItemText(0, 9), QStringLiteral("本次医保卡"));
    // Both rows belong to C1; O3 of the other cashier is absent, and the totals are 100 + 80 =
    // 180.00 and 60 + 50 = 110.00.
    EXPECT_EQ(Rows(0).mid(0, 2), (QStringList{"1||0.00|2026-03-10 08:00:00|100.00|60.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|李医生",
                                              "2||0.00|2026-03-12 18:00:00|80.00|50.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|李医生"}));
    EXPECT_EQ(Rows(1).last(), QStringLiteral("合计||2次|180.00|110.00|||||||||||"));

    held = {238, 241};
    // The rights were changed after the page was built; this call makes its controls follow them.
    // Without 239 the delete button is disabled, and with 241 in its place control 3201 appears.
    page->FillOptions();
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("3202"))->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("3201"))->isHidden());
    Choose("王收款");
    // Header, O2 and totals: O1 is no longer listed.
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetCellName(1, 2), QStringLiteral("O2"));
}

TEST_F(ChargeOutPageTest, DeletesOnlyTheLatestCashOutShown)
{
    page->DeleteLast();   // nothing shown: nothing asked
    EXPECT_TRUE(boxes.isEmpty());
    Choose("王收款");
    answer = QMessageBox::No;
    page->DeleteLast();
    // The question names O2, the last of the rows shown, although O3 of the other cashier is a day
    // newer.
    EXPECT_EQ(boxes, QStringList{"确定删除最后一次出款记录吗？(出款时间:2026-03-12 18:00:00,出款金额:50.00)"});
    EXPECT_EQ(Value("select count(*) from charge_out"), QStringLiteral("3"));

    // Another desk cashed out meanwhile: the row shown is no longer the latest.
    answer = QMessageBox::Yes;
    boxes.clear();
    ASSERT_TRUE(db.Exec("INSERT INTO charge_out (id, client, date, fee_total, fee_out) VALUES "
                        "('O4','C1','2026-03-14 18:00:00',5,5)"));
    // The page still shows O2 while O4 is now the newest for C1. Even with the answer Yes, the
    // newest record is checked again before anything is deleted, and neither the table nor the log
    // changes.
    page->DeleteLast();
    EXPECT_EQ(boxes.last(), QStringLiteral("该出款记录已不是最后一次出款，请重新查询！"));
    EXPECT_EQ(Value("select group_concat(id order by id) from charge_out"), QStringLiteral("O1,O2,O3,O4"));
    EXPECT_TRUE(logged.isEmpty());

    // Shown again, the latest goes, with its log line, and the list follows.
    Choose("王收款");
    boxes.clear();
    page->DeleteLast();
    EXPECT_EQ(boxes, (QStringList{"确定删除最后一次出款记录吗？(出款时间:2026-03-14 18:00:00,出款金额:5.00)",
                                  "删除出款记录成功，您可以重新出款了"}));
    EXPECT_EQ(Value("select group_concat(id order by id) from charge_out"), QStringLiteral("O1,O2,O3"));
    EXPECT_EQ(logged, QStringList{"删除 出款记录 O4"});
    // Header, O1, O2 and totals. The test did not run the page again, so the deletion itself
    // refreshed the list.
    EXPECT_EQ(grid.GetRowCount(), 4);

    // Without right 239 nothing is deleted, whatever the button said.
    held = {238};
    boxes.clear();
    page->DeleteLast();
    EXPECT_EQ(boxes.size(), 1);   // the refusal
    EXPECT_EQ(Value("select count(*) from charge_out"), QStringLiteral("3"));
}

} // namespace
