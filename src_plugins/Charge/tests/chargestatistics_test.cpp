// The charge statistics windows against the fixture server: receipts per
// staff member, takings per branch and the payment split, with the shared
// date, branch and staff rules.
#include "chargefixture.h"
#include "chargemoneyfixture.h"
#include "cdlg_statistic_fee.h"
#include "cdlgchargesection.h"
#include "cdlgpayment.h"

#include "dayreceipts.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "summaryrearm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>

#include <functional>

namespace {

// Writes receipts straight into the database with AddReceipt, runs a statistics window over them
// and compares its grid, which Rows turns into one string per line. SetUp puts the program around
// the windows on the test bus: a fixed day, staff, branches, rights and a message box answerer
// that collects the texts in boxes. Tests then steer the answers through headOffice, held and
// params, set the dates with SetRange and call Run. Tests that open CDlgChargeSection first call
// MakeVisitsAndPatients, which creates the visit and patient tables.
class ChargeStatisticsTest : public ChargeTablesTest {
protected:
    // The visits (kept for the first-visit share) and patients the branch figures read.
    void MakeVisitsAndPatients()
    {
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id char(32) PRIMARY KEY, patient char(32), section char(32) default '', "
                            "bOrigin int default 0, start_patient char(19) default '', doctor char(32) default '', "
                            "favorit char(32) default '', KEY patient_start (patient, start_patient))"));
        // A fatal assertion leaves only the function it stands in. The macro stops this helper
        // when KeepVisits fails, and callers wrap the helper in the same macro to stop as well.
        ASSERT_NO_FATAL_FAILURE(KeepVisits());
        ASSERT_TRUE(db.Exec("CREATE TABLE patient (id char(32) PRIMARY KEY, section char(32) default '', "
                            "start_patient char(8) default '')"));
    }
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // The base SetUp can fail fatally and still return to this point; the steps below would
        // then build on a half-made fixture.
        if (HasFatalFailure())
            return;
        fakes.staffNames = {{"D1", "李医生"}, {"D2", "张医生"}, {"C1", "王收款"}};
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        // This day is the windows' today: right 1880 narrows the charge statistics to it, and a
        // branch takings window opens on it.
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        // The address is handed over, not the value, so a test can turn the database into a head
        // office after SetUp. Tests do so before they build the window.
        AnswerBranches(&headOffice);
        // The branch id comes in as UTF-8 text and the answer goes out through the second argument
        // as an int32_t. The set is empty unless a test fills it, so each branch is refused.
        bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<int32_t *>(b) = allowed.contains(QString::fromUtf8(reinterpret_cast<const char *>(a)));
        });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            reinterpret_cast<WORKER_LIST *>(b)->push_back({"C1", "王收款"});
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        hasDirectory = true;
        // Of these four just B1 and B2 reach the branch list. L1 differs from them in its kind, 5
        // << 16 against 4 << 16, and B9 in the 1 where the others have 0.
        domains = {new DOMAIN_ITEM{"B1", "", "一店", 4 << 16, 0, ""}, new DOMAIN_ITEM{"B2", "", "二店", 4 << 16, 0, ""},
                   new DOMAIN_ITEM{"L1", "", "技工所", 5 << 16, 0, ""}, new DOMAIN_ITEM{"B9", "", "停用", 4 << 16, 1, ""}};
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture does; a box shown
        // later would write into a dead list.
        SetMessageBoxAnswerer(nullptr);
        ChargeTablesTest::TearDown();
    }

    // A receipt with its time, staff and amounts; more: "column=value" pairs.
    void AddReceipt(const QString &id, const QString &time, const QString &server, const QString &section,
                    const QString &amounts, QString more = QString())
    {
        QString columns = "id, oper_time, server, Receiver, section, fee_total, fee_need, payBefore, fee_fact";
        QString values = QStringLiteral("'%1', '%2', '%3', 'C1', '%4', %5").arg(id, time, server, section, amounts);
        // Receipts count as paid unless the caller says otherwise. With nothing in more this
        // leaves ";ispayed=1", whose empty first part the split below skips.
        if (!more.contains("ispayed"))
            more += ";ispayed=1";
        for (const QString &pair : more.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            columns += QLatin1Char(',') + pair.section(QLatin1Char('='), 0, 0);
            // Everything after the first '=' goes into the SQL as it is. Text therefore brings its
            // own quotes, as in banknote='工行', and a value can't hold a semicolon.
            values += QLatin1Char(',') + pair.section(QLatin1Char('='), 1);
        }
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (%1) VALUES (%2)").arg(columns, values)));
    }
    // Starts at row 1 by default to pass over the heading; the payment split's figures begin at
    // row 2. Empty cells stay as empty parts, so a column's position in the string is fixed.
    static QStringList Rows(const CGridCtrl *grid, int firstRow = 1)
    {
        QStringList rows;
        for (int r = firstRow; r < grid->GetRowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                cells << grid->GetItemText(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The casts are unchecked: both ids must belong to date edits of this window, 1273 and 1274 in
    // the charge statistics, 1185 and 1186 in the other two.
    static void SetRange(CChargeStatWindow &window, int from, int to, QDate begin, QDate end)
    {
        static_cast<QDateEdit *>(window.Control(from))->setDate(begin);
        static_cast<QDateEdit *>(window.Control(to))->setDate(end);
    }

    int32_t headOffice = 0;
    QSet<QString> allowed;
    QStringList boxes;
};

// A branch database counts receipts with no section, so S1 stays out, as do the cancelled V1 and
// N1, which lies one second past the range. R1 at 23:59:59 shows that the end day counts whole,
// and the unpaid R2 is listed with its 7 owed.
TEST_F(ChargeStatisticsTest, FeeStatisticsAtABranchDatabase)
{
    AddReceipt("R1", "2026-03-31 23:59:59", "D1", "", "100, 90, 10, 80");
    AddReceipt("R2", "2026-03-01 08:00:00", "D2", "", "7, 7, 0, 0", "ispayed=0");
    AddReceipt("V1", "2026-03-10 08:00:00", "D1", "", "1000, 1000, 0, 1000", "iscancel=1");
    AddReceipt("S1", "2026-03-10 08:00:00", "D1", "B1", "500, 500, 0, 500");
    AddReceipt("N1", "2026-04-01 00:00:00", "D1", "", "300, 300, 0, 300");
    CDlg_Statistic_Fee window(Module());
    const QString header = "|收费总额|应收金额|补交欠费|实收金额|现金|银行卡|会员卡|其中:赠金|提成|优惠额|欠费金额";
    SetRange(window, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Run();
    // For R1 the discount is 100 - 90 = 10 and the debt 90 + 10 - 80 = 20. With R2's 7 the total
    // row owes 27.
    EXPECT_EQ(Rows(window.Grid(), 0),
              QStringList({"医生" + header,
                           "李医生|100.00|90.00|10.00|80.00|0.00|0.00|0.00|0.00|0.00|10.00|20.00",
                           "张医生|7.00|7.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|7.00",
                           "合计|107.00|97.00|10.00|80.00|0.00|0.00|0.00|0.00|0.00|10.00|27.00"}));
    EXPECT_EQ(window.Grid()->GetCellName(1, 0), "D1");

    // Begin after end: told, nothing run.
    SetRange(window, 1273, 1274, QDate(2026, 4, 2), QDate(2026, 4, 1));
    window.Run();
    EXPECT_EQ(boxes, QStringList({"开始日期应该小于等于结束日期！"}));
    // Heading, two doctors and total are still there: a refused range leaves the last result in
    // the grid.
    EXPECT_EQ(window.Grid()->GetRowCount(), 4);

    // Right 1880: today's rows whatever the pickers say.
    held.insert(1880);
    // Of the receipts in the picked range T1 is the one dated today. The window was built before
    // the right was given, so Run itself has to heed it.
    AddReceipt("T1", "2026-03-15 09:00:00", "D1", "", "50, 50, 0, 50");
    SetRange(window, 1273, 1274, QDate(2026, 1, 1), QDate(2026, 3, 31));
    window.Run();
    EXPECT_EQ(Rows(window.Grid()),
              QStringList({"李医生|50.00|50.00|0.00|50.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                           "合计|50.00|50.00|0.00|50.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"}));
    EXPECT_EQ(static_cast<QLabel *>(window.Control(1195))->text(),
              "从2026年03月15日到2026年03月15日,全部医生的收费统计(注：无任何收费记录的不列出)");
}

// A run fills the grid and the line above it: the window keeps the width it
// opened with, at a branch and at the head office (one filter more); the
// columns scroll.
TEST_F(ChargeStatisticsTest, FeeStatisticsKeepItsWidthWhenRun)
{
    AddReceipt("R1", "2026-03-10 08:00:00", "D1", "", "100, 90, 10, 80");
    for (const int office : {0, 1}) {
        SCOPED_TRACE(office);
        headOffice = office;
        CDlg_Statistic_Fee window(Module());
        window.show();
        QCoreApplication::processEvents();
        // Taken after the events are handled, so that showing the window has settled its size
        // before the run that must not change it.
        const int width = window.width();
        EXPECT_EQ(width, 900);
        SetRange(window, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
        window.Run();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.width(), width);
        // More than heading and total, so the width was kept with a doctor's row really in the
        // grid.
        EXPECT_GT(window.Grid()->GetRowCount(), 2);
    }
}

TEST_F(ChargeStatisticsTest, FeeStatisticsByBranchAtTheHeadOffice)
{
    headOffice = 1;
    // Adds a column for fact_ybcard behind the 赠金 one; A1's 4.00 shows up there in its doctor's
    // row and in the branch's 小计.
    params["ChargePayment"] = "1";
    AddReceipt("A1", "2026-03-02 10:00:00", "D1", "B1", "10, 10, 0, 10", "fact_ybcard=4");
    AddReceipt("A2", "2026-03-02 11:00:00", "D2", "B1", "20, 20, 0, 20");
    AddReceipt("A3", "2026-03-03 10:00:00", "D1", "B2", "30, 30, 0, 25");
    AddReceipt("A4", "2026-03-03 10:00:00", "D1", "", "1, 1, 0, 1");
    CDlg_Statistic_Fee window(Module());
    SetRange(window, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
    auto *branches = static_cast<QComboBox *>(window.Control(2041));
    ASSERT_EQ(branches->count(), 3);   // "全部", 一店, 二店
    window.Run();
    const QStringList rows = Rows(window.Grid());
    // Two rows for receipts without a section, three for 一店 with its two doctors, two for 二店, and
    // the 合计. A3 paid 25 of 30, which is the 5.00 owed at the end of the last row.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_TRUE(rows[0].startsWith("|李医生|1.00|")) << rows[0].toStdString();   // the head office's own
    EXPECT_TRUE(rows[1].startsWith("|小计|1.00|"));
    EXPECT_TRUE(rows[2].startsWith("一店|李医生|10.00|10.00|0.00|10.00|0.00|0.00|0.00|0.00|4.00|"));
    EXPECT_TRUE(rows[4].startsWith("一店|小计|30.00|30.00|0.00|30.00|0.00|0.00|0.00|0.00|4.00|"));
    EXPECT_TRUE(rows[6].startsWith("二店|小计|30.00|"));
    EXPECT_TRUE(rows[7].startsWith("合计||61.00|61.00|0.00|56.00|"));
    EXPECT_TRUE(rows[7].endsWith("|0.00|5.00")) << rows[7].toStdString();
    // Grid rows count the heading, so row 5 is rows[4], the 小计 of 一店, and row 8 is the 合计. The
    // item data marks the subtotal, and the two kinds of sum have different colours.
    EXPECT_EQ(window.Grid()->GetItemData(5, 0), 1);
    EXPECT_EQ(window.Grid()->GetItemBkColour(5, 3), QColor(254, 250, 201));
    EXPECT_EQ(window.Grid()->GetItemBkColour(8, 3), QColor(253, 245, 151));
    window.resize(1200, 420);
    window.grab().save(QStringLiteral(Q8_BUILD_DIR "/charge-statistics.png"));

    branches->setCurrentIndex(2);
    window.Run();
    EXPECT_EQ(Rows(window.Grid()).size(), 3);   // 二店's doctor, its 小计, 合计

    // Own branches only, and none allowed: nothing matches.
    held.insert(1882);
    // Built after the right is held and with the allowed set empty. The 合计 row still appears, with
    // zeros.
    CDlg_Statistic_Fee limited(Module());
    SetRange(limited, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
    limited.Run();
    const QStringList none = Rows(limited.Grid());
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].startsWith("合计||0.00|0.00|"));
}

TEST_F(ChargeStatisticsTest, TakingsPerBranch)
{
    ASSERT_NO_FATAL_FAILURE(MakeVisitsAndPatients());
    // B1 has three visits on the 15th, two of them with bOrigin 1. V5 falls on midnight of the
    // 16th and drops out.
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,section,bOrigin,start_patient) VALUES ('V1','P1','B1',1,'2026-03-15 09:00:00'),"
                        "('V2','P2','B1',1,'2026-03-15 23:59:59'),('V3','P3','B1',0,'2026-03-15 10:00:00'),"
                        "('V4','P4','',1,'2026-03-15 10:00:00'),('V5','P1','B1',0,'2026-03-16 00:00:00')"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient VALUES ('P1','B1','20260315'),('P3','B2','20260314')"));
    AddReceipt("F1", "2026-03-15 09:30:00", "D1", "B1", "50, 40, 10, 30", "Client='P1'");
    AddReceipt("F2", "2026-03-15 12:00:00", "D1", "B1", "20, 20, 0, 20", "Client='P1'");
    AddReceipt("F3", "2026-03-15 12:00:00", "D1", "B1", "9, 9, 0, 9", "Client='P3'");
    AddReceipt("F4", "2026-03-15 12:00:00", "D1", "B1", "99, 99, 0, 99", "Client='P1';ispayed=0");
    AddReceipt("F5", "2026-03-15 12:00:00", "D1", "", "77, 77, 0, 77", "Client='P4'");
    auto *window = CChargeStatWindow::OpenModeless<CDlgChargeSection>(Module());
    QPointer<CChargeStatWindow> alive(window);
    window->Run();
    // For 一店, 178 is what was due with earlier debt, 40 + 10 + 20 + 9 + 99, the unpaid F4
    // included. Paid are 30 + 20 + 9 = 59, of which P1's 50 belong to a first visit, and 178 - 59
    // leaves 119. P4 has no patient row and yet 77 counts as first-visit money, so the share
    // follows the visits. A branch without takings keeps its row of zeros.
    EXPECT_EQ(Rows(window->Grid()), QStringList({"1|一店|3|2|1|178.00|59.00|50.00|119.00",
                                                  "2|二店|0|0|0|0.00|0.00|0.00|0.00",
                                                  "3|本店|1|1|0|77.00|77.00|77.00|0.00"}));
    EXPECT_EQ(window->Grid()->GetCellName(1, 0), "B1");

    // Right 1880: the pickers stay on the day the window was opened.
    held.insert(1880);
    CDlgChargeSection today(Module());
    EXPECT_FALSE(today.Control(1185)->isEnabled());
    window->close();
    // Closing merely schedules the window's deletion. No event loop runs here, so the deferred
    // delete is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ChargeStatisticsTest, PaymentSplit)
{
    params["ChargePayment"] = "2";   // 赠  券 on, 医保卡 off
    CDlgPayment window(Module());
    SetRange(window, 1185, 1186, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Run();
    // Cash and member card have their rows even with no receipts; the other ways of paying appear
    // once they have an amount.
    EXPECT_EQ(Rows(window.Grid(), 2), QStringList({"现金||0.00", "会员卡||0.00", "合计||0.00"}));
    EXPECT_EQ(window.Grid()->GetItemText(0, 0), "收款员：全部，营业日期：2026-03-01 - 2026-03-31");

    // The four fee amounts are zero throughout because the split adds up the fact_ columns. Bank
    // card money is grouped by its note, so P1's 5 and P2's 3 make two rows.
    AddReceipt("P1", "2026-03-02 10:00:00", "D1", "", "0, 0, 0, 0", "fact_cash=10;fact_creditcard=5;banknote='工行'");
    AddReceipt("P2", "2026-03-31 23:59:59", "D1", "", "0, 0, 0, 0", "fact_creditcard=3;fact_card=2.5");
    AddReceipt("P3", "2026-03-02 10:00:00", "D1", "", "0, 0, 0, 0", "fact_ybcard=8;fact_gift=4;giftnote='券'");
    AddReceipt("P4", "2026-03-02 10:00:00", "D1", "", "0, 0, 0, 0", "fact_cash=100;type=3");
    AddReceipt("P5", "2026-03-02 10:00:00", "D1", "B1", "0, 0, 0, 0", "fact_cash=100");
    AddReceipt("P6", "2026-03-02 10:00:00", "D1", "", "0, 0, 0, 0", "fact_cash=100;iscancel=1");
    window.Run();
    // 10 + 2.5 + 3 + 5 + 4 = 24.5. P3's 8 in fact_ybcard is neither listed nor added, and P4 with
    // type 3, P5 of another section and the cancelled P6 stay out.
    EXPECT_EQ(Rows(window.Grid(), 2), QStringList({"现金||10.00", "会员卡||2.50", "银行卡||3.00", "银行卡|工行|5.00",
                                                   "赠  券|券|4.00", "合计||24.50"}));
    static_cast<QComboBox *>(window.Control(2011))->setCurrentIndex(1);
    window.Run();
    EXPECT_EQ(window.Grid()->GetItemText(0, 0), "收款员：王收款，营业日期：2026-03-01 - 2026-03-31");

    // "导出完成！" only once the grid has written the file.
    QTemporaryDir dir;
    boxes.clear();
    CGridMgr::SetExportFileChooser([] { return QString(); });
    // No file chosen means no export and no box; the single text expected below comes from the
    // second call.
    EXPECT_FALSE(window.ExportGrid());
    CGridMgr::SetExportFileChooser([&dir] { return dir.filePath("split.xlsx"); });
    EXPECT_TRUE(window.ExportGrid());
    // The chooser is shared by all grids and refers to the local dir, so it's taken back before
    // dir goes out of scope.
    CGridMgr::SetExportFileChooser(nullptr);
    EXPECT_EQ(boxes, QStringList({"导出完成！"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("split.xlsx")));
}

// The shared month of receipts (chargemoneyfixture.h): the charge statistics'
// 实收 is the payment split's 合计, the pending refund request's -100 owed but
// not yet given back, the priced-only 300 owed.
TEST_F(ChargeStatisticsTest, PaymentSplitAndChargeStatisticsFindTheSameMoney)
{
    ASSERT_TRUE(ChargeMoney::AddReceipts(db, "", ""));
    CDlg_Statistic_Fee fee(Module());
    SetRange(fee, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
    fee.Run();
    // Cash 400, bank card 450 and member card 70 make the 920 received; 1120 + 50 - 920 leaves 250
    // owed. The split below divides the 450 by bank into 400 and 50.
    EXPECT_EQ(Rows(fee.Grid()).last(), "合计|1220.00|1120.00|50.00|920.00|400.00|450.00|70.00|0.00|0.00|100.00|250.00");
    CDlgPayment payment(Module());
    SetRange(payment, 1185, 1186, QDate(2026, 3, 1), QDate(2026, 3, 31));
    payment.Run();
    EXPECT_EQ(Rows(payment.Grid(), 2), QStringList({"现金||400.00", "会员卡||70.00", "银行卡|工行|400.00",
                                                    "银行卡|建行|50.00", "合计||920.00"}));
}

// While the receipts' summary is marked (a login's rebuild still runs), the
// windows that read it tell so and show no figures instead of wrong ones;
// once rebuilt they show the receipt.
TEST_F(ChargeStatisticsTest, WindowsReadingASummaryBeingRebuiltTellIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeVisitsAndPatients());
    AddReceipt("P1", "2026-03-02 10:00:00", "D1", "", "10, 10, 0, 10", "fact_cash=10");
    CDlg_Statistic_Fee fee(Module());
    CDlgPayment payment(Module());
    CDlgChargeSection section(Module());
    SetRange(fee, 1273, 1274, QDate(2026, 3, 1), QDate(2026, 3, 31));
    SetRange(payment, 1185, 1186, QDate(2026, 3, 1), QDate(2026, 3, 31));
    SetRange(section, 1185, 1186, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The functions refer to the windows above, which outlive the table. Rows are matched by their
    // beginning, so further columns don't matter here.
    const struct {
        const char *window;
        std::function<void()> run;
        CGridCtrl *grid;
        int firstRow;
        const char *shown;   // a row once rebuilt
    } cases[] = {
        {"收费统计", [&] { fee.Run(); }, fee.Grid(), 1, "合计|10.00|10.00|"},
        {"缴费方式统计", [&] { payment.Run(); }, payment.Grid(), 2, "现金||10.00"},
        {"每日门店收费", [&] { section.Run(); }, section.Grid(), 1, "3|本店|0|0|0|10.00|"},
    };
    CRecordsetLease rs(&CTestBus::BusSend);
    // Marked after the windows were built, so the state must be noticed when they run.
    ASSERT_TRUE(rs && DayReceipts::Summary().Mark(rs.Get()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        boxes.clear();
        c.run();
        // Exactly one box per run; boxes is cleared for each window so that one window's message
        // can't pass for another's.
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(CSummaryRearm::kRebuilding)});
        EXPECT_TRUE(Rows(c.grid, c.firstRow).isEmpty());
    }
    ASSERT_TRUE(DayReceipts::Summary().Rebuild(rs.Get()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        boxes.clear();
        c.run();
        EXPECT_TRUE(boxes.isEmpty());
        const QStringList rows = Rows(c.grid, c.firstRow);
        EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) { return row.startsWith(QString::fromUtf8(c.shown)); }))
            << rows.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
