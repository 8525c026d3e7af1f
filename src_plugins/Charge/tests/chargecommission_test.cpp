// The commission sheet "结算中心" with its formulas file, against the fixture
// server: row numbers moved by the formulas, the file read and written, the
// doctors' rows and totals laid out, and the month's figures of a doctor.
#include "ccashincenterform.h"
#include "chargefixture.h"
#include "commissionformulas.h"

#include "gridctrl.h"
#include "gridmgr.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// RetargetFormulaRow gives each cell reference the row asked for and leaves plain numbers and
// function names alone, so 20000 and RATE come through the fourth case unchanged. Both ends of a
// range get the same row, which is why B3:B7 shrinks to B5:B5: a total over several rows can't be
// made by retargeting a formula.
TEST(CommissionFormulasTest, RowNumbersOfCellNamesChange)
{
    struct Case {
        const char *formula;
        int row;
        const char *expected;
    };
    const Case cases[] = {
        {"D3*1.15", 5, "D5*1.15"},
        {"AB+1", 7, "AB7+1"},   // letters without digits get the row
        {"SUM(B3:B7)", 5, "SUM(B5:B5)"},
        {"(B3-C3-E3)*RATE(B3-C3-E3,[,20000,0.2],(20000,,0.15])", 4,
         "(B4-C4-E4)*RATE(B4-C4-E4,[,20000,0.2],(20000,,0.15])"},
        {"H3*0.15", 12, "H12*0.15"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommissionFormulas::RetargetFormulaRow(c.formula, c.row).toStdString(), c.expected) << c.formula;
    EXPECT_TRUE(CommissionFormulas::IsFormulaFunction("RATE"));
    // The name has to match as a whole; a known name with the start of its arguments attached is
    // not one.
    EXPECT_FALSE(CommissionFormulas::IsFormulaFunction("RATE(B"));
}

namespace {

class ChargeCommissionTest : public ChargeTablesTest {
protected:
    // The order matters: the formulas path is set before a test builds its form, because the form
    // reads the formulas while it is constructed.
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        CommissionFormulas::SetFilePath(folder.filePath("account_math_set.ini"));
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        // The handler reads the member list at the time of the call, so a doctor pushed in the
        // middle of a test shows up at the next settlement. The list's order is the order of the
        // rows: D1 lands in row 3.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            list->insert(list->end(), doctors.begin(), doctors.end());
        });
        // Only D1 in March gets an answer. For other queries the caller's value is left untouched,
        // and the sheet then shows 0.00.
        bus.AddHandler(PM_ACCOUNT_GET_MONTH_SALARY, [](intptr_t a, intptr_t b) {
            const auto *query = reinterpret_cast<const SALARY_QUERY *>(a);
            if (QByteArray(query->worker) == "D1" && QByteArray(query->month) == "202603")
                *reinterpret_cast<double *>(b) = 3000;
        });
        ASSERT_TRUE(db.Exec("CREATE TABLE task(id char(32), cost double, doctor char(32), date_send char(20), "
                            "clearState int)"));
        ASSERT_TRUE(db.Exec("CREATE TABLE resInfo(id char(32), date char(20), receiver char(32), type int, "
                            "price double, quantity double)"));
        Module();
    }
    void TearDown() override
    {
        // The path is held statically and outlives the test, while the folder it points into is
        // deleted with the fixture.
        CommissionFormulas::SetFilePath(QString());
        ChargeTablesTest::TearDown();
    }
    QString FileText()
    {
        // Opened without text mode, so the \r\n line ends reach the comparisons as they were
        // written. A file that can't be opened reads as empty.
        QFile file(folder.filePath("account_math_set.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Columns 1 to count of a row.
    static std::string Row(const CGridCtrl *grid, int row, int count = 9)
    {
        return grid->RowTexts(row).mid(1, count).join('|').toStdString();
    }

    QTemporaryDir folder;
    WORKER_LIST doctors {{"D1", "李医生"}, {"D2", "张医生"}, {"D3", "王医生"}, {"D4", "赵医生"}, {"D5", "钱医生"}};
};

} // namespace

TEST_F(ChargeCommissionTest, FirstSettlementLaysOutTheSheet)
{
    // One receipt in each of two months for the same doctor: March must show 30000 and April 1000,
    // never 31000.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,oper_time,Server,fee_fact,ispayed) VALUES"
                        "('R1','2026-03-02 10:00:00','D1',30000,1),('R2','2026-04-02 10:00:00','D1',1000,1)"));
    CCashInCenterForm sheet;
    CGridMgr *mgr = sheet.GridMgr();
    CGridCtrl *grid = sheet.Grid();
    // No file: the defaults in the template row.
    EXPECT_EQ(mgr->GetCellFormula("E3"), "D3*1.15");
    EXPECT_EQ(mgr->GetCellFormula("I3"), "H3*0.15");
    sheet.MonthPicker()->setDate(QDate(2026, 3, 1));
    sheet.OnSettle();
    EXPECT_FALSE(sheet.IsEditingFormulas());
    EXPECT_EQ(FileText(), "[math]\r\nE3=D3*1.15\r\nG3=(B3-C3-E3)*RATE(B3-C3-E3,[,20000,0.2],(20000,,0.15])\r\n"
                          "H3=B3-C3-E3-F3-G3\r\nI3=H3*0.15\r\n");
    EXPECT_EQ(grid->GetItemText(1, 1), "2026年03月份提成测算表");
    sheet.resize(900, 400);
    EXPECT_TRUE(sheet.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("commission-sheet.png")));
    // Row 0 counts too: the title is in row 1, the template row's place is taken by the first of
    // five doctors in rows 3 to 7, the total is in row 8 and a merged row 9 closes the sheet.
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_EQ(grid->GetItemText(3, 1), "李医生");
    // The cell shows the name; the doctor's id travels in its memo.
    EXPECT_EQ(grid->GetCellMemo(3, 1), "D1");
    EXPECT_EQ(grid->GetItemText(7, 1), "钱医生");
    EXPECT_EQ(grid->GetItemText(8, 1), "合计");
    EXPECT_EQ(mgr->GetCellFormula(5, 5), "D5*1.15");
    // The total spans the first to the last doctor's row, so its end moves with the number of
    // doctors: B3:B7 for five, B3:B8 for six.
    EXPECT_EQ(mgr->GetCellFormula(8, 2), "SUM(B3:B7)");
    EXPECT_EQ(mgr->GetCellFormula(8, 9), "SUM(I3:I7)");
    EXPECT_EQ(grid->GetMergedRange(9, 1).maxCol, 11);
    // 30000 less 0.2 of the first 20000 and 0.15 beyond, whichever way the bands go, less salary.
    EXPECT_EQ(Row(grid, 3, 6), "李医生|30000.00|0.00|0.00|0.00|3000.00");

    // April: the same rows, new values.
    sheet.MonthPicker()->setDate(QDate(2026, 4, 1));
    sheet.OnSettle();
    EXPECT_EQ(grid->GetItemText(1, 1), "2026年04月份提成测算表");
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_EQ(grid->GetItemText(3, 2), "1000.00");
    EXPECT_EQ(grid->GetItemText(3, 6), "0.00");
    EXPECT_EQ(grid->GetItemText(8, 2), "1000.00");

    // A sixth doctor meanwhile: laid out again, the totals below him.
    doctors.push_back({"D6", "孙医生"});
    sheet.OnSettle();
    EXPECT_EQ(grid->GetRowCount(), 11);
    EXPECT_EQ(grid->GetItemText(8, 1), "孙医生");
    EXPECT_EQ(grid->GetItemText(9, 1), "合计");
    EXPECT_EQ(mgr->GetCellFormula(9, 2), "SUM(B3:B8)");
    EXPECT_EQ(mgr->GetCellFormula(8, 8), "B8-C8-E8-F8-G8");
}

