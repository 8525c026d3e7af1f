// The stock query view, offscreen, on a ledger of the test's own: the stock
// list with its filters and followed changes, the movement lists and the two
// statistics, with and without the right to see money.
#include "storefixture.h"

#include "cstoreform.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "nettleby.h"
#include "pindlow.h"
#include "stockcompute.h"
#include "storecache.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>

#include <algorithm>
#include <memory>

namespace {

// Drives a CStoreForm through tabs, dates, category picks, searches and double clicks, and
// compares the grid's texts and colours with rows the test wrote itself. Item fills resCode and
// Line fills resInfo straight through SQL; Open then builds the form over the fixture's cache,
// ShowTab switches or reloads, and Rows, SortedRows and Column read the result back. Items are
// inserted before Open, unless the test has the cache read them again. Rights, staff names and
// parameters come from the fakes and are changed there.
constexpr int kMoneyRight = 415;

// Adds tables, a category tree, staff and the money right to the base fixture.
class StoreFormTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so its failure is checked
        // here.
        if (HasFatalFailure())
            return;
        CreateAll();
        AnswerBoxes();
        FakeStaffLists();
        bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            *reinterpret_cast<QString *>(b) = id == QLatin1String("s1") ? QStringLiteral("康华医疗") : QStringLiteral("本院");
        });
        staff = {{"r1", "李护士", WORKER_SORT_STOCK_RECIPIENT}, {"d1", "王医生", WORKER_SORT_DOCTOR}};
        fakes.staffNames = {{"u1", "张库管"}, {"r1", "李护士"}};
        fakes.heldRights = {kMoneyRight};
        parameters[QStringLiteral("StorePrecision")] = QStringLiteral("2");
        // 药品 > 西药 (hidden 旧药 below 药品), 耗材 at the top; not the table's first category.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from store_term")));
        ASSERT_TRUE(db.Exec(QStringLiteral(
            "insert into store_term(id,code,name,parent,state) values"
            "('c1',1,'药品','',0),('c2',2,'西药','c1',0),('c3',3,'旧药','c1',1),('c4',4,'片剂','c3',0),('c5',5,'耗材','',0)")));
    }
    void TearDown() override
    {
        // The opener is static and may hold references to a test's locals, so it must not outlive
        // the test.
        CStoreForm::SetItemOpener(nullptr);
        StoreDatabaseTest::TearDown();
    }

    void Item(const char *id, const char *name, const char *category, double quantity, double price, int min = 0,
              int show = 1, const char *size = "")
    {
        // price_in is price + 1, so the two price columns can't be confused: a price of 2 shows as
        // 3.00 in one and 2.00 in the other.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resCode(id,sNumber,name,class,quantity,price,price_in,min,bShow,size,plant,note) "
                                           "values('%1','N%1','%2','%3',%4,%5,%6,%7,%8,'%9','厂','注')")
                                .arg(QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(category))
                                .arg(quantity).arg(price).arg(price + 1).arg(min).arg(show)
                                .arg(QString::fromUtf8(size))))
            << db.LastError().toStdString();
    }

    void Line(const char *item, const char *name, int type, double quantity, const char *date, double price = 0,
              double priceOut = 0, double gift = 0, const char *receiver = "", const char *size = "")
    {
        static int number = 0;
        // QString::arg reads %10 and %11 as two-digit markers, so the first arg fills %1 alone;
        // the args must stay in number order.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,name,type,quantity,price,price_out,gift,date,operator,"
                                           "receiver,provider,size,batch) values('L%1','%2','%3',%4,%5,%6,%7,%8,'%9','u1','%10','s1','%11','B1')")
                                .arg(++number).arg(QString::fromUtf8(item), QString::fromUtf8(name)).arg(type)
                                .arg(quantity).arg(price).arg(priceOut).arg(gift)
                                .arg(QString::fromUtf8(date), QString::fromUtf8(receiver), QString::fromUtf8(size))))
            << db.LastError().toStdString();
    }

    std::unique_ptr<CStoreForm> Open()
    {
        // The form shares the fixture's cache, so a test can change the cache under an open form.
        auto form = std::make_unique<CStoreForm>(StoreContext{&CTestBus::BusSend, cache, nullptr});
        form->resize(1100, 500);
        form->OnInitialUpdate();
        return form;
    }

    void ShowTab(CStoreForm &form, int type, QDate start = QDate(2026, 1, 1), QDate end = QDate(2026, 1, 31))
    {
        form.StartDate()->setDate(start);
        form.EndDate()->setDate(end);
        // Selecting the tab that is already current sends no change signal, so the reload is asked
        // for directly.
        if (form.TabType() == type) {
            form.Refresh();
            return;
        }
        // Tabs are found by the type in their data, not by position.
        for (int i = 0; i < form.Tabs()->count(); ++i)
            if (form.Tabs()->tabData(i).toInt() == type)
                form.Tabs()->setCurrentIndex(i);
        ASSERT_EQ(form.TabType(), type);
    }

    // The texts of every row below the fixed ones.
    static QList<QStringList> Rows(const CStoreForm &form)
    {
        // With one header row, index 0 here is grid row 1 in the colour and double-click calls.
        QList<QStringList> rows;
        for (int row = form.Grid()->GetFixedRowCount(); row < form.Grid()->GetRowCount(); ++row)
            rows << form.Grid()->RowTexts(row);
        return rows;
    }

    // The first count rows, which come in the database's group order, sorted.
    static QList<QStringList> SortedRows(const CStoreForm &form, int count)
    {
        QList<QStringList> rows = Rows(form);
        // Totals rows stay out of the sort and keep their place after the groups. The order is by
        // character code, which puts 纱布 (U+7EB1) before 阿司匹林 (U+963F).
        std::sort(rows.begin(), rows.begin() + qMin(count, int(rows.size())));
        return rows;
    }

    static QStringList Column(const CStoreForm &form, int col)
    {
        QStringList texts;
        // A totals row adds an entry too, which is why expected columns end in an empty text or
        // 合计.
        for (const QStringList &row : Rows(form))
            texts << row.value(col);
        return texts;
    }

    void Pick(CStoreForm &form, const QString &path)
    {
        ASSERT_TRUE(form.Categories()->SelectString(path));
        form.OnCategoryPicked();
    }

    CStoreCache cache{&CTestBus::BusSend};
};

