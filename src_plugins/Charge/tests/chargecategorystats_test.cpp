// The category statistics against the fixture server: "大类统计" at a branch
// database and at the head office, the options dialog "统计设置" with the
// rows it keeps, and "分类统计" over the chosen items.
#include "chargefixture.h"
#include "cdlgsetfeestatisticoption.h"
#include "cformfee.h"
#include "cformstatcategory.h"
#include "chformstatcategory.h"
#include "ticktree.h"

#include "configxml.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "xmldomopt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>

namespace {

// Each test starts from the same small catalogue and staff list, adds its own receipts, then opens
// a view and compares the whole grid as text. Tests that change params or headOffice after the
// module exists call module.reset() and Module() again before they open the next view.
class ChargeCategoryTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure is
        // checked here before the database is used.
        if (HasFatalFailure())
            return;
        fakes.staffNames = {{"D1", "李医生"}, {"D2", "张医生"}, {"D3", "王医生"}, {"C1", "王收款"}};
        fakes.Install(bus, CTestFakes::Rights | CTestFakes::StaffNames);
        now = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
        params["ChargeCompact"] = "1";
        // The address is passed, not the value, because the tests set headOffice after SetUp has
        // run.
        AnswerBranches(&headOffice);
        // The request word is a set of bits: one call may ask for several sorts of staff, and each
        // sort appends to the caller's list.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
            auto *list = reinterpret_cast<WORKER_LIST *>(b);
            if (a & WORKER_SORT_DOCTOR)
                list->insert(list->end(), {{"D1", "李医生"}, {"D2", "张医生"}, {"D3", "王医生"}});
            if (a & WORKER_SORT_CASHIER)
                list->push_back({"C1", "王收款"});
            // Quick charging is listed with an empty id, the same value that AddReceipt stores as
            // Server for a receipt without a doctor.
            if (a & WORKER_SORT_QUICK_CHARGE)
                list->push_back({"", "快速收费"});
        });
        SetMessageBoxAnswerer([this](const MessageBoxRequest &box) {
            boxes << box.text;
            return QMessageBox::Ok;
        });
        hasDirectory = true;
        // The ids match receipt.section: an empty section belongs to 总店, "B1" to 一店 and "B2" to
        // 二店.
        domains = {new DOMAIN_ITEM {"", "", "总店", 0, 0, ""}, new DOMAIN_ITEM {"B1", "", "一店", 4 << 16, 0, ""},
                   new DOMAIN_ITEM {"B2", "", "二店", 4 << 16, 0, ""}};
        // 根管 lies below 治疗; 空类 has no items; 诊疗费 is a finance category.
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K11','根管',2,0,'K1'),('K2','预防',3,0,''),('F1','诊疗费',4,-1,''),('K3','空类',5,0,'')"));
        // s2 hangs on the subcategory K11, so it must surface under the root 治疗. s4 has bStop set
        // and is expected to be absent from the options tree.
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section) VALUES"
                            "('s1','补牙','K1',1,0,''),('s2','根管治疗','K11',2,0,''),('s3','洗牙','K2',3,0,''),"
                            "('s4','停用项','K2',4,1,'')"));
    }
    void TearDown() override
    {
        // The answerer captures this, so it is removed before the fixture object goes away.
        SetMessageBoxAnswerer(nullptr);
        ChargeTablesTest::TearDown();
    }

    // more: further "column=value" pairs of the receipt.
    void AddReceipt(const char *id, const char *time, const char *server, const char *section = "",
                    const char *more = "")
    {
        // Columns and values are built side by side, so every name added to one needs its value
        // added to the other in the same order.
        QString columns = "id,oper_time,Server,Receiver,section";
        QString values = QStringLiteral("'%1','%2','%3','C1','%4'").arg(id, time, server, section);
        QStringList pairs = QString::fromUtf8(more).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Receipts count as paid unless the caller says otherwise. Adding the pair unconditionally
        // would name the column twice for "ispayed=0".
        if (!QString::fromUtf8(more).contains("ispayed"))
            pairs << "ispayed=1";
        for (const QString &pair : pairs) {
            // The pair is cut at its first "=", and the rest goes into the SQL as written, so text
            // values must bring their own quotes and may not contain ";". For example
            // "original='a0';type=3" gives two columns.
            columns += QLatin1Char(',') + pair.section(QLatin1Char('='), 0, 0);
            values += QLatin1Char(',') + pair.section(QLatin1Char('='), 1);
        }
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(%1) VALUES(%2)").arg(columns, values)));
    }
    void AddLine(const char *receipt, const char *name, const char *category, const char *finance, double quantity,
                 double paid, double due)
    {
        // The texts fill %1 to %4 in one call, then each number takes the lowest marker left:
        // quantity %5, paid %6, due %7. The id is a new UUID without its dashes, 32 hex digits, so
        // lines never need naming by the tests.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO detail(id,receipt,name,category,finance2,quantity,fact_pay,"
                                           "discount_fee) VALUES(REPLACE(UUID(),'-',''),'%1','%2','%3','%4',%5,%6,%7)")
                                .arg(receipt, name, category, finance)
                                .arg(quantity)
                                .arg(paid)
                                .arg(due)));
    }
    void AddRepayment(const char *receipt, const char *name, const char *category, const char *finance, double paid)
    {
        // A repayment has only a paid amount, no quantity and no amount due, so it can add to the
        // money received but not to the other figures.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO repayment(id,receipt,name,category,finance2,fact_pay) "
                                           "VALUES(REPLACE(UUID(),'-',''),'%1','%2','%3','%4',%5)")
                                .arg(receipt, name, category, finance)
                                .arg(paid)));
    }
    // The day at the branch database: 李医生 and 张医生 on the 15th, and what
    // must not count (voided, unpaid, another branch, the next day).
    void AddBranchDay()
    {
        // R1 and R2 lie later on the 15th than the fixture's 10:00, R2 in its last second, and N1
        // at the midnight after it. The received total is 80 + 50 + 200 + 30 from the lines plus
        // 20 repaid on R3, which is 380.00.
        AddReceipt("R1", "2026-03-15 20:00:00", "D1");
        AddLine("R1", "补牙", "K1", "诊疗费", 2, 80, 100);
        AddLine("R1", "洗牙", "K2", "诊疗费", 1, 50, 60);
        AddReceipt("R2", "2026-03-15 23:59:59", "D2");
        AddLine("R2", "根管治疗", "K1", "诊疗费", 1.5, 200, 200);
        AddLine("R2", "阿莫西林", "0", "药费", 3, 30, 30);
        // R3 has no lines of its own, so its 20 is found only if repayments are read apart from
        // detail.
        AddReceipt("R3", "2026-03-15 09:00:00", "D1");
        AddRepayment("R3", "补牙", "K1", "诊疗费", 20);
        AddReceipt("V1", "2026-03-15 09:00:00", "D1", "", "iscancel=1");
        AddLine("V1", "补牙", "K1", "诊疗费", 1, 1000, 1000);
        AddReceipt("U1", "2026-03-15 09:00:00", "D1", "", "ispayed=0");
        AddLine("U1", "补牙", "K1", "诊疗费", 1, 500, 500);
        // S1 belongs to branch B1: left out at the branch database, counted under 一店 at the head
        // office.
        AddReceipt("S1", "2026-03-15 09:00:00", "D1", "B1");
        AddLine("S1", "补牙", "K1", "诊疗费", 1, 700, 700);
        AddReceipt("N1", "2026-03-16 00:00:00", "D1");
        AddLine("N1", "补牙", "K1", "诊疗费", 1, 300, 300);
    }
    // The grid's rows, cells divided by "|", one row a line.
    static std::string Rows(const CGridCtrl *grid)
    {
        // Header rows are included, so a comparison covers the columns and their order as well as
        // the figures.
        QStringList rows;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            rows << grid->RowTexts(r).join(QLatin1Char('|'));
        return Lines(rows);
    }
    // Expected rows go through the same join as the grid's, and one std::string lets a failed
    // comparison show the differing lines.
    static std::string Lines(const QStringList &rows) { return rows.join(QLatin1Char('\n')).toStdString(); }
    template <class View>
    static void Choose(View &view, int id, int index)
    {
        static_cast<QComboBox *>(view.Control(id))->setCurrentIndex(index);
    }
    template <class View>
    static void SetDay(View &view, QDate day)
    {
        // First and last day are set alike. The last day counts in full, up to 23:59:59.
        static_cast<QDateEdit *>(view.Control(1142))->setDate(day);
        static_cast<QDateEdit *>(view.Control(1148))->setDate(day);
    }
    QList<QStringList> Stand()
    {
        QList<QStringList> rows;
        // Sorted by type and then id, so that expected lists don't depend on the order of
        // insertion: "0" comes before "s1".
        for (const QStringList &row : db.Rows("SELECT id,name,type,checked FROM account_stand ORDER BY type,id"))
            rows << row;
        return rows;
    }

    // 0 answers as a branch database, 1 as the head office.
    int32_t headOffice = 0;
    QStringList boxes;
};

} // namespace

