// The financial report "财务报告" against the fixture server: the day's
// visits, takings and their split, first-visit takings, debts, the items
// with their shares, and the date rules.
#include "cformcastorel.h"
#include "chargefixture.h"

#include "gridctrl.h"
#include "messagebox.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>

namespace {

// Runs the report window against a few hand-counted rows. SetUp fills visits, receipts and item
// lines for March 2026 on top of the charge tables. A test then calls Module(), builds the form,
// sets its date and staff controls, calls OnMakeReport() and compares the grid as joined text.
// Settings in params are chosen before Module() and the form are made, because the form's row
// layout depends on them.
class ChargeFinancialReportTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        // An ASSERT inside the base SetUp returns only from that function, so the failure has to
        // be asked for here before the tables are used.
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        // The host clock handler reads this member when it is asked, so setting it after the bus
        // is up still counts. It makes 15 March the report's today.
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        params["ChargePayment"] = "1";
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->insert(list->end(), {{"D1", "李医生"}, {"D2", "张医生"}});
        });
        // Keeps the text of a message box and answers it at once, so a test can compare what was
        // said and no box waits for a click. The answerer captures this fixture, which is why
        // TearDown takes it away again.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog(id char(32), patient char(32), doctor char(32), start_patient char(20), "
                            "bOrigin int, section char(32) NOT NULL default '', favorit char(32) NOT NULL default '', "
                            "KEY patient_start (patient, start_patient))"));
        // Comes before the visits and receipts below, so that those inserts run through the
        // summaries' triggers, which TearDown then compares with a rebuild.
        ASSERT_NO_FATAL_FAILURE(KeepVisits());
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),('K2','预防',2,0,'')"));
        // On 15 March there are three visits, v1 to v3, two of them marked first; v3 at 23:00
        // tests the end of the day and v4 falls on the next. D1 alone has two visits, one of them
        // first.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,doctor,start_patient,bOrigin,section) VALUES('v1','P1','D1','2026-03-15 09:00:00',1,''),"
                            "('v2','P2','D1','2026-03-15 10:00:00',0,''),('v3','P3','D2','2026-03-15 23:00:00',1,''),"
                            "('v4','P4','D2','2026-03-16 09:00:00',1,'')"));
        // Only R1 and R2 count on 15 March: 100 + 50 = 150, cash 60 + 50 = 110. R2 sits on the
        // last second of the day. X1 is voided and U1 unpaid, with amounts large enough to show in
        // any total they slip into. R9 belongs to 10 March alone.
        ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Client,Server,oper_time,ispayed,iscancel,fee_fact,fee_need,"
                            "payBefore,fact_cash,fact_creditcard,fact_ybcard) VALUES"
                            "('R1','P1','D1','2026-03-15 09:30:00',1,0,100,120,10,60,20,20),"
                            "('R2','P2','D2','2026-03-15 23:59:59',1,0,50,50,0,50,0,0),"
                            "('X1','P3','D2','2026-03-15 11:00:00',1,1,500,500,0,500,0,0),"
                            "('U1','P3','D2','2026-03-15 11:00:00',0,0,700,700,0,700,0,0),"
                            "('R9','P9','D1','2026-03-10 11:00:00',1,0,0.001,0.001,0,0.001,0,0)"));
        // For d1 the discounted fee (100) and the paid amount (80) differ, so the item list shows
        // which of them it sums: 100. d3 hangs on the voided X1 and must not add its 9 pieces to
        // 补牙.
        ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,name,category,quantity,discount_fee,fact_pay) VALUES"
                            "('d1','R1','补牙','K1',1.5,100,80),('d2','R2','洗牙','K2',2,50,50),"
                            "('d3','X1','补牙','K1',9,500,500),('d9','R9','洗牙','K2',1,0.001,0.001)"));
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        ChargeTablesTest::TearDown();
    }
    // Columns 1 to 5 of the rows from first on.
    static std::string Rows(const CGridCtrl *grid, int first)
    {
        // Column 0 is skipped. Reading goes on to the last row of the grid, so a row left over
        // from an earlier report makes the comparison fail.
        QStringList rows;
        for (int r = first; r < grid->GetRowCount(); ++r)
            rows << grid->RowTexts(r).mid(1, 5).join('|');
        return rows.join('\n').toStdString();
    }
    // Chooses the single-day rule as well as the date, so it also leads back from a range chosen
    // earlier in the same test.
    static void Day(CFormCastorel &report, QDate day)
    {
        static_cast<QRadioButton *>(report.Control(2010))->setChecked(true);
        static_cast<QDateEdit *>(report.Control(2009))->setDate(day);
    }

    QStringList boxes;
};

} // namespace

