// The catalogue dialog offscreen: copying, cutting and pasting order types
// and products, new entries, deletes, and a paste that fails half-way.
#include "labfixture.h"


#include "cdlg_class.h"
#include "labcatalogue.h"
#include "tasktermrecord.h"

#include "gridctrl.h"
#include "gridtyping.h"
#include "lockwaitender.h"
#include "sqlquote.h"
#include "systemtexts.h"

#include <QDir>
#include <QTreeWidget>


namespace {

class LabCatalogueTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        AddLab(QStringLiteral("lab1"), QStringLiteral("华美义齿"));
        AddLab(QStringLiteral("lab2"), QStringLiteral("隐藏加工所"), true);
        Start(false);
        CreateTables();
        // The public catalogue: 烤瓷冠 with three products, 全瓷 with one.
        ASSERT_TRUE(db.Exec("INSERT INTO task_term(id,code,class,name,parent,period,domain,bShow,price) VALUES"
                            "('t1',1,0,'烤瓷冠','','','',1,0),('p1',2,1,'镍铬烤瓷','t1','3年','',1,300),"
                            "('p2',3,1,'钴铬烤瓷','t1','5年','',1,450.5),('p3',4,1,'贵金属烤瓷','t1','','',1,1200),"
                            "('t2',5,0,'全瓷','','','',1,0),('p4',6,1,'氧化锆','t2','','',1,1800),"
                            "('t9',7,0,'隐藏所的','','','lab2',1,0),('p9',8,1,'其它','t9','','lab2',1,10)"));
        dialog = std::make_unique<CDlg_Class>(&CTestBus::BusSend);
    }

    void TearDown() override
    {
        dialog.reset();
        LabTest::TearDown();
    }

    QTreeWidgetItem *Item(const QStringList &path)
    {
        QTreeWidgetItem *item = dialog->Tree()->topLevelItem(0);
        for (const QString &text : path) {
            QTreeWidgetItem *found = nullptr;
            for (int i = 0; item && i < item->childCount(); ++i)
                if (item->child(i)->text(0) == text)
                    found = item->child(i);
            item = found;
        }
        return item;
    }

    void Select(const QStringList &path)
    {
        QTreeWidgetItem *item = Item(path);
        ASSERT_TRUE(item) << path.join(QLatin1Char('/')).toStdString();
        dialog->Tree()->setCurrentItem(item);
    }

    int Cached() { return int(LabCatalogue::GetTaskTermList().size()); }

    std::unique_ptr<CDlg_Class> dialog;
};

} // namespace

TEST_F(LabCatalogueTest, TheTreeShowsThePublicCatalogueAndVisibleLabsWithTheGridOfTheSelection)
{
    QTreeWidgetItem *root = dialog->Tree()->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("华美义齿"));
    Select({"加工产品(公共)", "烤瓷冠"});
    CGridCtrl *grid = dialog->Grid();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->RowTexts(2), (QStringList{"钴铬烤瓷", "5年", "450.50", "0.00"}));
    dialog->show();
    ASSERT_TRUE(dialog->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("lab-catalogue.png")));
    Select({});
    EXPECT_EQ(grid->GetRowCount(), 1);
}

TEST_F(LabCatalogueTest, ACopiedOrderTypeLandsOnTheLabWithNewIdsAndTheSourceStays)
{
    Select({"加工产品(公共)", "烤瓷冠"});
    dialog->Copy();
    Select({"华美义齿"});
    dialog->Paste();
    EXPECT_EQ(db.Value("select count(*) from task_term"), QStringLiteral("12"));
    const QString newType = db.Value("select id from task_term where domain='lab1' and class=0");
    EXPECT_EQ(newType.size(), 32);
    EXPECT_EQ(db.Rows(QStringLiteral("select name, price, parent=%1 from task_term where domain='lab1' and class=1 order by name").arg(SqlQuote(newType))),
              (QList<QStringList>{{"贵金属烤瓷", "1200.00", "1"}, {"钴铬烤瓷", "450.50", "1"}, {"镍铬烤瓷", "300.00", "1"}}));
    ASSERT_TRUE(Item({"华美义齿", "烤瓷冠", "钴铬烤瓷"}));
    EXPECT_EQ(Cached(), 12);
}