TEST_F(ChargeCategoryTest, CategoryFiguresByKindAndBasis)
{
    AddBranchDay();
    struct Case {
        const char *compact;
        int kind, basis;
        QStringList rows;
    };
    // Only root categories get a column: 根管 is counted within 治疗, and the finance category 诊疗费 is
    // absent. 空类 keeps its column though it has no items.
    const QString header = "医生|合计|治疗|预防|空类|药品|其它";
    // For 李医生 the amount received is 80 + 20 repaid = 100.00 for 治疗, while the amount due is
    // 100.00 and 60.00 with no repayment added. Kind 1 counts lines, so the repayment adds
    // nothing. Kind 2 adds quantities: 张医生 has 1.5 + 3 = 4.5.
    const Case cases[] = {
        {"1", 0, 0, {header, "李医生|150.00|100.00|50.00|||", "张医生|230.00|200.00|||30.00|", "王医生|0.00|||||",
                     "合计|380.00|300.00|50.00|0.00|30.00|0.00"}},
        {"1", 0, 1, {header, "李医生|160.00|100.00|60.00|||", "张医生|230.00|200.00|||30.00|", "王医生|0.00|||||",
                     "合计|390.00|300.00|60.00|0.00|30.00|0.00"}},
        {"1", 1, 0, {header, "李医生|2|1|1|||", "张医生|2|1|||1|", "王医生|0|||||", "合计|4|2|1|0|1|0"}},
        {"1", 2, 0, {header, "李医生|3.0|2.0|1.0|||", "张医生|4.5|1.5|||3.0|", "王医生|0.0|||||",
                     "合计|7.5|3.5|1.0|0.0|3.0|0.0"}},
        // Without strict charging: the amounts due, no repayments.
        {"0", 0, 0, {header, "李医生|160.00|100.00|60.00|||", "张医生|230.00|200.00|||30.00|", "王医生|0.00|||||",
                     "合计|390.00|300.00|60.00|0.00|30.00|0.00"}},
    };
    for (const Case &c : cases) {
        params["ChargeCompact"] = c.compact;
        // The module is built anew so that it starts with the changed parameter.
        module.reset();
        Module();
        CFormStatCategory view;
        // isVisible() is false for any child of a window that is not shown, so without this the
        // check on the basis box would fail for "1".
        view.show();
        EXPECT_EQ(view.Control(2132)->isVisible(), QString(c.compact) == "1");
        SetDay(view, QDate(2026, 3, 15));
        Choose(view, 1107, c.kind);
        Choose(view, 2132, c.basis);
        view.OnStatistics();
        EXPECT_EQ(Rows(view.Grid()), Lines(c.rows)) << c.compact << c.kind << c.basis;
    }
}

