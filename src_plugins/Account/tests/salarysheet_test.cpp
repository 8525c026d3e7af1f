// The salary sheet against the fixture server: workers grouped with their
// subtotals, amounts that run into gross, net, subtotal and total while
// edited, saves that file under the month loaded, and the statistics.
#include "accountfixture.h"

#include "cformsalary.h"
#include "gridtyping.h"

#include "gridctrl.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

namespace {

// Columns: the additions 1-4, gross 5, the deduction 6, net 7.
constexpr int kBasePay = 1;
// For the additions the column number is also the salary item's id, so an edit in column 4 is
// stored with salary='4'. Past the gross column this shifts by one: column 6 holds item '5'.
constexpr int kOvertime = 4;
constexpr int kGross = 5;
constexpr int kInsurance = 6;
constexpr int kNet = 7;

// Each test inserts its salary rows before the query, since the sheet is built from what the table
// holds at that moment. Later statements on db then stand for another desk working behind the open
// form.
class SalarySheetTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Start(true);
        // The sorts are bit flags and a worker may carry several. 赵医生 is doctor and cashier at
        // once and is expected among the doctors, while 钱会计 with the cashier bit alone falls under
        // 其他小计.
        const QMap<QString, std::pair<QString, int32_t>> staff = {
            {"d1", {"李医生", WORKER_SORT_DOCTOR}}, {"d2", {"赵医生", WORKER_SORT_DOCTOR | WORKER_SORT_CASHIER}},
            {"n1", {"王护士", WORKER_SORT_NURSE}}, {"o1", {"钱会计", WORKER_SORT_CASHIER}}};
        for (auto it = staff.begin(); it != staff.end(); ++it)
            fakes.staffNames[it.key()] = it.value().first;
        // The map is captured by copy because the handler is called long after SetUp has returned.
        // An id missing from the map answers with sort 0, no bit set.
        bus.AddHandler(PM_STAFF_GET_SORT, [staff](intptr_t a, intptr_t b) {
            *BusArgB<PM_STAFF_GET_SORT>(b) = staff.value(QString::fromUtf8(BusArgA<PM_STAFF_GET_SORT>(a))).second;
        });
    }

    std::unique_ptr<CFormSalary> QueryJanuary()
    {
        auto form = std::make_unique<CFormSalary>(Bus(), nullptr);
        form->Combo("year")->setCurrentText(QStringLiteral("2023"));
        form->Combo("month")->setCurrentText(QStringLiteral("01"));
        form->OnQuery();
        return form;
    }

    // Plays an in-place edit: the begin notice goes out while the cell still holds its old text,
    // the end notice once the new text is in. The totals and the refusal of bad amounts are
    // expected right after the end notice, so a bare SetItemText would not exercise them.
    static void Edit(CFormSalary &form, int row, int col, const char *amount)
    {
        NM_GRIDVIEW nm;
        nm.idFrom = 2000;
        nm.iRow = row;
        nm.iColumn = col;
        nm.code = GVN_BEGINLABELEDIT;
        emit form.Grid()->notify(nm);
        form.Grid()->SetItemText(row, col, QString::fromUtf8(amount));
        nm.code = GVN_ENDLABELEDIT;
        emit form.Grid()->notify(nm);
    }

    static QStringList Headings(CGridCtrl *grid)
    {
        QStringList headings;
        // Row 0 is the column header, so workers start at row 1.
        for (int row = 1; row < grid->GetRowCount(); ++row)
            headings << grid->GetItemText(row, 0);
        return headings;
    }

    static QStringList Cells(CGridCtrl *grid, int col, std::initializer_list<int> rows)
    {
        QStringList cells;
        for (int row : rows)
            cells << grid->GetItemText(row, col);
        return cells;
    }
};

} // namespace

