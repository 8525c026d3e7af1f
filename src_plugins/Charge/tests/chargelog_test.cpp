// The charge log against the fixture server: the receipts a filter selects,
// the branch subtotals and the total, row colours, items and card codes, the
// rights that narrow it, the row click, and the workbook read back.
#include "cdlg_charge_log.h"
#include "gridselect.h"
#include "chargefixture.h"
#include "chargelogqueries.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "sheetreadback.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMap>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// The fixture answers for the other modules over the bus and collects row clicks and message box
// texts in lists. The handlers read the members when a message arrives, so a test can change
// headOffice or patients by plain assignment, as long as that happens before the step that should
// see it.
class ChargeLogTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        // A failed assertion in the base SetUp returns from that function alone, so the failure
        // has to be looked up here before the steps below use the database.
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        fakes.staffNames = {{"D1", "李医生"}, {"D2", "张医生"}, {"C1", "王收款"}, {userId, "本人"}};
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        // The clock is fixed because the window limited to today must come up on 15 March 2026,
        // whatever day the tests run.
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        // The address is passed, not the value, so a test that sets headOffice later still changes
        // the answer.
        AnswerBranches(&headOffice);
        bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 0; });
        // The entry with an empty id is added only for a sender that asks with the quick charge
        // flag. With 全部 and 李医生 it makes the three entries that StaffChoices counts.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->push_back({"D1", "李医生"});
            if (a & WORKER_SORT_QUICK_CHARGE)
                list->push_back({"", "快速收费"});
        });
        // Makes a handler that answers with one of a patient's four texts. The inner lambda holds
        // field by value, since the parameter is gone by the time a message comes. An unknown id
        // gives an empty list and from that an empty text, which is how P3 comes to lack a record
        // number in the long range.
        const auto patientText = [this](int field) {
            return [this, field](intptr_t a, intptr_t b) {
                const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
                *reinterpret_cast<QString *>(b) = patients.value(id).value(field);
            };
        };
        bus.AddHandler(PM_PATIENT_GET_NUMBER, patientText(0));
        bus.AddHandler(PM_PATIENT_GET_NAME, patientText(1));
        bus.AddHandler(PM_PATIENT_GET_MOBILE, patientText(2));
        bus.AddHandler(PM_PATIENT_GET_PHONE, patientText(3));
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            selected << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        // Answers in place of the user, so no box waits for a click, and keeps the texts for
        // comparison.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        hasDirectory = true;
        domains = {new DOMAIN_ITEM{"B1", "", "一店", 4 << 16, 0, ""}, new DOMAIN_ITEM{"B2", "", "二店", 4 << 16, 0, ""}};
        patients = {{"P1", {"0001", "王小明", "13800000001", "5550001"}}, {"P2", {"0002", "王晓梅", "", ""}}};
        // Right 201 lets the phones show in full. It is held from the start and taken away at the
        // end of the first test.
        held.insert(201);
        ASSERT_TRUE(db.Exec("CREATE TABLE tessimoroper (id char(20) NOT NULL PRIMARY KEY, code char(20) default '', "
                            "receipt varchar(32) default '')"));
    }
    // Both hooks would outlive the fixture if left set. The answerer captures this, and some
    // export choosers capture locals of a test by reference, so a later call through them would
    // reach dead objects.
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        CGridMgr::SetExportFileChooser(nullptr);
        ChargeTablesTest::TearDown();
    }

    // A paid receipt of P1 by D1 at the branch database; more: "column=value" pairs.
    void AddReceipt(const QString &id, const QString &time, const QString &amounts, const QString &more = QString())
    {
        // The map holds SQL text, so strings carry their own quotes. The defaults go in first and
        // more overwrites them by column name. The spelling must match the default's, Client and
        // not client, or the INSERT names the column twice. A time of 2026-03-10 09:00:00 gives
        // the date '20260310'.
        QMap<QString, QString> values = {{"id", "'" + id + "'"},        {"fid", "'F" + id + "'"},
                                         {"oper_time", "'" + time + "'"}, {"date", "'" + time.left(10).remove('-') + "'"},
                                         {"Client", "'P1'"},          {"Server", "'D1'"},
                                         {"Receiver", "'C1'"},        {"section", "''"},
                                         {"ispayed", "1"}};
        // Four figures in the order of amountColumns: "50, 50, 10, 40" is fee_total 50, fee_need
        // 50, payBefore 10 and fee_fact 40. If one is left out, value(i) gives an empty text and
        // the INSERT fails.
        const QStringList figures = amounts.split(',');
        const char *amountColumns[] = {"fee_total", "fee_need", "payBefore", "fee_fact"};
        for (int i = 0; i < 4; ++i)
            values[amountColumns[i]] = figures.value(i).trimmed();
        // A value may contain further equals signs, since everything after the first is kept, but
        // no semicolon, which ends the pair.
        for (const QString &pair : more.split(';', Qt::SkipEmptyParts))
            values[pair.section('=', 0, 0)] = pair.section('=', 1);
        // keys() and values() of a QMap both come in key order, which keeps columns and values in
        // step. A failure here returns from the helper alone, and the test goes on without the
        // receipt.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt (%1) VALUES (%2)")
                                .arg(values.keys().join(','), values.values().join(','))));
    }
    void SetRange(CDlg_Charge_Log &window, QDate begin, QDate end)
    {
        // static_cast checks nothing, so both numbers must stay those of date edits. The first and
        // the last day both belong to the range.
        static_cast<QDateEdit *>(window.Control(1185))->setDate(begin);
        static_cast<QDateEdit *>(window.Control(1186))->setDate(end);
    }
    static QComboBox *Combo(CDlg_Charge_Log &window, int id) { return static_cast<QComboBox *>(window.Control(id)); }
    static QStringList Cells(const CGridCtrl *grid, int row, int first, int last)
    {
        QStringList cells;
        for (int c = first; c <= last; ++c)
            cells << grid->GetItemText(row, c);
        return cells;
    }
    static void Click(CDlg_Charge_Log &window, int row) { SelectGridCell(window.Grid(), row, 3); }

    int32_t headOffice = 0;
    // Patient id to number, name, mobile and phone, in the order of the indexes given to
    // patientText.
    QMap<QString, QStringList> patients;
    QStringList boxes, selected;
};