TEST_F(ChargeCategoryTest, FinanceHiddenVerticalQuick)
{
    AddBranchDay();
    // The two lines cancel to 0.00. 王医生 has charges but a zero total, which is the case the hiding
    // option has to decide.
    AddReceipt("Z1", "2026-03-15 11:00:00", "D3");
    AddLine("Z1", "补牙", "K1", "诊疗费", 1, 50, 50);
    AddLine("Z1", "洗牙", "K2", "诊疗费", 1, -50, -50);
    Module();
    CFormStatCategory view;
    SetDay(view, QDate(2026, 3, 15));

    // A finance name without a line gets one after "其它".
    Choose(view, 2088, 1);
    view.OnStatistics();
    // 诊疗费 gathers 150 + 200 + 50 - 50 = 350.00. The medicine line is grouped by its finance name
    // 药费, so the fixed column 药品 stays at 0.00.
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({"医生|合计|诊疗费|药品|其它|药费", "李医生|150.00|150.00|||",
                                              "张医生|230.00|200.00|||30.00", "王医生|0.00|0.00|||",
                                              "合计|380.00|350.00|0.00|0.00|30.00"})));

    // Hiding empty lines drops the doctor whose figures cancel out, and is kept.
    Choose(view, 2088, 0);
    // click() acts as the user would. The grid is expected to be up to date below without another
    // call of OnStatistics().
    static_cast<QCheckBox *>(view.Control(2075))->click();
    EXPECT_TRUE(Module().Options().bHideNo);
    // The file is read afresh, so this checks what was stored on disk and not just the option in
    // memory.
    CXmlDomOpt xml;
    ASSERT_TRUE(xml.LoadFile(ConfigXmlPath()));
    QString stored;
    ASSERT_TRUE(xml.GetValue(stored, "Root/Charge/bHideNo"));
    EXPECT_EQ(stored, "true");
    view.resize(900, 300);
    EXPECT_TRUE(view.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("category-statistics.png")));
    // The dropped row leaves the column sums too: 治疗 stays at 100 + 200 = 300.00, without the
    // 50.00 of 王医生.
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({"医生|合计|治疗|预防|空类|药品|其它", "李医生|150.00|100.00|50.00|||",
                                              "张医生|230.00|200.00|||30.00|",
                                              "合计|380.00|300.00|50.00|0.00|30.00|0.00"})));

    // Vertical: the transpose, the "合计" column sums the staff columns.
    static_cast<QRadioButton *>(view.Control(3050))->setChecked(true);
    view.OnStatistics();
    // 王医生 is still hidden, so only two staff columns remain. Cells without a figure are blank,
    // while the total column shows 0.00.
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({"医生|李医生|张医生|合计", "合计|150.00|230.00|380.00",
                                              "治疗|100.00|200.00|300.00", "预防|50.00||50.00", "空类|||0.00",
                                              "药品||30.00|30.00", "其它|||0.00"})));

    // Quick charges only with quick charging, and only by doctor.
    AddReceipt("Q1", "2026-03-15 12:00:00", "");
    AddLine("Q1", "洗牙", "K2", "诊疗费", 1, 10, 10);
    static_cast<QRadioButton *>(view.Control(3049))->setChecked(true);
    for (const char *quick : {"0", "1"}) {
        params["ChargeQuick"] = quick;
        module.reset();
        Module();
        CFormStatCategory quickView;
        SetDay(quickView, QDate(2026, 3, 15));
        for (int staffKind : {0, 1}) {
            Choose(quickView, 1062, staffKind);
            quickView.OnStatistics();
            // Only the quick charge row is looked for, with 10.00 as its total and under 预防. The
            // other rows differ between the two staff kinds.
            const bool shown = Rows(quickView.Grid()).find("快速收费|10.00||10.00|||") != std::string::npos;
            EXPECT_EQ(shown, QString(quick) == "1" && staffKind == 0) << quick << staffKind;
        }
    }
}