TEST_F(LabCatalogueTest, ACutProductMovesToAnotherTypeButNotOntoItsOwn)
{
    Select({"加工产品(公共)", "烤瓷冠", "镍铬烤瓷"});
    dialog->Cut();
    Select({"加工产品(公共)", "烤瓷冠"});
    dialog->Paste();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("无法粘贴：目标条目是源条目的子条目！")});
    Select({"加工产品(公共)", "全瓷"});
    dialog->Paste();
    EXPECT_EQ(db.Value("select count(*) from task_term where id='p1'"), QStringLiteral("0"));
    EXPECT_EQ(db.Rows("select parent, price, period from task_term where name='镍铬烤瓷'"), (QList<QStringList>{{"t2", "300.00", "3年"}}));
    EXPECT_FALSE(Item({"加工产品(公共)", "烤瓷冠", "镍铬烤瓷"}));
    EXPECT_TRUE(Item({"加工产品(公共)", "全瓷", "镍铬烤瓷"}));
    EXPECT_FALSE(LabCatalogue::FindTaskTerm(QStringLiteral("p1")));
}

TEST_F(LabCatalogueTest, ANewEntryWhoseEditIsCancelledIsStoredAsNew)
{
    Select({"华美义齿"});
    dialog->NewChild();
    QTreeWidgetItem *item = dialog->Tree()->currentItem();
    ASSERT_TRUE(dialog->EndLabelEdit(item, QStringLiteral("ignored"), true));
    EXPECT_EQ(db.Rows("select name, class, domain, bShow from task_term where domain='lab1'"), (QList<QStringList>{{"新建", "0", "lab1", "1"}}));
    // A product under it, named, then priced in the grid.
    dialog->NewChild();
    ASSERT_TRUE(dialog->EndLabelEdit(dialog->Tree()->currentItem(), QStringLiteral("全瓷冠"), false));
    CTaskTermRecord *product = dialog->RecordOf(dialog->Tree()->currentItem());
    ASSERT_TRUE(product);
    EXPECT_EQ(product->GetParent(), dialog->RecordOf(item)->GetId());
    // A rename of a stored entry that is cancelled changes nothing.
    EXPECT_FALSE(dialog->EndLabelEdit(item, QStringLiteral("x"), true));
    EXPECT_TRUE(dialog->EndLabelEdit(item, QStringLiteral("烤瓷冠"), false));
    EXPECT_EQ(db.Value("select name from task_term where domain='lab1' and class=0"), QStringLiteral("烤瓷冠"));
}

// The price columns take the shared parser's rule, so a unit, a separator or
// a word cannot be typed; a price that reaches the cell otherwise and is no
// amount is refused and not stored.
TEST_F(LabCatalogueTest, PricesTypedIntoTheGridAreReadAsNumbers)
{
    Select({"加工产品(公共)", "全瓷"});
    CGridCtrl *grid = dialog->Grid();
    for (int col : {2, 3})
        EXPECT_TRUE(grid->ColumnAmountRule(col)) << col;
    EXPECT_FALSE(grid->ColumnAmountRule(1));
    struct Case {
        int column;
        const char *typed;
        const char *stored;
        const char *box;
    };
    const Case cases[] = {
        {2, "300", "300.00", ""},
        {2, "12.5", "12.50", ""},
        {3, "", "0.00", ""},
        {2, "50元", "12.50", "请输入正确的金额！"},
        {3, "abc", "0.00", "请输入正确的金额！"},
        // Texts take the stored form of every record write: no apostrophes.
        {1, "5年'; drop t", "5年`; drop t", ""},
    };
    const char *columns[] = {"", "period", "price", "price_piece"};
    for (const Case &c : cases) {
        boxes.clear();
        grid->SetItemText(1, c.column, QString::fromUtf8(c.typed));
        emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, 1, c.column});
        EXPECT_EQ(db.Value(QStringLiteral("select `%1` from task_term where id='p4'").arg(QLatin1String(columns[c.column]))), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(boxes.value(0), QString::fromUtf8(c.box)) << c.typed;
    }
    EXPECT_EQ(LabCatalogue::FindTaskTerm(QStringLiteral("p4"))->GetPrice(), 12.5);
}

