// The charge detail log and the debt list against the fixture server: the
// lines and repayments a filter selects and their order, the repaid
// receipt's number, the visit kind, refunds in red, the rights that narrow
// them, the row click, and the workbook read back.
#include "cdlgdebtlog.h"
#include "gridselect.h"
#include "cdlgdetaillog.h"
#include "chargefixture.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "sheetreadback.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>

namespace {

class ChargeDetailLogTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        fakes.staffNames = {{"D1", "李医生"}, {"C1", "王收款"}, {userId, "本人"}};
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        AnswerBranches(&headOffice);
        bus.AddHandler(PM_STAFF_SECTION_ALLOWED, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 0; });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE,
                       [](intptr_t, intptr_t b) { reinterpret_cast<WORKER_LIST *>(b)->push_back({"D1", "李医生"}); });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
            selected << QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("患者") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "139"; });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        hasDirectory = true;
        domains = {new DOMAIN_ITEM{"B1", "", "一店", 4 << 16, 0, ""}};
        held.insert(201);
        ASSERT_TRUE(db.Exec("CREATE TABLE patient (id char(32) PRIMARY KEY, name char(32) default '', "
                            "mobile char(20) default '', phone char(20) default '', howknow char(20) default '', "
                            "address char(50) default '', birthdaydate char(10) default '', str1 char(20) default '', "
                            "sex char(4) default '')"));
        ASSERT_TRUE(db.Exec("INSERT INTO patient VALUES ('P1','王小明','13800000001','5550001','朋友','东街','1990-01-02',"
                            "'0001','男'),('P2','王晓梅','','','','','','0002','女')"));
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id int auto_increment PRIMARY KEY, patient char(32), type int default 0, "
                            "start_patient char(19) default '', bOrigin int default 0)"));
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        CGridMgr::SetExportFileChooser(nullptr);
        ChargeTablesTest::TearDown();
    }

    // A paid receipt of P1 by doctor D1 and cashier C1 at the branch database;
    // more: "column=value" pairs.
    void AddReceipt(const QString &id, const QString &fid, const QString &time, const QString &more = QString())
    {
        const QMap<QString, QString> values = {{"id", "'" + id + "'"},  {"fid", "'" + fid + "'"}, {"oper_time", "'" + time + "'"},
                                         {"Client", "'P1'"},    {"Server", "'D1'"},      {"Receiver", "'C1'"},
                                         {"section", "''"},     {"ispayed", "1"}};
        InsertRow(QStringLiteral("receipt"), values, more);
    }
    // A line: name, quantity, fee, after discount, paid, repaid later, tooth positions.
    void AddLine(const QString &id, const QString &receipt, const QString &values)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail (id, receipt, name, quantity, fee, discount_fee, fact_pay, "
                                           "debt, description) VALUES ('%1','%2',%3)")
                                .arg(id, receipt, values)));
    }
    // The usual day: two receipts, the second owing 40 that a third repays;
    // unpaid, voided and refund receipts; a first then a return visit of P1.
    void AddDay()
    {
        AddReceipt("R1", "000011", "2026-03-15 09:00:00", "plan='会员9折';note='复查'");
        AddReceipt("R2", "000012", "2026-03-15 09:30:00");
        AddReceipt("R3", "000013", "2026-03-15 16:00:00", "Client='P2'");
        AddReceipt("U1", "000014", "2026-03-15 10:00:00", "ispayed=0");
        AddReceipt("V1", "000015", "2026-03-15 10:00:00", "iscancel=1");
        AddReceipt("F1", "000016", "2026-03-15 11:00:00", "type=3;original='R1'");
        AddLine("d2", "R1", "'洗牙',2.5,50,45,45,0,''");
        AddLine("d1", "R1", "'拔牙',1,100,90,90,0,'*18*21'");
        AddLine("d3", "R2", "'补牙',1,120,100,60,40,''");
        AddLine("d4", "U1", "'补牙',1,10,10,0,0,''");
        AddLine("d5", "V1", "'补牙',1,10,10,10,0,''");
        AddLine("d6", "F1", "'拔牙',-1,-100,-90,-90,0,''");
        ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, detail, name, repay, fact_pay) VALUES "
                            "('r1','R3','d3','补牙','R2',40)"));
        ASSERT_TRUE(db.Exec("INSERT INTO patlog (patient, type, start_patient, bOrigin) VALUES "
                            "('P1',0,'2026-03-15 08:00:00',1),('P1',0,'2026-03-15 12:00:00',0),"
                            "('P2',0,'2026-03-14 12:00:00',1),('P1',1,'2026-03-15 13:00:00',1)"));
    }
    static QStringList Cells(const CGridCtrl *grid, int row, std::initializer_list<int> columns)
    {
        QStringList cells;
        for (int c : columns)
            cells << grid->GetItemText(row, c);
        return cells;
    }
    static void Click(CChargeStatWindow &window, int row) { SelectGridCell(window.Grid(), row, 3); }

    int32_t headOffice = 0;
    QStringList boxes, selected;
};