TEST_F(ChargeCategoryTest, HeadOfficeBlocksPerBranch)
{
    // Set before the first Module() call, so that the module starts as the head office.
    headOffice = 1;
    AddReceipt("H1", "2026-03-15 10:00:00", "D1");
    AddLine("H1", "补牙", "K1", "诊疗费", 1, 100, 100);
    AddReceipt("A1", "2026-03-15 10:00:00", "D1", "B1");
    AddLine("A1", "补牙", "K1", "诊疗费", 1, 50, 50);
    AddReceipt("A2", "2026-03-15 10:00:00", "D1", "B2");
    AddLine("A2", "洗牙", "K2", "诊疗费", 1, 30, 30);
    // Refunds subtract at the head office as at the branch, whatever their original's id starts with.
    AddReceipt("F1", "2026-03-15 10:00:00", "D2", "B1", "original='a0000000000000000000000000000001';type=3");
    AddLine("F1", "补牙", "K1", "诊疗费", 1, -40, -40);
    // MySQL reads a text compared with a number by its leading digits: 'a000…' counts as 0 and
    // '3000…' does not. The two refunds cover both sides of such a comparison.
    AddReceipt("F2", "2026-03-15 10:00:00", "D2", "B1", "original='30000000000000000000000000000001';type=3");
    AddLine("F2", "补牙", "K1", "诊疗费", 1, -40, -40);
    // 李医生's repayments at both branches.
    AddReceipt("P1", "2026-03-15 11:00:00", "D1", "B1");
    AddRepayment("P1", "补牙", "K1", "诊疗费", 20);
    AddReceipt("P2", "2026-03-15 11:00:00", "D1", "B2");
    AddRepayment("P2", "洗牙", "K2", "诊疗费", 5);
    Module();
    CHFormStatCategory view;
    SetDay(view, QDate(2026, 3, 15));
    view.OnStatistics();
    const QString header = "域|医生|合计|治疗|预防|空类|药品|其它";
    // 一店 has 50 + 20 = 70.00 for 李医生 and two refunds of 40 for 张医生, so its subtotal is -10.00.
    // With 100.00 from 总店 and 30 + 5 = 35.00 from 二店 the total is 125.00. Doctors without figures
    // in a branch get no row in its block.
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({header, "总店|李医生|100.00|100.00||||", "总店|小计|100.00|100.00|0.00|0.00|0.00|0.00",
                           "一店|李医生|70.00|70.00||||", "一店|张医生|-80.00|-80.00||||",
                           "一店|小计|-10.00|-10.00|0.00|0.00|0.00|0.00",
                           "二店|李医生|35.00||35.00|||", "二店|小计|35.00|0.00|35.00|0.00|0.00|0.00",
                           "|合计|125.00|90.00|35.00|0.00|0.00|0.00"})));
    // Row 2 is the subtotal of 总店 and row 8 the grand total, counting the header as row 0. More
    // staff or branches would move both.
    EXPECT_EQ(view.Grid()->GetItemBkColour(2, 4), QColor(254, 250, 201));
    EXPECT_EQ(view.Grid()->GetItemBkColour(8, 0), QColor(253, 245, 151));

    // One branch chosen.
    Choose(view, 2041, 2);
    // The grand total now covers the chosen block alone, 35.00 and not 125.00.
    view.OnStatistics();
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({header, "二店|李医生|35.00||35.00|||",
                                              "二店|小计|35.00|0.00|35.00|0.00|0.00|0.00",
                                              "|合计|35.00|0.00|35.00|0.00|0.00|0.00"})));
}