// The warranty typed key by key stops at its column's length: what the
// cell shows is what is stored.
TEST_F(LabCatalogueTest, AWarrantyTypedIntoTheGridStopsAtItsColumn)
{
    Select({"加工产品(公共)", "全瓷"});
    CGridCtrl *grid = dialog->Grid();
    const QString typed = QStringLiteral("保修五年，烤瓷部分终身保修，人为损坏除外。");
    const QString shown = typed.left(20);
    EXPECT_EQ(TypeIntoGridCell(grid, 1, 1, typed), shown);
    EXPECT_EQ(db.Value("select period from task_term where id='p4'"), shown);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// Prices and warranties typed into the grid and confirmed with Return, as
// the user does: stored as typed; while another client holds the product
// the write is told busy and the row shows the stored values again.
TEST_F(LabCatalogueTest, GridCellsTypedWithReturnShowWhatIsStored)
{
    dialog->show();
    Select({"加工产品(公共)", "烤瓷冠"});
    CGridCtrl *grid = dialog->Grid();
    const struct {
        const char *product;
        int row;
        int column;
        const char *typed;
        bool held;
        const char *stored;   // period, price, price_piece
        const char *shown;
    } cases[] = {
        {"p1", 1, 2, "320", false, "3年 320.00 0.00", "320"},
        {"p2", 2, 1, "6年", false, "6年 450.50 0.00", "6年"},
        {"p1", 1, 3, "15.5", false, "3年 320.00 15.50", "15.5"},
        {"p1", 1, 2, "999", true, "3年 320.00 15.50", "320.00"},
        {"p2", 2, 1, "终身", true, "6年 450.50 0.00", "6年"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // When held, another client holds the row while the edit is stored.
        const QString hold = c.held ? QStringLiteral("select id from task_term where id='%1' for update").arg(QLatin1String(c.product)) : QString();
        ASSERT_TRUE(CLockWaitEnder::WhileHeld(db, hold, [&] { KeyIntoGridCell(grid, c.row, c.column, QString::fromUtf8(c.typed)); }));
        EXPECT_EQ(boxes, c.held ? QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)} : QStringList{});
        EXPECT_EQ(db.Value(QStringLiteral("select concat_ws(' ',`period`,price,price_piece) from task_term where id='%1'")
                               .arg(QLatin1String(c.product))),
                  QString::fromUtf8(c.stored));
        EXPECT_EQ(grid->GetItemText(c.row, c.column), QString::fromUtf8(c.shown));
    }
}

TEST_F(LabCatalogueTest, DeletingATypeTakesItsProductsFromTableAndCache)
{
    // The hidden lab's products are never shown; deleting their type still takes them.
    answer = QMessageBox::Yes;
    QTreeWidgetItem *root = dialog->Tree()->topLevelItem(0);
    CTaskTermRecord *hiddenType = LabCatalogue::FindTaskTerm(QStringLiteral("t9"));
    ASSERT_TRUE(hiddenType);
    Select({"加工产品(公共)", "烤瓷冠"});
    dialog->DeleteSelected();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(db.Value("select group_concat(id order by id) from task_term"), QStringLiteral("p4,p9,t2,t9"));
    EXPECT_EQ(Cached(), 4);
    EXPECT_EQ(root->child(0)->childCount(), 1);
}

TEST_F(LabCatalogueTest, APasteFailingHalfWayLeavesTableAndCacheAsTheyWere)
{
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_third BEFORE INSERT ON task_term FOR EACH ROW "
                        "BEGIN IF NEW.name='贵金属烤瓷' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END"));
    Select({"加工产品(公共)", "烤瓷冠"});
    dialog->Cut();
    Select({"华美义齿"});
    dialog->Paste();
    EXPECT_EQ(db.Value("select count(*) from task_term"), QStringLiteral("8"));
    EXPECT_EQ(db.Value("select count(*) from task_term where domain='lab1'"), QStringLiteral("0"));
    EXPECT_EQ(Cached(), 8);
    EXPECT_TRUE(Item({"加工产品(公共)", "烤瓷冠", "贵金属烤瓷"}));
    EXPECT_FALSE(Item({"华美义齿", "烤瓷冠"}));
}