TEST_F(StoreFormTest, StockListColoursLowItemsAndSumsTheTotals)
{
    Item("a", "阿司匹林", "c2", 5, 2, 5);
    // Low means strictly below the minimum: 5 of 5 is not coloured, 4.99 of 5 is.
    Item("b", "棉签", "c5", 4.99, 1, 5);
    Item("h", "停用品", "c5", 3, 1, 0, 0);
    auto form = Open();
    EXPECT_EQ(form->Status()->text(), QStringLiteral("当前所有物品的库存情况"));
    const QList<QStringList> rows = Rows(*form);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"Na", "西药", "阿司匹林", "", "3.00", "5.00", "厂", "5", "2.00", "10.00", "注"}));
    EXPECT_EQ(rows[1].mid(4, 6), (QStringList{"2.00", "4.99", "厂", "5", "1.00", "4.99"}));
    EXPECT_EQ(rows[2][0], QStringLiteral("合计"));
    // 5 + 4.99 = 9.99 pieces, and 10.00 + 4.99 = 14.99 in money; the unshown item h, 3 at 1, is in
    // neither.
    EXPECT_EQ(rows[2][5], QStringLiteral("9.99"));
    EXPECT_EQ(rows[2][9], QStringLiteral("14.99"));
    EXPECT_FALSE(form->Grid()->GetItemBkColour(1, 3).isValid());
    EXPECT_EQ(form->Grid()->GetItemBkColour(2, 3), QColor(180, 250, 250));

    form->LowStock()->setCurrentIndex(1);
    EXPECT_EQ(Column(*form, 2), (QStringList{"棉签", ""}));

    // The hidden category's subtree is not offered.
    QStringList tree;
    for (QStandardItem *item = form->Categories()->GetNextItem(nullptr); item; item = form->Categories()->GetNextItem(item))
        tree << item->text();
    EXPECT_EQ(tree, (QStringList{"全部", "药品", "西药", "耗材"}));
}