TEST_F(ChargeCategoryTest, OptionsTreeTicksAndStoresChangedItems)
{
    // The same table holds both sets: dialog 0 reads and writes type 2, dialog 1 type 1.
    ASSERT_TRUE(db.Exec("INSERT INTO account_stand(id,name,type,checked) VALUES('s1','补牙',1,1),('s3','洗牙',2,0)"));
    CDlgSetFeeStatisticOption dialog(Module(), 0);
    EXPECT_EQ(dialog.windowTitle(), "统计设置");
    CTickTree *tree = dialog.Tree();
    // Writes the tree as one line, "root✓[child✓,]", so that ticks on both levels are compared at
    // once.
    const auto shown = [tree] {
        QStringList roots;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *root = tree->topLevelItem(i);
            QString text = root->text(0) + (CTickTree::IsTicked(root) ? "✓" : "") + "[";
            for (int j = 0; j < root->childCount(); ++j)
                text += root->child(j)->text(0) + (CTickTree::IsTicked(root->child(j)) ? "✓" : "") + ",";
            roots << text + "]";
        }
        return roots.join(' ');
    };
    // The finance category is no root; set 1's tick is not shown in set 2.
    EXPECT_EQ(shown(), "治疗[补牙,根管治疗,] 预防[洗牙,] 空类[] 药品[]");
    // A child of -1 means the category itself. The state is flipped through setCheckState, so the
    // tree's own rules for parents and children have to react to it.
    const auto click = [tree](int root, int child) {
        QTreeWidgetItem *item = tree->topLevelItem(root);
        if (child >= 0)
            item = item->child(child);
        item->setCheckState(0, CTickTree::IsTicked(item) ? Qt::Unchecked : Qt::Checked);
    };
    click(1, 0);   // the last child ticks its category
    EXPECT_EQ(shown(), "治疗[补牙,根管治疗,] 预防✓[洗牙✓,] 空类[] 药品[]");
    click(0, -1);  // a category ticks all its items
    click(0, 1);   // a child unticked unticks it
    EXPECT_EQ(shown(), "治疗[补牙✓,根管治疗,] 预防✓[洗牙✓,] 空类[] 药品[]");
    // 药品 has no children, so its own tick is what gets stored, under the id "0". The other
    // categories get no row for themselves.
    click(3, -1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // 根管治疗 never had a row and stays without; set 1 is untouched.
    EXPECT_EQ(Stand(), QList<QStringList>({{"s1", "补牙", "1", "1"}, {"0", "药品", "2", "1"}, {"s1", "补牙", "2", "1"},
                                           {"s3", "洗牙", "2", "1"}}));

    // The deduction set has its own caption and rows.
    CDlgSetFeeStatisticOption deduction(Module(), 1);
    EXPECT_EQ(deduction.windowTitle(), "完成指标设置");
    // The tick on 补牙 comes from the type 1 row inserted at the start, which the first dialog's
    // save must have left alone.
    EXPECT_TRUE(CTickTree::IsTicked(deduction.Tree()->topLevelItem(0)->child(0)));
}