TEST_F(ChargeLogTest, ReceiptsOfABranchDatabase)
{
    AddReceipt("R1", "2026-03-10 09:00:00", "100, 90, 0, 90", "note='复查';plan='老人'");
    AddReceipt("R2", "2026-03-31 23:59:59", "50, 50, 10, 40");                     // paid 40 of 60 due: pink
    AddReceipt("R3", "2026-03-11 09:00:00", "30, 30, 0, 0", "ispayed=0;Client='P2'");   // priced only: blue
    AddReceipt("R4", "2026-03-12 09:00:00", "-20, -20, 0, -20", "type=3");          // refund: red text
    AddReceipt("R5", "2026-03-12 09:00:00", "99.99, 90, 10, 99.99");                // 0.01 short of due: pink
    // This receipt and the next two must stay out: V1 is voided, S1 belongs to another branch, and
    // N1 falls one second after R2, on the first of April.
    AddReceipt("V1", "2026-03-12 09:00:00", "7, 7, 0, 7", "iscancel=1");
    AddReceipt("S1", "2026-03-12 09:00:00", "7, 7, 0, 7", "section='B1'");
    AddReceipt("N1", "2026-04-01 00:00:00", "7, 7, 0, 7");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, quantity) VALUES ('d1','R1','A',1),('d2','R1','B',2),"
                        "('d3','R1','C',1),('d4','R2','洗牙',1.5)"));
    ASSERT_TRUE(db.Exec("INSERT INTO tessimoroper (id, code, receipt) VALUES ('o1','M0001','R1'),('o2','M0002','R1')"));

    CDlg_Charge_Log window(Module());
    CGridCtrl *grid = window.Grid();
    // At a branch the branch column stays in the grid with no width, so column numbers are the
    // same as at the head office, where it is 80 wide.
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_EQ(grid->GetColumnCount(), 24);   // no payment method enabled: P is 19
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Query();
    // Two heading rows, R1 to R5 and the total row, so receipts start at row 2.
    ASSERT_EQ(grid->GetRowCount(), 2 + 5 + 1);
    EXPECT_EQ(Cells(grid, 2, 0, 8), QStringList({"1", "", "李医生", "0001", "王小明", "13800000001 5550001", "FR1",
                                                 "2026-03-10", "2026-03-10"}));
    EXPECT_EQ(Cells(grid, 2, 9, 23), QStringList({"100.00", "10.00", "0.00", "90.00", "90.00", "0.00", "90.00", "0.00",
                                                  "0.00", "0.00", "0.00", "A*1 , B*2 , C*1", "复查", "老人",
                                                  "M0001 , M0002"}));
    // R2 has the latest time and still comes second: the rows follow the receipt number.
    EXPECT_EQ(grid->GetItemText(3, 6), "FR2");   // 23:59:59 on the last day
    // Due is the 50 needed plus 10 from before, 60. With 40 paid, 20 stays open.
    EXPECT_EQ(Cells(grid, 3, 9, 12), QStringList({"50.00", "0.00", "20.00", "60.00"}));
    EXPECT_EQ(grid->GetItemText(3, 20), "洗牙*1.5");
    EXPECT_EQ(Cells(grid, 7, 0, 0), QStringList({"合计"}));
    // The open sum is 20 from R2 and 0.01 from R5. The 30 of R3, priced but not paid, is left out
    // of it, yet counts in the due sum: 90 + 60 + 30 - 20 + 100 = 260. Paid is 90 + 40 + 0 - 20 +
    // 99.99 = 209.99.
    EXPECT_EQ(Cells(grid, 7, 9, 15), QStringList({"259.99", "19.99", "20.01", "260.00", "240.00", "20.00", "209.99"}));

    // An invalid QColor() means the cell has no colour of its own. The due cell is yellow unless
    // the row has a background, which then covers it too. A refund changes the text and leaves the
    // backgrounds alone.
    const struct {
        int row;
        QColor background;   // of cell 3
        QColor dueCell;      // of cell 12
        QColor text;
    } looks[] = {
        {2, QColor(), QColor(255, 255, 200), QColor()},
        {3, QColor(255, 210, 255), QColor(255, 210, 255), QColor()},
        {4, QColor(172, 214, 255), QColor(172, 214, 255), QColor()},
        {5, QColor(), QColor(255, 255, 200), QColor(255, 0, 0)},
        {6, QColor(255, 210, 255), QColor(255, 210, 255), QColor()},
        {7, QColor(), QColor(255, 255, 200), QColor()},
    };
    for (const auto &look : looks) {
        SCOPED_TRACE(look.row);
        EXPECT_EQ(grid->GetItemBkColour(look.row, 3), look.background);
        EXPECT_EQ(grid->GetItemBkColour(look.row, 12), look.dueCell);
        EXPECT_EQ(grid->GetItemFgColour(look.row, 22), look.text);
    }

    // Row 4 is R3 of patient P2. The total row has no patient and must report nothing, so two
    // clicks leave one entry.
    Click(window, 4);
    Click(window, 7);   // 合计
    EXPECT_EQ(selected, QStringList({"P2"}));

    window.resize(1400, 420);
    window.grab().save(QStringLiteral(Q8_BUILD_DIR "/charge-log.png"));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("log.pdf"));
    EXPECT_TRUE(grid->Print(&printer));
    // The size is only a floor: it shows that something was printed, not what.
    EXPECT_GT(QFileInfo(dir.filePath("log.pdf")).size(), 1000);

    // 划价日期 takes `date`: the 8-digit day of N1 falls in April.
    Combo(window, 2215)->setCurrentIndex(1);
    SetRange(window, QDate(2026, 4, 1), QDate(2026, 4, 1));
    window.Query();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(Cells(grid, 2, 6, 7), QStringList({"FN1", "2026-04-01"}));

    // Without right 201 the phones are hidden.
    held.remove(201);
    // The same window is queried again, so the right has to be looked at by the query and not
    // remembered from when the window was built.
    window.Query();
    EXPECT_EQ(grid->GetItemText(2, 5), "******");
}