TEST_F(ChargeDetailLogTest, LinesThenRepaymentsWithVisitKindAndRepaidNumber)
{
    AddDay();
    CDlgDetailLog window(Module());
    window.Query();
    const CGridCtrl *grid = window.Grid();
    ASSERT_EQ(grid->GetColumnCount(), 35);
    ASSERT_EQ(grid->GetRowCount(), 6);
    // No., 收费票据号, 患者id, 收费项目, 初复诊, 数量, 欠费金额, 实收金额, 补交备注, 退费原单id, 补交原单id:
    // the key columns stay hidden and empty, the patient's key kept behind its cell.
    const std::initializer_list<int> shown = {0, 4, 11, 20, 23, 24, 27, 28, 32, 33, 34};
    const QStringList expected[] = {
        {"1", "000011", "", "洗牙", "复", "2.5", "0.00", "45.00", "", "", ""},
        {"2", "000011", "", "拔牙", "复", "1", "0.00", "90.00", "", "", ""},
        {"3", "000012", "", "补牙", "复", "1", "40.00", "60.00", "", "", ""},
        {"4", "000016", "", "拔牙", "复", "-1", "0.00", "-90.00", "", "", ""},
        {"5", "000013", "", "补牙", "", "", "", "40.00", "补交欠费原票据号：000012", "", ""},
    };
    for (int col : {3, 5, 7, 9, 11, 33, 34})
        EXPECT_EQ(grid->GetColumnWidth(col), 0) << col;
    // The lines of one receipt come together, in no set order among themselves.
    const bool swapped = grid->GetItemText(1, 20) != "洗牙";
    for (int row = 1; row <= 5; ++row) {
        QStringList want = expected[row - 1];
        if (swapped && row <= 2)
            want = expected[2 - row];
        want[0] = QString::number(row);
        EXPECT_EQ(Cells(grid, row, shown), want) << row;
    }
    EXPECT_EQ(Cells(grid, 1, {1, 6, 12, 13, 30, 31}), QStringList({"王收款", "李医生", "王小明", "13800000001", "会员9折", "复查"}));
    EXPECT_EQ(grid->GetCellName(swapped ? 1 : 2, 29), "*18*21");
    EXPECT_EQ(grid->GetItemFgColour(4, 0), QColor(255, 0, 0));
    EXPECT_EQ(grid->GetItemFgColour(4, 34), QColor(255, 0, 0));
    EXPECT_NE(grid->GetItemFgColour(3, 0), QColor(255, 0, 0));
    EXPECT_EQ(grid->GetItemBkColour(1, 5), QColor(0, 176, 80));
    EXPECT_EQ(grid->GetItemBkColour(0, 20), QColor(177, 160, 199));

    // A data row makes its patient current; the header does nothing.
    Click(window, 0);
    Click(window, 5);
    EXPECT_EQ(selected, QStringList({"P2"}));

    window.resize(1400, 400);
    window.grab().save(QStringLiteral(Q8_BUILD_DIR "/charge-detail-log.png"));
}