// A formula deleted in the grid is gone for the doctors' rows, but settling does not remove its
// line from the file. Formulas the file lacked are added from the defaults.
TEST_F(ChargeCommissionTest, EmptiedFormulaKeepsTheFileAndGivesTheDoctorsNone)
{
    QFile file(folder.filePath("account_math_set.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // E3 stands in two sections; reading D3*2 shows that only [math] counts, and the other section
    // must survive the save.
    file.write("[other]\r\nE3=x\r\n[math]\r\nE3=D3*2\r\n");
    file.close();
    CCashInCenterForm sheet;
    EXPECT_EQ(sheet.GridMgr()->GetCellFormula("E3"), "D3*2");
    sheet.GridMgr()->DeleteFormula("E3");
    sheet.OnSettle();
    EXPECT_TRUE(FileText().startsWith("[other]\r\nE3=x\r\n[math]\r\nE3=D3*2\r\nG3="));
    EXPECT_EQ(sheet.GridMgr()->GetCellFormula(3, 5), "");
    EXPECT_EQ(sheet.GridMgr()->GetCellFormula(3, 9), "H3*0.15");
}

TEST_F(ChargeCommissionTest, MonthFiguresOfADoctor)
{
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section) VALUES('s1','拍片','K1',1,0,''),"
                        "('s1','拍片','K1',1,0,'B1')"));
    ASSERT_TRUE(db.Exec("INSERT INTO account_stand(id,name,type,checked) VALUES('s1','拍片',1,1)"));
    // V1 and V2 cancel out, 200 against -200, as do their lines. The unpaid F1 must stay out: with
    // its -100 and its line of -50 the figure would be 800 instead of 850. N1 falls on the first
    // moment of April, just past the month's end.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,oper_time,Server,fee_fact,ispayed,iscancel,type) VALUES"
                        "('R1','2026-03-02 10:00:00','D1',1000,1,0,0),"
                        "('V1','2026-03-03 10:00:00','D1',200,1,1,0),('V2','2026-03-03 10:05:00','D1',-200,1,1,0),"
                        "('F1','2026-03-04 10:00:00','D1',-100,0,1,3),('N1','2026-04-01 00:00:00','D1',500,1,0,0)"));
    ASSERT_TRUE(db.Exec("INSERT INTO detail(id,receipt,name,price,quantity,fact_pay) VALUES('d1','R1','拍片',50,3,150),"
                        "('d2','R1','补牙',100,1,100),('d3','V1','拍片',50,1,50),('d4','V2','拍片',50,1,-50),"
                        "('d5','F1','拍片',50,1,-50)"));
    // Only t1 reaches the 80.00: t2 has another clearState and t3 is dated in April.
    ASSERT_TRUE(db.Exec("INSERT INTO task VALUES('t1',80,'D1','20260310',2),('t2',70,'D1','20260311',1),"
                        "('t3',60,'D1','20260401',2)"));
    ASSERT_TRUE(db.Exec("INSERT INTO resInfo VALUES('m1','20260305','D1',2,10,2),('m2','20260306','D1',3,10,1),"
                        "('m3','20260306','D2',2,10,9)"));
    CCashInCenterForm sheet;
    // The day picked doesn't matter, only its month: R1 of the 2nd is still counted.
    sheet.MonthPicker()->setDate(QDate(2026, 3, 20));
    sheet.OnSettle();
    // 1000 less the 150 paid for the ticked item, counted once though two branches list it.
    EXPECT_EQ(Row(sheet.Grid(), 3, 6), "李医生|850.00|80.00|10.00|11.50|3000.00");
    // A doctor without receipts gets a zero, not an empty cell.
    EXPECT_EQ(sheet.Grid()->GetItemText(4, 2), "0.00");
}