TEST_F(ChargeCategoryTest, TwoDesksTickingOneItemKeepOneRow)
{
    // Both dialogs are opened before either saves, so the second still believes that 洗牙 has no row
    // when it stores its tick.
    CDlgSetFeeStatisticOption first(Module(), 0);
    CDlgSetFeeStatisticOption second(Module(), 0);
    for (CDlgSetFeeStatisticOption *dialog : {&first, &second}) {
        dialog->Tree()->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stand(), QList<QStringList>({{"s3", "洗牙", "2", "1"}}));
}

TEST_F(ChargeCategoryTest, FailedSaveKeepsTheDialogOpenAndStoresNothing)
{
    // The trigger refuses only s3. The rows for 治疗 could be stored by themselves, so an empty
    // table afterwards shows that the save is all or nothing.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER stand_refused BEFORE INSERT ON account_stand FOR EACH ROW "
                        "BEGIN IF NEW.id='s3' THEN SIGNAL SQLSTATE '45000'; END IF; END"));
    CDlgSetFeeStatisticOption dialog(Module(), 0);
    dialog.Tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialog.Tree()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // A new QDialog already has the result 0, the same as Rejected. With -1 set first, any closing
    // of the dialog, accepted or rejected, would be noticed.
    dialog.setResult(-1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(boxes, QStringList({"此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"}));
    EXPECT_TRUE(Stand().isEmpty());
}

TEST_F(ChargeCategoryTest, DuplicateOptionRowsCollapseToOneTicked)
{
    ASSERT_TRUE(db.Exec("DROP TABLE account_stand"));
    // This table has no key, so the same item can stand in it several times.
    ASSERT_TRUE(db.Exec("CREATE TABLE account_stand(id char(32) NOT NULL default '', name char(30) default '',"
                        "type int default 0,checked bool default 1)"));
    ASSERT_TRUE(db.Exec("INSERT INTO account_stand VALUES('s3','洗牙',2,0),('s3','洗牙',2,1),('s3','洗牙',2,0),"
                        "('s3','洗牙',1,0),('s1','补牙',2,1)"));
    EXPECT_EQ(Upgrade("account_stand", 2), 3);
    // The three type 2 rows of 洗牙 held 0, 1 and 0 and become one ticked row: a single tick wins.
    // Its type 1 row is another set and stays unticked.
    EXPECT_EQ(Stand(), QList<QStringList>({{"s3", "洗牙", "1", "0"}, {"s1", "补牙", "2", "1"}, {"s3", "洗牙", "2", "1"}}));
    // After the upgrade the table itself refuses a second row with the same id and type.
    EXPECT_FALSE(db.Exec("INSERT INTO account_stand VALUES('s1','补牙',2,0)"));
}