// 李医生 is the doctor of R1 and the cashier of K1, so the same name must find a different receipt
// under each staff kind. Q1 has no doctor and is found as a quick charge.
TEST_F(ChargeLogTest, StaffChoices)
{
    params["ChargeQuick"] = "1";
    AddReceipt("R1", "2026-03-15 09:00:00", "10, 10, 0, 10");
    AddReceipt("Q1", "2026-03-15 09:00:00", "20, 20, 0, 20", "Server=''");
    AddReceipt("K1", "2026-03-15 09:00:00", "30, 30, 0, 30", "Server='D2';Receiver='D1'");
    CDlg_Charge_Log window(Module());
    QComboBox *staff = Combo(window, 2023);
    ASSERT_EQ(staff->count(), 3);   // 全部, 李医生, 快速收费
    // kind and member are indexes in the two boxes, and staffCell is the name in the first row. D2
    // is not on the active staff list, yet under 全部 its receipt must still show with the name 张医生.
    const struct {
        int kind;
        int member;
        QStringList fids;
        QString staffCell;
    } cases[] = {
        {0, 0, {"FK1", "FQ1", "FR1"}, "张医生"},
        {0, 1, {"FR1"}, "李医生"},
        {0, 2, {"FQ1"}, "快速收费"},
        {1, 1, {"FK1"}, "李医生"},   // 收款员 李医生
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fids.join(',').toStdString());
        // Setting a combo box to the index it already has sends no signal, and the rows of the
        // previous case would still be there. The check for cleared rows therefore runs on a real
        // change only, which is the last case.
        if (Combo(window, 1062)->currentIndex() != c.kind) {
            Combo(window, 1062)->setCurrentIndex(c.kind);
            EXPECT_EQ(window.Grid()->GetRowCount(), 2);   // a kind change clears the rows
        }
        staff->setCurrentIndex(c.member);
        window.Query();
        QStringList fids;
        // row + 1 keeps the total row out of the list.
        for (int row = 2; row + 1 < window.Grid()->GetRowCount(); ++row)
            fids << window.Grid()->GetItemText(row, 6);
        EXPECT_EQ(fids, c.fids);
        EXPECT_EQ(window.Grid()->GetItemText(2, 2), c.staffCell);
    }
    // The last case left the kind at 收款员, and the column heading must have followed it.
    EXPECT_EQ(window.Grid()->GetItemText(0, 2), "收款员");

    // Own receipts only, and today only: nothing chosen until the user picks himself.
    held.insert(1863);
    held.insert(1880);
    CDlg_Charge_Log own(Module());
    EXPECT_EQ(Combo(own, 2023)->count(), 1);
    EXPECT_EQ(Combo(own, 2023)->itemText(0), "本人");
    EXPECT_EQ(Combo(own, 2023)->currentIndex(), -1);
    EXPECT_TRUE(own.Control(3057)->isHidden());
    EXPECT_FALSE(own.Control(1185)->isEnabled());
    EXPECT_EQ(static_cast<QDateEdit *>(own.Control(1186))->date(), QDate(2026, 3, 15));
    // With nobody picked, the query must stop at the message instead of falling back to everyone's
    // receipts, so just the heading rows remain.
    own.Query();
    EXPECT_EQ(boxes, QStringList({"请选择员工"}));
    EXPECT_EQ(own.Grid()->GetRowCount(), 2);
    Combo(own, 1062)->setCurrentIndex(1);
    EXPECT_EQ(Combo(own, 2023)->count(), 1);
    // U1 has the default doctor D1 and the user as cashier, so it is found under the second staff
    // kind. The cashiers of the other receipts are C1, C1 and D1.
    AddReceipt("U1", "2026-03-15 11:00:00", "5, 5, 0, 5", "Receiver='" + userId + "'");
    Combo(own, 2023)->setCurrentIndex(0);
    SetRange(own, QDate(2026, 1, 1), QDate(2026, 3, 31));
    own.Query();
    ASSERT_EQ(own.Grid()->GetRowCount(), 4);
    EXPECT_EQ(own.Grid()->GetItemText(2, 6), "FU1");
}