TEST_F(SalarySheetTest, WorkersAreGroupedAndEditsRunIntoTheTotals)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values"
                        "('a1','d1','202301','1',3000),('a4','d1','202301','4',200),('a5','d1','202301','5',300),"
                        "('b1','n1','202301','1',2000),('c1','o1','202301','1',1500),('e1','d2','202301','1',1000),"
                        "('x1','d1','202302','1',9)"));
    auto form = QueryJanuary();
    CGridCtrl *grid = form->Grid();
    // Asserted rather than expected, because the checks below address rows by number: 1 and 2 are
    // the doctors, 3 their subtotal, 8 the grand total.
    ASSERT_EQ(Headings(grid), (QStringList{"李医生", "赵医生", "医生小计", "王护士", "护士小计", "钱会计", "其他小计", "合计"}));
    // Gross is 3000 + 200 and net takes off the 300 deduction. The 9 filed under 202302 must not
    // show up in either.
    EXPECT_EQ(grid->GetItemText(1, kGross), QStringLiteral("3200.00"));
    EXPECT_EQ(grid->GetItemText(1, kNet), QStringLiteral("2900.00"));
    // Subtotal 2900 + 1000 = 3900; the total adds the nurse's 2000 and the accountant's 1500 to
    // it, giving 7400.
    EXPECT_EQ(Cells(grid, kNet, {3, 8}), (QStringList{"3900.00", "7400.00"}));

    // Overtime goes from 200 to 250, so gross and net rise by 50 in the worker's row, the subtotal
    // and the total alike.
    Edit(*form, 1, kOvertime, "250");
    EXPECT_EQ(Cells(grid, kGross, {1, 3, 8}), (QStringList{"3250.00", "4250.00", "7750.00"}));
    EXPECT_EQ(Cells(grid, kNet, {1, 3, 8}), (QStringList{"2950.00", "3950.00", "7450.00"}));
    EXPECT_EQ(Cells(grid, kOvertime, {3, 8}), (QStringList{"250.00", "250.00"}));
    // A deduction runs the other way: 300 to 350 lowers net by 50 and leaves gross at 3250.
    Edit(*form, 1, kInsurance, "350");
    EXPECT_EQ(Cells(grid, kNet, {1, 3, 8}), (QStringList{"2900.00", "3900.00", "7400.00"}));
    EXPECT_EQ(Cells(grid, kInsurance, {3, 8}), (QStringList{"350.00", "350.00"}));
    EXPECT_EQ(Cells(grid, kGross, {1}), (QStringList{"3250.00"}));
    form->resize(1000, 420);
    ASSERT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("salary-sheet.png")));

    ASSERT_TRUE(form->OnSave());
    // The ids are compared too: the save has to update the loaded rows in place, not replace them
    // with new ones.
    EXPECT_EQ(db.Rows("select id, value from salary where worker='d1' and date='202301' order by id"),
              (QList<QStringList>{{"a1", "3000"}, {"a4", "250"}, {"a5", "350"}}));
    // The marks are cleared: another desk's later change is not written back.
    ASSERT_TRUE(db.Exec("update salary set value=260 where id='a4'"));
    ASSERT_TRUE(form->OnSave());
    EXPECT_EQ(db.Value("select value from salary where id='a4'"), QStringLiteral("260"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// A salary item typed with a unit, a separator or a minus is refused at its
// cell: the cell and the totals keep what they showed, nothing is stored.
TEST_F(SalarySheetTest, CellThatHoldsNoAmountIsRefusedAndKeepsItsValue)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000)"));
    auto form = QueryJanuary();
    CGridCtrl *grid = form->Grid();
    // 0.001 is refused as well, not rounded to 0.00. The overtime cell has no stored row yet and
    // shows 0.00, which is what it must return to.
    for (const char *typed : {"50元", "12,345.67", "3千", "-50", "0.001"}) {
        boxes.clear();
        Edit(*form, 1, kOvertime, typed);
        EXPECT_EQ(boxes, QStringList{"请输入正确的金额！"}) << typed;
        EXPECT_EQ(Cells(grid, kOvertime, {1}), (QStringList{"0.00"})) << typed;
        EXPECT_EQ(Cells(grid, kGross, {1}), (QStringList{"3000.00"})) << typed;
    }
    ASSERT_TRUE(form->OnSave());
    // Still the one base pay row: a refused edit must not leave a zero overtime row behind.
    EXPECT_EQ(db.Value("select count(*) from salary"), QStringLiteral("1"));
    Edit(*form, 1, kOvertime, "12.34");
    ASSERT_TRUE(form->OnSave());
    EXPECT_EQ(db.Value("select value from salary where salary='4'"), QStringLiteral("12.34"));
}

// Typed key by key into an item's cell: what the shared parser refuses cannot
// be typed, so the row's gross follows only the amount left in the cell.
TEST_F(SalarySheetTest, TypedKeysThatAreNoAmountNeverReachTheCell)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000)"));
    auto form = QueryJanuary();
    // Gross is the base pay of 3000 plus what survives in the cell: "1,234" loses its comma and
    // gives 4234, "-3" loses its minus and gives 3003. The cases share one cell without reloading,
    // so "abc" after "50元" also shows that the earlier 50 is gone.
    const struct {
        const char *typed;
        const char *gross;
    } cases[] = {{"12.5", "3012.50"}, {"-3", "3003.00"}, {"1,234", "4234.00"}, {"50元", "3050.00"},
                 {"abc", "3000.00"},  {"", "3000.00"},   {"-0", "3000.00"}};
    for (const auto &c : cases) {
        boxes.clear();
        TypeIntoGridCell(form->Grid(), 1, kOvertime, QString::fromUtf8(c.typed));
        EXPECT_EQ(Cells(form->Grid(), kGross, {1}), QStringList{QString::fromUtf8(c.gross)}) << c.typed;
        // No message here, unlike an edit that puts the whole text in at once: the bad keys are
        // dropped before there is anything to refuse.
        EXPECT_TRUE(boxes.isEmpty()) << c.typed;
    }
}

TEST_F(SalarySheetTest, GroupWithoutWorkersHasNoSubtotal)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000)"));
    auto form = QueryJanuary();
    // Staff without a salary row in the month are not listed, and their group brings no subtotal
    // of zero.
    EXPECT_EQ(Headings(form->Grid()), (QStringList{"李医生", "医生小计", "合计"}));
}