TEST_F(StoreFormTest, MoneyStaysHiddenWithoutTheRight)
{
    fakes.heldRights.clear();
    Item("a", "阿司匹林", "c2", 5, 2);
    Line("a", "阿司匹林", 1, 5, "20260105", 2);
    Line("a", "阿司匹林", 2, 1, "20260106", 2, 3, 0, "r1");
    auto form = Open();
    EXPECT_EQ(Rows(*form)[0].mid(4, 6), (QStringList{"***", "5.00", "厂", "0", "***", "***"}));
    // The total shows 0.00, not 10.00, so the sum can't give away the masked amounts.
    EXPECT_EQ(Rows(*form)[1][9], QStringLiteral("0.00"));

    ShowTab(*form, 1);
    // The movement list leaves price and amount empty instead of starring them, in the line and in
    // its total.
    EXPECT_EQ(Rows(*form)[0].mid(5, 3), (QStringList{"5.00", "", ""}));
    EXPECT_EQ(Rows(*form)[1].mid(5, 3), (QStringList{"5.00", "", ""}));

    ShowTab(*form, CStoreForm::kStatistics);
    form->StatisticMode()->setCurrentIndex(1);
    EXPECT_EQ(Rows(*form)[0].mid(4, 4), (QStringList{"5.00", "***", "1.00", "***"}));
    EXPECT_EQ(Rows(*form)[1].mid(4, 2), (QStringList{"5.00", "***"}));

    ShowTab(*form, CStoreForm::kRecipients);
    EXPECT_EQ(Rows(*form)[0].mid(3), (QStringList{"1.00", "***", "", "", "1.00", "***"}));
    ShowTab(*form, 1);
    EXPECT_TRUE(form->RecipientList()->isHidden());
}

TEST_F(StoreFormTest, SearchAndCategoryFilterTheList)
{
    Item("a", "阿司匹林", "c2", 5, 2);
    Item("b", "棉签", "c5", 4, 1);
    Item("t", "维C片", "c4", 1, 1);
    Item("d", "药棉", "c1", 2, 1);
    auto form = Open();
    const QString status = form->Status()->text();

    form->SearchEdit()->setText(QStringLiteral("没有的"));
    form->OnFuzzySearch();
    // One row is the header alone: a search without a hit shows no totals row and leaves the
    // status text as it was.
    EXPECT_EQ(form->Grid()->GetRowCount(), 1);
    EXPECT_EQ(form->Status()->text(), status);
    // Clearing the text brings the full list back without a call to OnFuzzySearch.
    form->SearchEdit()->clear();
    EXPECT_EQ(Column(*form, 2), (QStringList{"阿司匹林", "棉签", "维C片", "药棉", ""}));

    form->SearchEdit()->setText(QStringLiteral("棉"));
    form->OnFuzzySearch();
    EXPECT_EQ(Column(*form, 2), (QStringList{"棉签", "药棉", ""}));
    EXPECT_EQ(form->Status()->text(), QStringLiteral("当前快捷搜索结果的库存情况"));

    // A category below a hidden one still counts for its ancestors.
    Pick(*form, QStringLiteral("全部/药品"));
    // 阿司匹林 has no 棉 in its name, so the pick has replaced the search, not narrowed it.
    EXPECT_EQ(Column(*form, 2), (QStringList{"阿司匹林", "维C片", "药棉", ""}));
    EXPECT_EQ(form->Status()->text(), QStringLiteral("当前所有“药品”的库存情况"));
    // Item b is in c5, outside 药品, yet it shows: a picked item replaces the category filter.
    form->OnSearchPicked(QStringLiteral("b"));
    EXPECT_EQ(Column(*form, 2), (QStringList{"棉签", ""}));

    Pick(*form, QStringLiteral("全部/药品/西药"));
    EXPECT_EQ(Column(*form, 2), (QStringList{"阿司匹林", ""}));
}