TEST_F(ChargeLogTest, BranchSubtotalsAtTheHeadOffice)
{
    headOffice = 1;
    // A2 is inserted first and is the earlier one, but A1 has the lower number and must come
    // first. Number 001 exists in both branches, so the branch has to sort before the number.
    AddReceipt("A2", "2026-03-02 10:00:00", "20, 20, 0, 20", "section='B1';fid='002'");
    AddReceipt("A1", "2026-03-02 11:00:00", "10, 10, 0, 10", "section='B1';fid='001';Client='P2'");
    AddReceipt("B1", "2026-03-03 10:00:00", "5, 5, 0, 5", "section='B2';fid='001'");
    CDlg_Charge_Log window(Module());
    CGridCtrl *grid = window.Grid();
    EXPECT_EQ(grid->GetColumnWidth(1), 80);
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Query();
    // Running number, branch, receipt number and total of each row. The running number goes on
    // across branches, 3 after the first subtotal, and the grand total is 30 + 5, without the
    // subtotals being added again.
    const QStringList expected[] = {{"1", "一店", "001", "10.00"}, {"2", "一店", "002", "20.00"},
                                    {"一店", "小计", "", "30.00"},  {"3", "二店", "001", "5.00"},
                                    {"二店", "小计", "", "5.00"},   {"合计", "", "", "35.00"}};
    ASSERT_EQ(grid->GetRowCount(), 2 + int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const int row = 2 + i;
        EXPECT_EQ(QStringList({grid->GetItemText(row, 0), grid->GetItemText(row, 1), grid->GetItemText(row, 6),
                               grid->GetItemText(row, 9)}),
                  expected[i]);
    }
    // The data of the first cell tells a subtotal row from a receipt. A click on it must report no
    // patient, while row 2 is A1 of P2.
    EXPECT_EQ(grid->GetItemData(4, 0), CDlg_Charge_Log::kSubtotalRow);
    EXPECT_EQ(grid->GetItemBkColour(4, 20), QColor(156, 225, 245));
    Click(window, 4);
    Click(window, 2);
    EXPECT_EQ(selected, QStringList({"P2"}));

    Combo(window, 2041)->setCurrentIndex(2);   // 二店
    window.Query();
    EXPECT_EQ(grid->GetRowCount(), 5);

    // "全部" limited to the user's branches, of which there are none.
    held.insert(1882);
    CDlg_Charge_Log limited(Module());
    // An empty list of branches must select nothing. If the condition were dropped in that case,
    // the three receipts would show instead of a bare total of 0.00.
    SetRange(limited, QDate(2026, 3, 1), QDate(2026, 3, 31));
    limited.Query();
    ASSERT_EQ(limited.Grid()->GetRowCount(), 3);
    EXPECT_EQ(limited.Grid()->GetItemText(2, 9), "0.00");
}