TEST_F(SalarySheetTest, NewAmountIsFiledUnderTheMonthLoaded)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000)"));
    auto form = QueryJanuary();
    Edit(*form, 1, kOvertime, "120");
    // The month box moves without a new query, so the grid still shows January and the save must
    // go to 202301, not 202305.
    form->Combo("month")->setCurrentText(QStringLiteral("05"));
    ASSERT_TRUE(form->OnSave());
    EXPECT_EQ(db.Rows("select date, value from salary where salary='4'"), (QList<QStringList>{{"202301", "120"}}));
    // The first save inserted the overtime row; this one has to find and update it, as a second
    // insert would return two rows.
    Edit(*form, 1, kOvertime, "180");
    ASSERT_TRUE(form->OnSave());
    EXPECT_EQ(db.Rows("select date, value from salary where salary='4'"), (QList<QStringList>{{"202301", "180"}}));
}

// Two desks on January: the other desk's statement runs after this desk's
// query, then this desk saves its base pay 3100 and overtime 120 (a cell
// empty when loaded). Refused saves store nothing of this desk's edits.
TEST_F(SalarySheetTest, AnotherDesksChangeOfTheMonthIsNotOverwritten)
{
    struct Case {
        const char *elsewhere;
        bool saved;
        const char *stored;   // salary item: value, in item order
    };
    // The first three touch this worker's January: a loaded amount changed, an item added where
    // the cell was empty, a loaded row deleted. The last two change another month or a worker not
    // edited here, which must not block the save.
    const Case cases[] = {
        {"update salary set value=3500 where id='a1'", false, "1:3500"},
        {"insert into salary(id,worker,date,salary,value) values('z4','d1','202301','4',200)", false, "1:3000,4:200"},
        {"delete from salary where id='a1'", false, ""},
        {"insert into salary(id,worker,date,salary,value) values('z4','d1','202302','4',200)", true, "1:3100,4:120"},
        {"update salary set value=10 where id='b1'", true, "1:3100,4:120"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from salary"));
        ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000),"
                            "('b1','n1','202301','1',2000)"));
        auto form = QueryJanuary();
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.elsewhere)));
        boxes.clear();
        Edit(*form, 1, kBasePay, "3100");
        Edit(*form, 1, kOvertime, "120");
        EXPECT_EQ(form->OnSave(), c.saved) << c.elsewhere;
        // In the second case only overtime clashes, yet base pay stays 3000 as well: a save goes
        // in whole or not at all. After the delete no row matches and the result compares equal to
        // empty text.
        EXPECT_EQ(db.Value("select group_concat(concat(salary,':',value) order by salary) from salary "
                           "where worker='d1' and date='202301'"),
                  QString::fromUtf8(c.stored))
            << c.elsewhere;
        EXPECT_EQ(boxes, c.saved ? QStringList() : QStringList{QString::fromUtf8(SystemText::kChangedElsewhere)}) << c.elsewhere;
    }
}

// Saved twice in one session: the second save compares what the first stored.
TEST_F(SalarySheetTest, ACellSavedHereCanBeChangedAgain)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values('a1','d1','202301','1',3000)"));
    auto form = QueryJanuary();
    // Overtime has no row at first, so its first save inserts and the later ones update. The
    // closing 0 is stored as an amount; it does not delete the row.
    for (const char *amount : {"3100.5", "3200", "0"}) {
        Edit(*form, 1, kBasePay, amount);
        Edit(*form, 1, kOvertime, amount);
        ASSERT_TRUE(form->OnSave()) << amount << boxes.join('\n').toStdString();
    }
    EXPECT_EQ(db.Rows("select salary, value from salary order by salary"), (QList<QStringList>{{"1", "0"}, {"4", "0"}}));
}

TEST_F(SalarySheetTest, StatisticsSumTheMonthsReadOnlyAndYearsAreChecked)
{
    ASSERT_TRUE(db.Exec("insert into salary(id,worker,date,salary,value) values"
                        "('a1','d1','202301','1',3000),('a2','d1','202312','1',3100.5),('a3','d1','202401','1',9)"));
    auto form = std::make_unique<CFormSalary>(Bus(), nullptr);
    form->Combo("fromYear")->setCurrentText(QStringLiteral("2023"));
    form->Combo("fromMonth")->setCurrentText(QStringLiteral("01"));
    form->Combo("toYear")->setCurrentText(QStringLiteral("2023"));
    form->Combo("toMonth")->setCurrentText(QStringLiteral("12"));
    form->OnStatistics();
    // Both ends of the range count: 3000 from 202301 plus 3100.50 from 202312. The 9 in 202401
    // lies just outside.
    EXPECT_EQ(form->Grid()->GetItemText(1, kBasePay), QStringLiteral("6100.50"));
    EXPECT_FALSE(form->Grid()->IsEditable());

    form->Combo("year")->setCurrentText(QStringLiteral("1899"));
    form->OnQuery();
    // The single message also shows that the statistics above raised none, since boxes was not
    // cleared in between.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("时间设置非法")});
}