// The test's own connection is the second desk: it changes the catalogue
// after the dialog has read it, then the dialog's user edits a cell.
TEST_F(LabCatalogueTest, ACellChangedAtAnotherDeskIsKeptAndTold)
{
    Select({"加工产品(公共)", "烤瓷冠"});
    CGridCtrl *grid = dialog->Grid();
    struct Case {
        const char *otherDesk;
        int row;
        int column;
        const char *typed;
        const char *stored;   // period, price, price_piece of the row afterwards
        const char *shown;    // the edited cell
        bool told;
    };
    const Case cases[] = {
        {"update task_term set price=2000 where id='p1'", 1, 2, "2100", "3年 2000.00 0.00", "2000.00", true},
        {"update task_term set `period`='8年' where id='p2'", 2, 1, "6年", "8年 450.50 0.00", "8年", true},
        // Another column changed elsewhere does not stop this one.
        {"update task_term set price_piece=50 where id='p3'", 3, 2, "1300", " 1300.00 50.00", "1300", false},
    };
    const QString tell = QString::fromUtf8(SystemText::kChangedElsewhere);
    for (const Case &c : cases) {
        boxes.clear();
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.otherDesk)));
        auto *record = reinterpret_cast<CTaskTermRecord *>(grid->GetItemData(c.row, 0));
        grid->SetItemText(c.row, c.column, QString::fromUtf8(c.typed));
        emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, c.row, c.column});
        EXPECT_EQ(db.Value(QStringLiteral("select concat_ws(' ',`period`,price,price_piece) from task_term where id=%1")
                               .arg(SqlQuote(record->GetId()))),
                  QString::fromUtf8(c.stored))
            << c.otherDesk;
        EXPECT_EQ(grid->GetItemText(c.row, c.column), QString::fromUtf8(c.shown)) << c.otherDesk;
        EXPECT_EQ(boxes, c.told ? QStringList{tell} : QStringList{}) << c.otherDesk;
    }
    // The cache took the other desk's price, so the next edit of it is written.
    auto *first = reinterpret_cast<CTaskTermRecord *>(grid->GetItemData(1, 0));
    EXPECT_EQ(first->GetPrice(), 2000.0);
    boxes.clear();
    grid->SetItemText(1, 2, QStringLiteral("2100"));
    emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, 1, 2});
    EXPECT_EQ(db.Value("select price from task_term where id='p1'"), QStringLiteral("2100.00"));
    EXPECT_TRUE(boxes.isEmpty());

    // A rename against a rename elsewhere, and a price of a row deleted elsewhere.
    QTreeWidgetItem *type = Item({"加工产品(公共)", "全瓷"});
    ASSERT_TRUE(db.Exec("update task_term set name='全瓷冠' where id='t2'"));
    EXPECT_TRUE(dialog->EndLabelEdit(type, QStringLiteral("全瓷X"), false));
    EXPECT_EQ(db.Value("select name from task_term where id='t2'"), QStringLiteral("全瓷冠"));
    EXPECT_EQ(type->text(0), QStringLiteral("全瓷冠"));
    EXPECT_EQ(boxes, QStringList{tell});

    boxes.clear();
    dialog->Tree()->setCurrentItem(type);
    ASSERT_TRUE(db.Exec("delete from task_term where id='p4'"));
    grid->SetItemText(1, 2, QStringLiteral("10"));
    emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, 1, 2});
    EXPECT_EQ(db.Value("select count(*) from task_term where id='p4'"), QStringLiteral("0"));
    EXPECT_EQ(boxes, QStringList{tell});
}

// Each stored change is announced to the other desks, which read their
// catalogue again: entries still stored are refilled in place, so the open
// dialog's grid keeps its records; a removed one stays readable.
TEST_F(LabCatalogueTest, ChangesAreAnnouncedAndAnotherDesksAreReadInPlace)
{
    Select({"加工产品(公共)", "烤瓷冠"});
    CGridCtrl *grid = dialog->Grid();
    grid->SetItemText(1, 2, QStringLiteral("320"));
    emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, 1, 2});
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_LABCATALOGUE_CHANGED);
    EXPECT_EQ(fakes.sent[0].data, QByteArray("p1"));

    auto *shown = reinterpret_cast<CTaskTermRecord *>(grid->GetItemData(1, 0));
    CTaskTermRecord *removed = LabCatalogue::FindTaskTerm(QStringLiteral("p3"));
    ASSERT_TRUE(db.Exec("update task_term set name='镍铬烤瓷冠', price=330 where id='p1'"));
    ASSERT_TRUE(db.Exec("delete from task_term where id='p3'"));
    ASSERT_TRUE(db.Exec("insert into task_term(id,code,class,name,parent,domain,bShow,price) values('p5',9,1,'钴铬烤瓷冠','t1','',1,500)"));
    LabCatalogue::Reload();
    EXPECT_EQ(LabCatalogue::FindTaskTerm(QStringLiteral("p1")), shown);
    EXPECT_EQ(shown->GetName(), QStringLiteral("镍铬烤瓷冠"));
    EXPECT_EQ(LabCatalogue::GetTaskTermFee(QStringLiteral("p1"), 2), 660.0);
    EXPECT_EQ(LabCatalogue::FindTaskTerm(QStringLiteral("p3")), nullptr);
    EXPECT_EQ(removed->GetName(), QStringLiteral("贵金属烤瓷"));
    EXPECT_EQ(LabCatalogue::GetTaskTermName(QStringLiteral("p5"), 1), QStringLiteral("钴铬烤瓷冠"));
    EXPECT_EQ(Cached(), 8);

    // The dialog's next edit of the refilled entry is written, not told as changed elsewhere.
    grid->SetItemText(1, 2, QStringLiteral("340"));
    emit grid->notify(NM_GRIDVIEW{1194, GVN_ENDLABELEDIT, 1, 2});
    EXPECT_EQ(db.Value("select price from task_term where id='p1'"), QStringLiteral("340.00"));
    EXPECT_TRUE(boxes.isEmpty());
}