TEST_F(ChargeLogTest, ItemTextsAcrossIdChunks)
{
    // This makes three chunks, the last with a single id, so full chunks and a remainder are both
    // read.
    const int count = 2 * ChargeLogQueries::kIdChunk + 1;
    // This second line of r1 goes in first, but its id x sorts after d1, so the expected text
    // shows the lines in order of their id.
    QStringList rows = {"('x','r1','加',2)"};
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("('d%1','r%1','项%1',1)").arg(i);
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, quantity) VALUES " + rows.join(',')));
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids << QStringLiteral("r%1").arg(i);
    Module();
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs);
    const ChargeLogQueries::ChargeLogTexts texts = ChargeLogQueries::ReadTexts(rs.Get(), ids);
    EXPECT_EQ(texts.items.size(), count);
    EXPECT_EQ(texts.items.value("r1"), "项1*1 , 加*2");
    // A chunk is 1000 ids: r1000 ends the first and r1001 opens the second.
    EXPECT_EQ(texts.items.value("r1000"), "项1000*1");
    EXPECT_EQ(texts.items.value("r1001"), "项1001*1");
    EXPECT_EQ(texts.items.value(QStringLiteral("r%1").arg(count)), QStringLiteral("项%1*1").arg(count));
}

// A range past one chunk of ids: the name of a patient the patient module's
// cache lacks (no record number) read from the patient table, the others
// asked once each; card codes of the later chunks, none of receipts outside
// the range.
TEST_F(ChargeLogTest, NamesAndCardsOfALongRange)
{
    const int count = ChargeLogQueries::kIdChunk + 2;
    // seq_1_to_N is a table of MariaDB's sequence engine. MOD(seq,3) deals out the patients in
    // turn: 1 gives P2, 2 gives P3 and 3 gives P1. Padding to four digits makes the text order of
    // the receipt numbers their numeric order.
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "INSERT INTO receipt (id,fid,oper_time,date,Client,Server,Receiver,section,ispayed,fee_total,fee_need,fee_fact) "
        "SELECT concat('R',lpad(seq,4,'0')), concat('FR',lpad(seq,4,'0')), '2026-03-10 09:00:00', '20260310', "
        "ELT(1+MOD(seq,3),'P1','P2','P3'), 'D1', 'C1', '', 1, 10, 10, 10 FROM seq_1_to_%1").arg(count)));
    AddReceipt("X1", "2026-04-01 09:00:00", "7, 7, 0, 7");
    ASSERT_TRUE(db.Exec("CREATE TABLE patient (id char(20) NOT NULL PRIMARY KEY, name char(40) default '')"));
    ASSERT_TRUE(db.Exec("INSERT INTO patient (id, name) VALUES ('P1','王小明'),('P3','赵三')"));
    // M1 and M2 belong to the first chunk and M3 to the second. M4 is on the April receipt and M5
    // on none, so neither may turn up.
    ASSERT_TRUE(db.Exec("INSERT INTO tessimoroper (id, code, receipt) VALUES ('o1','M1','R0001'),('o2','M2','R0001'),"
                        "('o3','M3','R1002'),('o4','M4','X1'),('o5','M5','')"));
    QStringList askedNames;
    // Added beside the fixture's handler, which still supplies the names. This one just notes who
    // was asked for.
    bus.AddHandler(PM_PATIENT_GET_NAME, [&askedNames](intptr_t a, intptr_t) {
        askedNames << QString::fromUtf8(reinterpret_cast<const char *>(a));
    });

    CDlg_Charge_Log window(Module());
    CGridCtrl *grid = window.Grid();
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
    window.Query();
    ASSERT_EQ(grid->GetRowCount(), 2 + count + 1);
    const struct {
        int row;
        QStringList lead;    // No., fid, patient
        QString cards;
    } rows[] = {
        {2, {"1", "FR0001", "王晓梅"}, "M1 , M2"},
        {3, {"2", "FR0002", "赵三"}, ""},
        {4, {"3", "FR0003", "王小明"}, ""},
        {2 + count - 1, {QString::number(count), "FR1002", "王小明"}, "M3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(QStringList({grid->GetItemText(row.row, 0), grid->GetItemText(row.row, 6),
                               grid->GetItemText(row.row, 4)}),
                  row.lead);
        EXPECT_EQ(grid->GetItemText(row.row, 23), row.cards);
    }
    EXPECT_EQ(grid->GetItemText(2 + count, 9), QStringLiteral("%1.00").arg(10 * count));
    // P1 and P2 have 334 receipts each but are asked once, in the order they first appear. P3 is
    // not asked at all.
    EXPECT_EQ(askedNames, QStringList({"P2", "P1"}));
}