TEST_F(StoreFormTest, DoubleClickOpensOnlyItemRows)
{
    Item("a", "阿司匹林", "c2", 5, 2);
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("1");
    QStringList opened;
    CStoreForm::SetItemOpener([&](QWidget *, const StockItem &item, bool batchMode) {
        opened << item->GetId() + (batchMode ? QStringLiteral(" batches") : QStringLiteral(" history"));
    });
    auto form = Open();
    form->OnGridDblClk(2, 0);   // the totals
    form->OnGridDblClk(0, 0);   // the header
    EXPECT_TRUE(opened.isEmpty());
    form->OnGridDblClk(1, 3);
    EXPECT_EQ(opened, QStringList{"a batches"});
    // Batches switched off while the view is open.
    parameters[QStringLiteral("StoreBatchMode")] = QStringLiteral("0");
    // The mode is read at each double click, so the open form follows the change.
    form->OnGridDblClk(1, 3);
    EXPECT_EQ(opened, (QStringList{"a batches", "a history"}));
    ShowTab(*form, 1);
    form->OnGridDblClk(1, 0);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(StoreFormTest, OtherWorkstationsChangesReachTheRows)
{
    Item("a", "阿司匹林", "c2", 5, 2, 3);
    Item("b", "棉签", "c5", 4, 1);
    auto form = Open();
    auto send = [&](uint16_t code, const QByteArray &payload) {
        // The record only points at the payload bytes, which live until the send call ends.
        form->OnNetRecord(NET_RECORD{code, payload.constData(), uint32_t(payload.size())});
    };

    // Hidden, yet shown at the top until the next refresh.
    Item("h", "新品", "c5", 1, 1, 0, 0);
    // h was written past the cache, so the cache is asked to read again first; the notice itself
    // carries only an id.
    cache.GetItemCache(true, true);
    send(NET_STOCK_ITEM_ADDED, "h");
    EXPECT_EQ(Column(*form, 2), (QStringList{"新品", "阿司匹林", "棉签", ""}));
    form->Refresh();
    EXPECT_EQ(Column(*form, 2), (QStringList{"阿司匹林", "棉签", ""}));

    ASSERT_TRUE(cache.SetItemBalance(QStringLiteral("a"), 2, 2.5));
    const ITEM_BALANCE_DATA balance = StockCompute::MakeBalance(QStringLiteral("a"), 2, 2.5);
    send(NET_STOCK_ITEM_BALANCE, QByteArray(reinterpret_cast<const char *>(&balance), sizeof balance));
    // 2 × 2.5 = 5.00 for the row; the totals become 2 + 4 = 6.00 and 5.00 + 4.00 = 9.00. As 2 is
    // below the minimum of 3, the row turns low.
    EXPECT_EQ(Rows(*form)[0].mid(5, 5), (QStringList{"2.00", "厂", "3", "2.50", "5.00"}));
    EXPECT_EQ(Rows(*form)[2].mid(5, 5), (QStringList{"6.00", "", "", "", "9.00"}));
    EXPECT_EQ(form->Grid()->GetItemBkColour(1, 0), QColor(180, 250, 250));

    // The cache is changed first, because the notice brings just the id and no new name.
    cache.FindItem(QStringLiteral("b"))->SetName(QStringLiteral("医用棉签"));
    send(NET_STOCK_ITEM_CHANGED, "b");
    EXPECT_EQ(Rows(*form)[1][2], QStringLiteral("医用棉签"));
    send(NET_STOCK_ITEM_DELETED, "b");
    EXPECT_EQ(Column(*form, 2), (QStringList{"阿司匹林", ""}));

    // Not on the other tabs.
    ShowTab(*form, 2);
    const int rows = form->Grid()->GetRowCount();
    send(NET_STOCK_ITEM_ADDED, "h");
    EXPECT_EQ(form->Grid()->GetRowCount(), rows);
}

TEST_F(StoreFormTest, MovementListsShowTheirTypeWithNamesAndTotals)
{
    Item("a", "阿司匹林", "c2", 5, 2);
    Item("b", "棉签", "c5", 4, 1);
    Line("a", "阿司匹林", 1, 5, "20260105", 2, 0, 1);
    Line("a", "阿司匹林", 1, 9, "20251231", 2);
    Line("a", "阿司匹林", 2, 2, "20260106", 2, 3, 0, "r1");
    Line("b", "棉签", 2, 1, "20260131", 1, 1.5, 0, "r1");
    Line("a", "阿司匹林", 5, -1, "20260107");
    Line("a", "阿司匹林", 7, 4, "20260108");
    auto form = Open();

    ShowTab(*form, 1);
    ASSERT_EQ(Rows(*form).size(), 2);
    // 5 × 2 = 10.00 uses the purchase price; the gift of 1 has its own last column and is not in
    // the 5.00.
    EXPECT_EQ(Rows(*form)[0], (QStringList{"阿司匹林", "西药", "", "", "", "5.00", "2.00", "10.00", "20260105", "张库管",
                                         "康华医疗", "", "B1", "", "", "", "", "1.00"}));
    EXPECT_EQ(form->Status()->text(), QStringLiteral("从20260101到20260131,所有的入库记录"));

    ShowTab(*form, 2);
    EXPECT_EQ(Column(*form, 10), (QStringList{"李护士", "李护士", ""}));
    // Issues are valued at price_out: 2 × 3 + 1 × 1.5 = 7.50, over 2 + 1 = 3.00 pieces.
    EXPECT_EQ(Rows(*form)[2].mid(5, 3), (QStringList{"3.00", "", "7.50"}));

    ShowTab(*form, 5);
    // Tab 5 takes in types 5 and 7 together, so its total is -1 + 4 = 3.00.
    EXPECT_EQ(Column(*form, 8), (QStringList{"盘库", "拆零", ""}));
    EXPECT_EQ(Rows(*form)[2][5], QStringLiteral("3.00"));

    Pick(*form, QStringLiteral("全部/耗材"));
    // The category picked on another tab stays in force after the switch.
    ShowTab(*form, 2);
    EXPECT_EQ(Column(*form, 0), (QStringList{"棉签", "合计"}));
    EXPECT_EQ(form->Status()->text(), QStringLiteral("从20260101到20260131,“耗材”的出库记录"));

    boxes.clear();
    ShowTab(*form, 2, QDate(2026, 2, 1), QDate(2026, 1, 1));
    // Exactly one box: setting the dates alone loads nothing, only the refresh checks them. The
    // grid is left with its header.
    EXPECT_EQ(boxes, QStringList{"开始日期不能晚于结束日期!"});
    EXPECT_EQ(form->Grid()->GetRowCount(), 1);
}

TEST_F(StoreFormTest, PeriodStatisticGroupsByNameAndSize)
{
    Item("a", "阿司匹林", "c2", 0, 2, 0, 1, "10mg");
    Item("a2", "阿司匹林", "c2", 0, 2, 0, 1, "10mg");   // same name and size: one row
    Item("s", "纱布", "c5", 0, 1);
    Item("q", "棉签", "c5", 0, 1);
    Line("a", "阿司匹林", 1, 10, "20251201", 2, 0, 0, "", "10mg");
    Line("a", "阿司匹林", 1, 4, "20260105", 2, 0, 1, "", "10mg");
    Line("a2", "阿司匹林", 2, 3, "20260110", 2, 3, 0, "r1", "10mg");
    Line("a", "阿司匹林", 2, 1, "20260301", 2, 3, 0, "r1", "10mg");   // after the period
    Line("s", "纱布", 7, 6, "20260112");                             // split lines only
    Line("q", "棉签", 1, 8, "20251130", 1);                           // no movement in the period
    auto form = Open();
    ShowTab(*form, CStoreForm::kStatistics);
    EXPECT_EQ(form->Status()->text(), QStringLiteral("从20260101到20260131, 所有的库存统计"));
    // Two groups and two totals make four rows; 棉签 has only an older line and gets no row in this
    // period.
    const QList<QStringList> rows = SortedRows(*form, 2);
    ASSERT_EQ(rows.size(), 4);
    // Splits fill none of the middle columns, but the closing stock in the last one counts them: 0
    // + 6 = 6.00.
    EXPECT_EQ(rows[0], (QStringList{"纱布", "耗材", "", "", "", "", "", "", "", "", "6.00"}));
    // Opening 10 from December, received 4 + 1 gift = 5, issued 3, closing 10 + 5 - 3 = 12.00. The
    // March issue is past the period and left out.
    EXPECT_EQ(rows[1], (QStringList{"阿司匹林", "西药", "10mg", "10.00", "5.00", "3.00", "", "", "", "", "12.00"}));
    EXPECT_EQ(rows[2].mid(0, 1) + rows[2].mid(4, 6), (QStringList{"本期合计", "5.00", "3.00", "0.00", "0.00", "0.00", "0.00"}));
    // The whole ledger, split lines left out, dates ignored.
    EXPECT_EQ(rows[3].mid(0, 1) + rows[3].mid(4, 2), (QStringList{"总合计", "23.00", "4.00"}));

    form->StatisticMode()->setCurrentIndex(1);
    EXPECT_EQ(form->Grid()->GetColumnCount(), 17);
    const QStringList aspirin = SortedRows(*form, 2)[1];
    // The gift counts as a piece but not as money: 5 received cost 4 × 2 = 8.00. Issues are 3 × 3
    // = 9.00.
    EXPECT_EQ(aspirin.mid(3, 5), (QStringList{"10.00", "5.00", "8.00", "3.00", "9.00"}));
    EXPECT_EQ(aspirin[16], QStringLiteral("12.00"));
    // Received 20 + 8 + 8 = 36.00 in money, issued (3 + 1) × 3 = 12.00.
    EXPECT_EQ(Rows(*form)[3].mid(4, 4), (QStringList{"23.00", "36.00", "4.00", "12.00"}));
    EXPECT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("store-statistics.png")));

    form->OnSearchPicked(QStringLiteral("s"));
    EXPECT_EQ(Column(*form, 0), (QStringList{"纱布", "本期合计", "总合计"}));
}