TEST_F(ChargeCategoryTest, ItemFiguresPerDoctor)
{
    AddBranchDay();
    AddReceipt("R4", "2026-03-15 12:00:00", "D2");
    AddRepayment("R4", "洗牙", "K2", "诊疗费", 7);
    // A refund of 40 for 李医生, stored as a line with a negative amount.
    AddReceipt("F1", "2026-03-15 10:00:00", "D1", "", "original='30000000000000000000000000000001';type=3");
    AddLine("F1", "补牙", "K1", "诊疗费", 1, -40, -40);
    Module();
    CFormFee view;
    SetDay(view, QDate(2026, 3, 15));
    // No item chosen: the doctors with zeros, and where items are chosen.
    boxes.clear();
    view.OnStatistics();
    // There are two header rows, categories above and items below. The second is empty while no
    // item is chosen.
    EXPECT_EQ(Rows(view.Grid()), Lines(QStringList({"医生|合计", "|", "李医生|0.00", "张医生|0.00", "王医生|0.00",
                                              "合计|0.00"})));
    EXPECT_EQ(boxes, QStringList{"还没有要统计的收费项目，只能显示合计：请点击“设置”，勾选需要统计的收费小项。"});
    boxes.clear();

    struct Case {
        const char *items;
        QStringList rows;
    };
    // In the second set 根管治疗 stands under its root 治疗 with a subtotal, while 药品 is a single column
    // without one. 李医生 sold neither, so the row shows 0.00 and blanks.
    const Case cases[] = {
        // A repayment of a shown item joins its cell and its subtotal; medicine not chosen is not
        // counted; an unpaid receipt does not count, a refund subtracts (80 + 20 - 40).
        {"('s1','补牙',2,1),('s3','洗牙',2,1)",
         {"医生|合计|治疗||预防|", "||小计|补牙|小计|洗牙", "李医生|110.00|60.00|60.00|50.00|50.00",
          "张医生|7.00|||7.00|7.00", "王医生|0.00||||", "合计|117.00|60.00|60.00|57.00|57.00"}},
        {"('s2','根管治疗',2,1),('0','药品',2,1)",
         {"医生|合计|治疗||", "||小计|根管治疗|药品", "李医生|0.00|||", "张医生|230.00|200.00|200.00|30.00",
          "王医生|0.00|||", "合计|230.00|200.00|200.00|30.00"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("DELETE FROM account_stand"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO account_stand(id,name,type,checked) VALUES%1").arg(c.items)));
        // The view is already open, so it has to read the newly stored choice before the
        // statistics run.
        view.LoadStatisticItems();
        view.OnStatistics();
        EXPECT_EQ(Rows(view.Grid()), Lines(c.rows)) << c.items;
    }
    // The hint about choosing items must not come up once some are chosen.
    EXPECT_TRUE(boxes.isEmpty());
}

// Over a range of months the statements go from the lines to their receipts:
// the same figures as the day, the next midnight still left out.
TEST_F(ChargeCategoryTest, LongRangeGivesTheDaysFigures)
{
    AddBranchDay();
    // A repayment at branch B1: invisible in the two branch views, and 700 + 5 = 705.00 for 李医生 at
    // the head office.
    AddReceipt("A1", "2026-03-15 10:00:00", "D1", "B1");
    AddRepayment("A1", "洗牙", "K2", "诊疗费", 5);
    ASSERT_TRUE(db.Exec("INSERT INTO account_stand(id,name,type,checked) VALUES('s1','补牙',2,1),('s3','洗牙',2,1)"));
    const QDate day(2026, 3, 15);
    // The first day varies while the last stays on the 15th. No receipt is older than that day, so
    // both ranges must give identical rows.
    const auto shown = [&](auto &view, QDate first) {
        static_cast<QDateEdit *>(view.Control(1142))->setDate(first);
        static_cast<QDateEdit *>(view.Control(1148))->setDate(day);
        view.OnStatistics();
        return Rows(view.Grid());
    };
    Module();
    // Runs once by category and once by finance name.
    for (int family : {0, 1}) {
        CFormStatCategory branch;
        Choose(branch, 2088, family);
        EXPECT_EQ(shown(branch, day.addMonths(-6)), shown(branch, day)) << family;
    }
    CFormFee items;
    EXPECT_EQ(shown(items, day.addMonths(-6)), shown(items, day));
    headOffice = 1;
    module.reset();
    Module();
    CHFormStatCategory head;
    const std::string dayRows = shown(head, day);
    // Two equal but empty grids would pass the comparison below, so the day's rows are first
    // checked for a known figure that includes the repayment.
    EXPECT_NE(dayRows.find("一店|李医生|705.00"), std::string::npos) << dayRows;
    EXPECT_EQ(shown(head, day.addMonths(-6)), dayRows);
}