TEST_F(ChargeDetailLogTest, RightsNarrowTheRows)
{
    AddDay();
    AddReceipt("O1", "000017", "2026-03-15 12:00:00", "Receiver='" + userId + "'");
    AddLine("d7", "O1", "'洗牙',1,10,10,10,0,''");

    // Limited to himself: as cashier only his receipts; no phones without 201.
    held = {1863};
    CDlgDetailLog own(Module());
    EXPECT_TRUE(own.Control(3057)->isHidden());
    static_cast<QComboBox *>(own.Control(1062))->setCurrentIndex(1);   // 收款员
    own.Query();
    ASSERT_EQ(own.Grid()->GetRowCount(), 2);
    EXPECT_EQ(Cells(own.Grid(), 1, {4, 13, 14}), QStringList({"000017", "******", "******"}));
    static_cast<QComboBox *>(own.Control(1062))->setCurrentIndex(0);   // as doctor: none
    own.Query();
    EXPECT_EQ(own.Grid()->GetRowCount(), 1);

    // Head office, "全部" with own branches only and none allowed: nothing.
    headOffice = 1;
    held = {1882};
    CDlgDetailLog office(Module());
    ASSERT_EQ(office.Grid()->GetColumnCount(), 36);
    EXPECT_EQ(office.Grid()->GetItemText(0, 1), "收费门店");
    office.Query();
    EXPECT_EQ(office.Grid()->GetRowCount(), 1);
}

TEST_F(ChargeDetailLogTest, Workbook)
{
    AddDay();
    QTemporaryDir dir;
    CDlgDetailLog window(Module());
    CGridMgr::SetExportFileChooser([] { return QString(); });
    EXPECT_FALSE(window.ExportExcel());
    EXPECT_TRUE(boxes.isEmpty());
    const QString path = dir.filePath("detail.xlsx");
    CGridMgr::SetExportFileChooser([path] { return path; });
    ASSERT_TRUE(window.ExportExcel());
    EXPECT_EQ(boxes, QStringList({"导出完成！"}));
    const ReadSheet sheet = ReadSheet::From(path);
    const QStringList header = sheet.Row(0, 37);
    EXPECT_EQ(header.size() - header.count(QString()), 36);
    EXPECT_EQ(header[34], "退费、作废原单据id");
    EXPECT_EQ(header[35], "补交原单据id");
    // No., 门店, 票据号, 初复诊, 数量, 应收, 折后, 欠费, 实收, 牙位, 补交备注, 补交原单据id
    const std::initializer_list<int> shown = {0, 1, 5, 24, 25, 26, 27, 28, 29, 30, 33, 35};
    const auto cells = [&sheet](int row, std::initializer_list<int> columns) {
        QStringList texts;
        for (int c : columns)
            texts << sheet.At(row, c);
        return texts;
    };
    const int cleaning = sheet.At(1, 21) == "洗牙" ? 1 : 2;
    EXPECT_EQ(cells(cleaning, shown),
              QStringList({QString::number(cleaning), "", "000011", "复", "2.5", "50", "45", "0", "45", "", "", ""}));
    EXPECT_EQ(cells(3 - cleaning, shown),
              QStringList({QString::number(3 - cleaning), "", "000011", "复", "1", "100", "90", "0", "90", "*18*21", "", ""}));
    EXPECT_EQ(cells(5, shown), QStringList({"5", "", "000013", "", "", "", "", "", "40", "", "补交欠费原票据号：000012", "R2"}));
    EXPECT_EQ(sheet.NumberFormatAt(cleaning, 25), 0);   // a general number: 2.5 shows 2.5
    EXPECT_NE(sheet.NumberFormatAt(cleaning, 26), 0);   // "0.00"
    // The refund row: red where formatted; the visit kind unformatted.
    EXPECT_EQ(sheet.At(4, 5), "000016");
    for (int col : {0, 5, 21, 29})
        EXPECT_EQ(sheet.ColourAt(4, col), "FFFF0000") << col;
    EXPECT_EQ(sheet.ColourAt(4, 24), "");
    EXPECT_EQ(sheet.ColourAt(5, 33), "");
    EXPECT_EQ(sheet.ColourAt(1, 5), "FF000000");
    // The charge date is a date, amounts are numbers, the receipt number stays text.
    for (int row = 1; row <= 5; ++row) {
        EXPECT_TRUE(sheet.IsDateAt(row, 3)) << row;
        EXPECT_EQ(sheet.TypeAt(row, 29), "n") << row;
        EXPECT_EQ(sheet.TypeAt(row, 5), "s") << row;
    }
}