TEST_F(StoreFormTest, RecipientStatisticNetsIssuesAgainstReturns)
{
    Item("a", "阿司匹林", "c2", 0, 2);
    Item("b", "棉签", "c5", 0, 1);
    Line("a", "阿司匹林", 2, 5, "20260105", 2, 3, 0, "r1");
    Line("a", "阿司匹林", 3, 2, "20260106", 2, 3, 0, "r1");
    Line("b", "棉签", 2, 4, "20260107", 1, 1.25, 0, "r1");
    Line("b", "棉签", 2, 9, "20260107", 1, 1.25, 0, "d1");
    auto form = Open();
    ShowTab(*form, CStoreForm::kRecipients);
    // Only r1 is a stock recipient, and the form selects him by itself, so the 9 issued to d1
    // appear nowhere.
    ASSERT_EQ(form->RecipientList()->count(), 1);
    EXPECT_FALSE(form->RecipientList()->isHidden());
    EXPECT_EQ(form->Status()->text(), QStringLiteral("从20260101到20260131,领用人“李护士”的所有领用统计"));
    // Returns are taken off the issues in pieces and money: 5 - 2 = 3 and 15.00 - 6.00 = 9.00. The
    // totals follow, 9 - 2 = 7 and 20.00 - 6.00 = 14.00.
    EXPECT_EQ(SortedRows(*form, 2), (QList<QStringList>{
                               {"棉签", "耗材", "", "4.00", "5.00", "", "", "4.00", "5.00"},
                               {"阿司匹林", "西药", "", "5.00", "15.00", "2.00", "6.00", "3.00", "9.00"},
                               {"合计", "", "", "9.00", "20.00", "2.00", "6.00", "7.00", "14.00"}}));
}

TEST_F(StoreFormTest, TheCommandOpensTheViewByItsClass)
{
    fakes.holdsEveryRight = true;
    MODULE_HANDLE owner = nullptr;
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        owner = item->owner;
        // The handler takes the bitmap over and frees it; owner is kept to be sent back with the
        // command.
        delete item->bitmap;
    });
    // Login makes the module offer its navigation item, so the handler and the rights must be set
    // before it.
    bus.Send(PM_USER_LOGIN);
    QString opened;
    bus.AddHandler(PM_VIEW_OPEN, [&](intptr_t a, intptr_t b) {
        opened = QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + QLatin1Char(' ')
                 + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    bus.Send(PM_HOST_COMMAND, 1, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(opened, QStringLiteral("CStoreForm 库存查询"));
}

TEST_F(StoreFormTest, StockListScreenshot)
{
    // 5 is below 8 and 40 above 10, so the picture has one low row and one normal row.
    Item("a", "阿司匹林", "c2", 5, 2, 8);
    Item("b", "棉签", "c5", 40, 0.5, 10);
    auto form = Open();
    form->show();
    EXPECT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("store-view.png")));
}

} // namespace