TEST_F(ChargeFinancialReportTest, DayReportOfEveryStaffMember)
{
    Module();
    CFormCastorel report;
    EXPECT_EQ(report.MethodRows(), 1);
    Day(report, QDate(2026, 3, 15));
    report.OnMakeReport();
    // First-visit takings are 100: P1 is the one patient with both a first visit and a counted
    // receipt that day, as P3's receipts are voided or unpaid. The debt of 30 agrees with R1's 120
    // needed, less 100 taken, plus the 10 repaid. Shares are of the 150 total: 100 / 150 = 66.67%,
    // 50 / 150 = 33.33%.
    EXPECT_EQ(Rows(report.Grid(), 1), "全部财务报告||||\n"
                                      "结算日期|2026.03.15|||\n"
                                      "就诊人次|3||初诊人次|2\n"
                                      "|||复诊人次|1\n"
                                      "实收总额|￥150.00||现金|￥110.00\n"
                                      "|||银行卡|￥20.00\n"
                                      "|||会员卡|￥0.00\n"
                                      "|||其中：赠金|￥0.00\n"
                                      "其中：初诊实收|￥100.00||医保卡|￥20.00\n"
                                      "补缴欠费|￥10.00||欠费|￥30.00\n"
                                      "收费明细||||\n"
                                      "收费大类|收费项目|数量|折后金额|比例\n"
                                      "治疗|补牙|1.5|100.00|66.67%\n"
                                      "预防|洗牙|2|50.00|33.33%\n"
                                      "合 计||3.5|150.00|");
    report.resize(900, 600);
    EXPECT_TRUE(report.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("financial-report.png")));
    QPrinter printer;
    // Printing to a PDF file needs no real printer, and the size check below shows that something
    // was written.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("financial-report.pdf");
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(report.Grid()->Print(&printer));
    EXPECT_GT(QFile(pdf).size(), 0);

    // Again for one doctor: the item rows of the last report are gone.
    static_cast<QListWidget *>(report.Control(2008))->setCurrentRow(1);
    report.OnMakeReport();
    EXPECT_EQ(report.Grid()->GetItemText(1, 1), "李医生财务报告");
    EXPECT_EQ(report.Grid()->GetItemText(3, 2), "2");
    EXPECT_EQ(report.Grid()->GetItemText(5, 2), "￥100.00");
    // Row 13 is the first item row while the method row is shown. The share is now of the doctor's
    // own total, 100 of 100, and 洗牙 is gone with D2's receipt.
    EXPECT_EQ(Rows(report.Grid(), 13), "治疗|补牙|1.5|100.00|100.00%\n合 计||1.5|100.00|");
}

TEST_F(ChargeFinancialReportTest, DateRulesSharesAndFirstVisits)
{
    params["ChargePayment"] = "0";
    Module();
    CFormCastorel report;
    // Without the method row everything below it moves up by one, so the first-visit takings stand
    // in row 8 here and in row 9 in the day report above.
    EXPECT_EQ(report.MethodRows(), 0);
    // A range whose first day is after its last.
    static_cast<QRadioButton *>(report.Control(2011))->setChecked(true);
    static_cast<QDateEdit *>(report.Control(2000))->setDate(QDate(2026, 3, 16));
    static_cast<QDateEdit *>(report.Control(2001))->setDate(QDate(2026, 3, 15));
    report.OnMakeReport();
    // Comparing the whole list also proves that a single box was shown.
    EXPECT_EQ(boxes, QStringList {"开始日期应小于结束日期!"});

    // No first visit: "￥0.00" in row 8 beside "其中：赠金"; a total of 0.001 gives no shares.
    Day(report, QDate(2026, 3, 10));
    report.OnMakeReport();
    EXPECT_EQ(Rows(report.Grid(), 8), "其中：初诊实收|￥0.00||其中：赠金|￥0.00\n"
                                      "补缴欠费|￥0.00||欠费|￥0.00\n"
                                      "收费明细||||\n"
                                      "收费大类|收费项目|数量|折后金额|比例\n"
                                      "预防|洗牙|1|0.00|\n"
                                      "合 计||1|0.00|");

    // Right 1880: today even for a single day chosen.
    held.insert(1880);
    // The controls still say 10 March from the step before; the right alone brings the report to
    // the 15th and its 150.
    report.OnMakeReport();
    EXPECT_EQ(report.Grid()->GetItemText(2, 2), "2026.03.15");
    EXPECT_EQ(report.Grid()->GetItemText(5, 2), "￥150.00");
    // Rows 0 to 11 come before the items in this layout, then two items and the total: 15 rows.
    // One more would be an item left from the last report.
    EXPECT_EQ(report.Grid()->GetRowCount(), 13 + 2);
}

// Over a range of months the items are read from the lines to their
// receipts: the same list, the day before the range and the voided left out.
TEST_F(ChargeFinancialReportTest, LongRangeListsTheSameItems)
{
    Module();
    CFormCastorel report;
    static_cast<QRadioButton *>(report.Control(2011))->setChecked(true);
    // The range starts on the day after R9, so its 洗牙 line would raise the quantity from 2 to 3 if
    // the first day were read too loosely.
    static_cast<QDateEdit *>(report.Control(2000))->setDate(QDate(2026, 3, 11));
    static_cast<QDateEdit *>(report.Control(2001))->setDate(QDate(2026, 8, 31));
    report.OnMakeReport();
    EXPECT_EQ(report.Grid()->GetItemText(5, 2), "￥150.00");
    EXPECT_EQ(Rows(report.Grid(), 13), "治疗|补牙|1.5|100.00|66.67%\n"
                                       "预防|洗牙|2|50.00|33.33%\n"
                                       "合 计||3.5|150.00|");
    // One doctor's few receipts are looked up first over the long range too: his items alone.
    static_cast<QListWidget *>(report.Control(2008))->setCurrentRow(1);
    report.OnMakeReport();
    EXPECT_EQ(Rows(report.Grid(), 13), "治疗|补牙|1.5|100.00|100.00%\n合 计||1.5|100.00|");
}