TEST_F(ChargeDetailLogTest, DebtListHoldsTheLinesStillOwing)
{
    AddDay();
    AddReceipt("R4", "000010", "2026-03-15 08:00:00", "Client='P2'");
    AddLine("d8", "R4", "'种植',1,300,300,100,200,''");   // repaid in full later
    AddLine("d9", "R4", "'冠',1,50,50,0,0,''");
    AddReceipt("R5", "000009", "2026-03-15 08:00:00", "Client='P2'");
    AddLine("d10", "R5", "'冠2',1,50,50,49.99,0,''");
    AddReceipt("F2", "000018", "2026-03-15 11:00:00", "type=3");
    AddLine("d11", "F2", "'欠',1,50,50,0,0,''");
    AddReceipt("S1", "000019", "2026-03-15 11:00:00", "section='B1'");
    AddLine("d12", "S1", "'欠',1,50,50,0,0,''");
    AddReceipt("N1", "000020", "2026-03-16 00:00:00");
    AddLine("d13", "N1", "'欠',1,50,50,0,0,''");
    ASSERT_TRUE(db.Exec("UPDATE detail SET debt=40 WHERE id='d3'"));   // 000012 repaid
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, discount_fee, fact_pay) VALUES ('d14','R2','洗牙',30,20)"));

    CDlgDebtLog window(Module());
    window.Query();
    const CGridCtrl *grid = window.Grid();
    ASSERT_EQ(grid->GetColumnCount(), 17);
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(Cells(grid, 1, {0, 1, 15, 16}), QStringList({"1", "000009", "冠2", "0.01"}));
    // P2 is not in the patient module's cache: its stored name is read with the others at once.
    EXPECT_EQ(Cells(grid, 2, {0, 1, 2, 3, 5, 10, 11, 12, 15, 16}),
              QStringList({"2", "000010", "2026-03-15", "王收款", "李医生", "P2", "王晓梅", "139", "冠", "50.00"}));
    EXPECT_EQ(Cells(grid, 3, {1, 15, 16}), QStringList({"000012", "洗牙", "10.00"}));
    // Over a quarter the owing lines are read before their receipts: the same rows.
    static_cast<QDateEdit *>(window.Control(1185))->setDate(QDate(2026, 1, 1));
    window.Query();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(Cells(grid, 1, {0, 1, 15, 16}), QStringList({"1", "000009", "冠2", "0.01"}));
    EXPECT_EQ(Cells(grid, 3, {1, 15, 16}), QStringList({"000012", "洗牙", "10.00"}));
    Click(window, 0);
    Click(window, 3);
    EXPECT_EQ(selected, QStringList({"P1"}));

    // Limited to himself: the receipts on which he is the doctor.
    AddReceipt("O1", "000021", "2026-03-15 12:00:00", "Server='" + userId + "'");
    AddLine("d15", "O1", "'欠',1,50,50,0,0,''");
    held = {1863};
    CDlgDebtLog own(Module());
    own.Query();
    ASSERT_EQ(own.Grid()->GetRowCount(), 2);
    EXPECT_EQ(Cells(own.Grid(), 1, {1, 12}), QStringList({"000021", "******"}));
}

} // namespace