TEST_F(ChargeLogTest, Workbook)
{
    params["ChargePayment"] = "2";   // 赠  券
    AddReceipt("R1", "2026-03-10 09:00:00", "100, 90, 0, 90", "note='复查';fact_gift=5");
    AddReceipt("R2", "2026-03-12 09:00:00", "-20, -20, 0, -20", "type=3;Business='C1';assist_server='D2'");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, quantity) VALUES ('d1','R2','A',1),('d2','R2','B',2)"));
    ASSERT_TRUE(db.Exec("INSERT INTO tessimoroper (id, code, receipt) VALUES ('o1','M0001','R2')"));
    QTemporaryDir dir;
    // firstAmount is the sheet column of 本单总额. At the head office 收费门店 takes column 1 and moves
    // what follows one to the right, so the checks below count from f.
    const struct {
        bool headOffice;
        int firstAmount;
    } layouts[] = {{false, 11}, {true, 12}};
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.headOffice);
        headOffice = layout.headOffice;
        CDlg_Charge_Log window(Module());
        SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
        const QString path = dir.filePath(layout.headOffice ? "head.xlsx" : "branch.xlsx");
        CGridMgr::SetExportFileChooser([path] { return path; });
        boxes.clear();
        ASSERT_TRUE(window.ExportExcel());
        EXPECT_EQ(boxes, QStringList({"导出完成！"}));
        const ReadSheet sheet = ReadSheet::From(path);
        const int f = layout.firstAmount;
        // For a branch this is 11 + 15 = 26: the amounts with the one payment method fill 11 to
        // 22, and items, note, reason and cards take 23 to 26.
        const int last = f + 11 + 1 + 3;   // amounts, one method, then items, note, reason, cards
        EXPECT_EQ(sheet.At(0, f - 10), "收款员");
        EXPECT_EQ(sheet.At(0, f - 9), "医生");
        EXPECT_EQ(sheet.At(0, f), "本单总额");
        EXPECT_EQ(sheet.At(0, f + 3), "本单费用");
        EXPECT_EQ(sheet.At(0, f + 6), "本单实收");
        EXPECT_EQ(sheet.At(1, f + 11), "赠  券");
        EXPECT_EQ(sheet.At(0, f + 12), "治疗项目");
        EXPECT_EQ(sheet.At(0, last), "会员卡卡号");
        // The heading spans five fixed columns and the one of the enabled method, f + 6 to f + 11.
        EXPECT_TRUE(sheet.merges.contains(ReadSheet::Ref(0, f + 6) + ":" + ReadSheet::Ref(0, f + 11)));
        EXPECT_EQ(sheet.At(0, 1), layout.headOffice ? "收费门店" : "收款员");
        EXPECT_EQ(sheet.At(2, 0), "1");
        EXPECT_EQ(sheet.At(2, f - 4), "13800000001 5550001");
        EXPECT_EQ(sheet.At(2, f + 11), "5");
        EXPECT_EQ(sheet.At(2, f + 13), "复查");
        EXPECT_EQ(sheet.At(3, f - 8), "张医生");
        EXPECT_EQ(sheet.At(3, f - 7), "王收款");
        EXPECT_EQ(sheet.At(3, f + 12), "A*1 , B*2");
        EXPECT_EQ(sheet.At(3, last), "M0001");
        // Dates and amounts are cells a spreadsheet can count; numbers, codes and phones stay text.
        for (int row : {2, 3}) {
            EXPECT_TRUE(sheet.IsDateAt(row, f - 2)) << row;
            EXPECT_TRUE(sheet.IsDateAt(row, f - 1)) << row;
            EXPECT_EQ(sheet.TypeAt(row, f), "n") << row;
            for (int c : {f - 6, f - 4, f - 3})
                EXPECT_EQ(sheet.TypeAt(row, c), "s") << row << " " << c;
        }
        // The refund: red wherever a format was given, the items and codes without one.
        for (int c = 0; c < f + 12; ++c)
            EXPECT_EQ(sheet.ColourAt(3, c), "FFFF0000") << c;
        EXPECT_EQ(sheet.ColourAt(3, f + 12), "");
        EXPECT_EQ(sheet.ColourAt(3, last), "");
        EXPECT_NE(sheet.ColourAt(2, 1), "FFFF0000");
        EXPECT_EQ(sheet.At(4, 0), "合计");
        // Sheet row 4 is row 5 in cell names. The total is 100 - 20 = 80, and the gift sum is the
        // 5 of R1 alone.
        EXPECT_TRUE(sheet.merges.contains("A5:D5"));
        EXPECT_EQ(sheet.At(4, f - 1), "");
        EXPECT_EQ(sheet.At(4, f), "80");
        EXPECT_EQ(sheet.At(4, f + 11), "5");
        EXPECT_EQ(sheet.At(4, f + 12), "");
    }

    // No method enabled: 本单实收 spans five columns and the items follow 会员卡赠金.
    params["ChargePayment"] = "0";
    // Dropping the module after the setting has changed makes the next Module() start with the new
    // value.
    module.reset();
    headOffice = 0;
    CDlg_Charge_Log window(Module());
    SetRange(window, QDate(2026, 3, 1), QDate(2026, 3, 31));
    CGridMgr::SetExportFileChooser([&dir] { return dir.filePath("plain.xlsx"); });
    ASSERT_TRUE(window.ExportExcel());
    const ReadSheet plain = ReadSheet::From(dir.filePath("plain.xlsx"));
    EXPECT_EQ(plain.At(1, 21), "会员卡赠金");
    EXPECT_EQ(plain.At(0, 22), "治疗项目");
    EXPECT_TRUE(plain.merges.contains("R1:V1"));

    // Cancelled: nothing; unwritable: the writer's error, then the failure.
    boxes.clear();
    // An empty path means the user cancelled, which must return false without a box. Both boxes
    // counted below therefore come from the second attempt, whose folder does not exist.
    CGridMgr::SetExportFileChooser([] { return QString(); });
    EXPECT_FALSE(window.ExportExcel());
    CGridMgr::SetExportFileChooser([&dir] { return dir.filePath("missing/log.xlsx"); });
    EXPECT_FALSE(window.ExportExcel());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "Excel文件保存失败！");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/log.xlsx")));
}

} // namespace
