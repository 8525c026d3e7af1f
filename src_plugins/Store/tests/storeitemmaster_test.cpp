// The item master, its category tree and the bulk settings, offscreen with
// every question answered by the test.
#include "eventwait.h"
#include "storefixture.h"

#include "cdlg_store_code.h"
#include "cdlgbatch.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "logintransaction.h"
#include "messagebox.h"
#include "nettleby.h"
#include "pindlow.h"
#include "storecache.h"
#include "systemtexts.h"

#include <QPointer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <functional>

#include <memory>

namespace {

// Runs the item master dialog against a test database, with message boxes, bus records and log
// lines caught by the fixture. A test seeds rows, opens the dialog over the shared cache, calls
// its handlers as the user's clicks would, and then compares rows, cache, grid or tree, sent
// records and box texts. Rows written by SQL after the cache has been filled need a cache reload
// before the next dialog opens. The category tests add tree helpers on top of the same fixture and
// work on whichever dialog was opened last.
constexpr int kRightDeleteItem = 422;
// Held together with kRightDeleteItem, this lets an item go although its stock or local batch
// quantity is above the limit.
constexpr int kRightDeleteStocked = 423;
// The whole text expected when the database refuses a bulk update or the delete of a category
// subtree.
const char kDbFailure[] = "此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！";

class ItemMasterTest : public StoreDatabaseTest {
protected:
    void SetUp() override
    {
        StoreDatabaseTest::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        CreateAll();
        // Each box is recorded before it is answered, so a test can check its text whatever the
        // answer. The first entry of answers whose text opens the message wins; with no match the
        // answer is Yes where the box offers it, otherwise Ok.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            for (const auto &[start, answer] : answers) {
                if (request.text.startsWith(start))
                    return answer;
            }
            return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // The bus passes the log record as an integer, and the handler replies through the record
        // itself: clearing objId is how a refused write is told to the sender. A line counts as
        // written only when LogLineInTransaction succeeds.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            if (refuseLogs)
                log->objId = nullptr;
            else if (LogLineInTransaction(log))
                logs << QString::fromUtf8(log->oper) + QLatin1Char(' ') + QString::fromUtf8(log->obj);
        });
        // kRightDeleteStocked is left out, so a test that deletes an item with stock has to add it
        // first.
        fakes.heldRights = {420, kRightDeleteItem, 435};
        // Only the test's own categories.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from store_term")));
        // Item() files its rows under c1 unless told otherwise, so this category has to exist
        // before a dialog loads the tree.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c1',5,'耗材','',0)")));
    }
    void TearDown() override
    {
        // The dialog goes first, while the answerer, the cache and the open pointer it was given
        // still exist. The answerer captures this fixture, so it has to be removed before the
        // fixture is destroyed.
        dialog.reset();
        // The runner is static and would otherwise stay in place for the next test.
        CDlg_Store_Code::SetBulkRunner(nullptr);
        SetMessageBoxAnswerer(nullptr);
        StoreDatabaseTest::TearDown();
    }

    // Adds the row and then sets its category and bShow with a second statement. A failed ASSERT
    // here leaves only this helper; the calling test carries on.
    void Item(const QString &id, const QString &name, double quantity = 0, const QString &category = QStringLiteral("c1"))
    {
        AddItem(id, name, quantity, 1);
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set class='%1', bShow=1 where id='%2'").arg(category, id)));
    }

    // Replaces the dialog of an earlier call. The new dialog is constructed before the old one is
    // destroyed, and Setup() runs only after that, so references returned by earlier calls are
    // dangling from then on. Setup is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    CDlg_Store_Code &Open()
    {
        dialog = std::make_unique<CDlg_Store_Code>(StoreContext{&CTestBus::BusSend, cache, &open});
        EXPECT_TRUE(dialog->Setup());
        return *dialog;
    }

    // Chooses the item through its grid row, as a click does.
    void Choose(const QString &name)
    {
        CGridCtrl *grid = dialog->Grid();
        // Row 0 is the heading. The first row with the name is taken, so among items of the same
        // name the upper one is chosen.
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            if (grid->GetItemText(row, 0) == name) {
                dialog->OnGridRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    QString Value(const QString &sql) { return db.Value(sql); }

    // Gives the event codes in sending order since fakes.sent was last cleared; tests that loop
    // over cases clear it before each one.
    QList<uint16_t> SentCodes() const
    {
        QList<uint16_t> codes;
        for (const auto &record : fakes.sent)
            codes << record.event;
        return codes;
    }

    // One cache serves all dialogs of a test, so what one dialog changed in it is there for the
    // next.
    CStoreCache cache{&CTestBus::BusSend};
    // The dialog enters itself here when it opens and puts the previous window back when it
    // closes.
    CStoreNetWindow *open = nullptr;
    std::unique_ptr<CDlg_Store_Code> dialog;
    QStringList boxes, logs;
    bool refuseLogs = false;   // the log module fails every write
    // Pairs of a message's opening words and the button to press, tried in order.
    std::vector<std::pair<QString, QMessageBox::StandardButton>> answers;
};

TEST_F(ItemMasterTest, NewItemIsStoredExactlyAsTypedAndAnnounced)
{
    CDlg_Store_Code &master = Open();
    EXPECT_EQ(open, &master);
    EXPECT_FALSE(master.NewButton()->isEnabled());
    // The root is no category, so a new item started from here has none chosen and the first save
    // below is refused.
    ASSERT_TRUE(master.SelectCategoryNode(master.RootNode()));
    master.OnNewItem();
    // The quote and the backslash both have a meaning inside an SQL string; reading back the same
    // name shows that they were escaped on the way in.
    master.NameEdit()->setText(QStringLiteral("医用'胶\\带"));
    master.SizeEdit()->setText(QStringLiteral("5cm"));
    EXPECT_TRUE(master.SaveButton()->isEnabled());
    EXPECT_FALSE(master.OnSave());
    EXPECT_EQ(boxes.last(), QStringLiteral("请选择物品的库存分类！"));
    ASSERT_TRUE(master.SelectBoxCategory(QStringLiteral("c1")));
    ASSERT_TRUE(master.OnSave());
    EXPECT_FALSE(master.SaveButton()->isEnabled());
    // The lines below dereference the current item, so the test has to stop here when there is
    // none.
    ASSERT_TRUE(master.CurrentItem());
    const QString id = master.CurrentItem()->GetId();
    EXPECT_EQ(Value(QStringLiteral("select name from resCode where id='%1'").arg(id)), QStringLiteral("医用'胶\\带"));
    EXPECT_EQ(Value(QStringLiteral("select class from resCode where id='%1'").arg(id)), QStringLiteral("c1"));
    // Compares pointers: the cache holds the very item the dialog shows, not a second object with
    // the same id.
    EXPECT_EQ(cache.FindItem(id), master.CurrentItem());
    EXPECT_EQ(master.Grid()->GetItemText(master.Grid()->GetRowCount() - 1, 0), QStringLiteral("医用'胶\\带"));
    EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_ITEM_ADDED});
    EXPECT_EQ(logs, QStringList{"新增 库存物品"});
    master.resize(1100, 600);
    // Leaves a picture of the dialog in the build directory, at the size set above.
    EXPECT_TRUE(master.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("item-master.png")));
}

// A price that is no number is refused before anything is written; a price
// left as shown keeps its exact stored value.
TEST_F(ItemMasterTest, PricesAreNumbersAndUnchangedOnesKeepTheirValue)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    // The boxes show two decimals, so 1.2345 appears as 1.23 and 3 as 3.00. Saving the shown text
    // would therefore lose the last two digits of the first price.
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set price_in=1.2345, price_out=3 where id='i1'")));
    CDlg_Store_Code &master = Open();
    ASSERT_TRUE(master.SelectCategoryNode(master.RootNode()));
    Choose(QStringLiteral("纱布"));
    EXPECT_EQ(master.PriceInEdit()->text(), QStringLiteral("1.23"));
    const struct {
        QLineEdit *edit;
        const char *text, *refusal;
    } cases[] = {
        {master.PriceInEdit(), "12元", "“入库单价”必须是数字，请重新填写！"},
        {master.PriceOutEdit(), "十二", "“出库单价”必须是数字，请重新填写！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // setText does not pass through the line edit's validator, so the bad text really gets
        // into the box and OnSave itself has to refuse it.
        c.edit->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(master.OnSave());
        EXPECT_EQ(boxes.last(), QString::fromUtf8(c.refusal));
        // Both prices are read at once, so a refusal over one box also proves that the other price
        // was not written.
        EXPECT_EQ(Value(QStringLiteral("select concat(price_in,' ',price_out) from resCode where id='i1'")), QStringLiteral("1.2345 3"));
        // Puts back the text as first shown, so that the next case has just one bad box and the
        // last save sees both prices as unchanged.
        c.edit->setText(c.edit == master.PriceInEdit() ? QStringLiteral("1.23") : QStringLiteral("3.00"));
    }
    master.NameEdit()->setText(QStringLiteral("纱布"));
    // Only the size differs in this save. The stored price must still read 1.2345 and not the 1.23
    // from the box.
    master.SizeEdit()->setText(QStringLiteral("10cm"));
    ASSERT_TRUE(master.OnSave());
    EXPECT_EQ(Value(QStringLiteral("select concat(size,' ',price_in,' ',price_out) from resCode where id='i1'")),
              QStringLiteral("10cm 1.2345 3"));
    EXPECT_TRUE(master.PriceInEdit()->validator());
}

TEST_F(ItemMasterTest, RenameQuestionAndSameNameQuestion)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    Item(QStringLiteral("i2"), QStringLiteral("棉球"));
    // Two items called 棉球 come about in two ways: Yes renames i1 beside i2 and no 纱布 is left,
    // while No keeps i1 and adds a third item under the new name.
    const struct {
        const char *label;
        QMessageBox::StandardButton rename, sameName;
        bool saved;
        int named;        // items called "棉球" afterwards
        bool oldKept;     // "纱布" still there
        bool newCurrent;  // the current item is another one than i1
    } cases[] = {
        {"rename onto an existing name", QMessageBox::Yes, QMessageBox::Yes, true, 2, false, false},
        {"rename refused at the same-name question", QMessageBox::Yes, QMessageBox::No, false, 1, true, false},
        {"no: a new item", QMessageBox::No, QMessageBox::Yes, true, 2, true, true},
        {"cancel", QMessageBox::Cancel, QMessageBox::Yes, false, 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the case before: an item added by the No case goes, and i1 gets its old name
        // back. These statements bypass the cache, which is why it is reloaded next.
        ASSERT_TRUE(db.Exec(QStringLiteral("delete from resCode where id not in ('i1','i2')")));
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set name='纱布' where id='i1'")));
        cache.GetItemCache(true, true);
        // The opening words tell the two questions apart, so that each can get its own answer
        // within one save.
        answers = {{QStringLiteral("您的确是要将已有物品"), c.rename}, {QStringLiteral("已经存在同名物品"), c.sameName}};
        boxes.clear();
        CDlg_Store_Code &master = Open();
        master.SelectCategoryNode(master.RootNode());
        Choose(QStringLiteral("纱布"));
        master.NameEdit()->setText(QStringLiteral("棉球"));
        EXPECT_EQ(master.OnSave(), c.saved);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from resCode where name='棉球'")).toInt(), c.named);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from resCode where name='纱布' and id='i1'")).toInt(), c.oldKept ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(master.CurrentItem()->GetId() != QStringLiteral("i1"), c.newCurrent);
        }
        // Yes and No must both lead on to the same-name question, because i2 already has the name.
        // Nothing is checked about that question after a cancel.
        if (c.rename != QMessageBox::Cancel) {
            EXPECT_TRUE(boxes.contains(QStringLiteral("已经存在同名物品，您的确要继续吗？")));
        }
        // The refused cases leave an unsaved name in the box, so the button is switched off by
        // hand before the next Open() destroys this dialog.
        master.SaveButton()->setEnabled(false);
    }
}

TEST_F(ItemMasterTest, DeleteRespectsStockLimitsAndRights)
{
    // The limit lies at 0.01: 0.005 counts as no stock and 0.02 as stock. A batch of -1 switches
    // batch mode off for the case, and the batch cases keep the item's own quantity at 0 so that
    // the batch alone decides.
    const struct {
        const char *label;
        double quantity;
        double batch;   // a local batch's quantity, batch mode when >= 0
        bool stockedRight;
        const char *message;   // null: deleted
    } cases[] = {
        {"below the limit", 0.005, -1, false, nullptr},
        {"stock, no right", 0.02, -1, false, "该物品尚有库存量，不能被删除！"},
        {"stock with the right", 0.02, -1, true, nullptr},
        {"batch stock, no right", 0, 0.02, false, "该物品尚有批次数量，不能被删除！"},
        {"batch stock with the right", 0, 0.02, true, nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own id, d1 to d5, because the items of refused cases stay in the
        // table.
        const QString id = QStringLiteral("d%1").arg(++n);
        Item(id, QStringLiteral("物品%1").arg(n), c.quantity);
        // Gives the item a line in resInfo, so that the count of zero after the delete means
        // something was removed.
        AddLine(id + QStringLiteral("l"), id, 1, c.quantity, 1);
        parameters[QStringLiteral("StoreBatchMode")] = c.batch >= 0 ? QStringLiteral("1") : QStringLiteral("0");
        if (c.batch >= 0) {
            // One batch has the case's quantity and an empty section, the other has 5 and belongs
            // to section branch. After a successful delete both must be gone. The first arg call
            // fills every %1 with the id, the second puts the quantity in %2.
            ASSERT_TRUE(db.Exec(QStringLiteral("insert into rescode_mx(id,resid,no,quantity,section) values('%1b','%1','B',%2,''),('%1x','%1','X',5,'branch')")
                                    .arg(id)
                                    .arg(c.batch)));
        }
        // The set is replaced, not extended, so the extra right of one case does not reach the
        // next.
        fakes.heldRights = {kRightDeleteItem};
        if (c.stockedRight)
            fakes.heldRights.insert(kRightDeleteStocked);
        // The item was inserted by SQL and the cache was filled in an earlier pass, so without a
        // reload Choose would find no row for it.
        cache.GetItemCache(true, true);
        fakes.sent.clear();
        logs.clear();
        boxes.clear();
        CDlg_Store_Code &master = Open();
        master.SelectCategoryNode(master.RootNode());
        Choose(QStringLiteral("物品%1").arg(n));
        master.OnDeleteItem();
        const int left = Value(QStringLiteral("select count(*) from resCode where id='%1'").arg(id)).toInt();
        if (c.message) {
            EXPECT_EQ(boxes.last(), QString::fromUtf8(c.message));
            EXPECT_EQ(left, 1);
            EXPECT_TRUE(master.CurrentItem());
            // A refused item stays in the table and stays chosen; the checks below are for deleted
            // items only.
            continue;
        }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from rescode_mx where resid='%1'").arg(id)).toInt(), 0);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from resInfo where res='%1'").arg(id)).toInt(), 0);
        // The first box warns of stock only when the item's own quantity is over 0.01. With 0.02
        // it must, while the batch case with quantity 0 must not.
        EXPECT_EQ(boxes.first().contains(QStringLiteral("注意该物品尚有库存量")), c.quantity > 0.01);
        EXPECT_FALSE(cache.FindItem(id));
        EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_ITEM_DELETED});
        EXPECT_EQ(logs, QStringList{"删除 库存物品"});
        EXPECT_FALSE(master.CurrentItem());
    }
}

// The log module failing: the item is neither added, changed nor deleted,
// nothing is announced, and the next try stores the change with its line.
TEST_F(ItemMasterTest, AnItemChangeWhoseLogLineFailsIsNotMade)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    Item(QStringLiteral("i2"), QStringLiteral("棉球"));
    // One text for each item, in a fixed order, so an added, renamed or deleted item shows up as a
    // difference between two snapshots.
    const QString snapshot = QStringLiteral("select concat_ws('|',id,name) from resCode order by id");
    const struct {
        const char *name;
        // An ASSERT inside one of these functions leaves only that function; the checks after the
        // call still run.
        std::function<void(CDlg_Store_Code &)> change;
        const char *line;
    } cases[] = {
        {"new", [this](CDlg_Store_Code &master) {
             master.OnNewItem();
             master.NameEdit()->setText(QStringLiteral("绷带"));
             ASSERT_TRUE(master.SelectBoxCategory(QStringLiteral("c1")));
             master.OnSave();
         }, "新增 库存物品"},
        {"change", [this](CDlg_Store_Code &master) {
             Choose(QStringLiteral("纱布"));
             master.NameEdit()->setText(QStringLiteral("无菌纱布"));
             master.OnSave();
         }, "修改 库存物品"},
        {"delete", [this](CDlg_Store_Code &master) {
             Choose(QStringLiteral("棉球"));
             master.OnDeleteItem();
         }, "删除 库存物品"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken once for both passes: the refused pass must leave exactly these rows and the
        // accepted pass must not. The accepted change stays for the following cases, which is why
        // they pick items that are still there.
        const QList<QStringList> before = db.Rows(snapshot);
        for (const bool refuse : {true, false}) {
            cache.GetItemCache(true, true);
            refuseLogs = refuse;
            fakes.sent.clear();
            logs.clear();
            boxes.clear();
            CDlg_Store_Code &master = Open();
            master.SelectCategoryNode(master.RootNode());
            c.change(master);
            // The dialog is closed before the checks, so whatever it sends or asks on closing is
            // counted too. The reference master must not be used after this.
            dialog.reset();
            if (refuse) {
                EXPECT_EQ(db.Rows(snapshot), before);
                // The user has to be told in some way; the wording is left open here.
                EXPECT_FALSE(boxes.isEmpty());
                EXPECT_TRUE(fakes.sent.isEmpty());
            } else {
                EXPECT_NE(db.Rows(snapshot), before);
                EXPECT_EQ(logs, QStringList{QString::fromUtf8(c.line)});
                EXPECT_EQ(fakes.sent.size(), 1);
            }
        }
    }
}

TEST_F(ItemMasterTest, FailedDeleteLeavesEverything)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    // A row trigger fires only for rows that are really deleted, so the item needs a line for the
    // refusal to happen. The item's own quantity is 0, so the stock question does not stop the
    // delete earlier.
    AddLine(QStringLiteral("l1"), QStringLiteral("i1"), 1, 0.001, 1);
    // The ledger refuses the delete: the item must stay with its lines.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger keep_lines before delete on resInfo for each row "
                                       "signal sqlstate '45000' set message_text='kept'")));
    CDlg_Store_Code &master = Open();
    master.SelectCategoryNode(master.RootNode());
    Choose(QStringLiteral("纱布"));
    master.OnDeleteItem();
    EXPECT_EQ(boxes.last(), QStringLiteral("未删除成功！"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from resCode where id='i1'")).toInt(), 1);
    // The item leaves the cache only once the database has let it go, so after the failure it must
    // still be found.
    EXPECT_TRUE(cache.FindItem(QStringLiteral("i1")));
    EXPECT_TRUE(fakes.sent.isEmpty());
}

TEST_F(ItemMasterTest, BulkSettingsStoreFirstThenChangeTheCache)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    Item(QStringLiteral("i2"), QStringLiteral("棉球"));
    CDlg_Store_Code &master = Open();
    master.SelectCategoryNode(master.RootNode());
    // With no row selected the request ends in a message; no runner has been set at this point.
    master.Grid()->ResetSelectedRange();
    master.OnBulkSettings();
    EXPECT_EQ(boxes.last(), QStringLiteral("请选择要批量修改设置的物品！"));

    // Takes the place of the settings dialog. Returning true accepts, 0 hides the items, and -1
    // means that the date setting is left alone.
    CDlg_Store_Code::SetBulkRunner([](int &bShow, int &checkDate) {
        bShow = 0;
        checkDate = -1;
        return true;
    });
    // Rows come in pinyin order: 棉球 (i2), then 纱布 (i1), whose update fails.
    ASSERT_EQ(master.Grid()->GetItemText(1, 0), QStringLiteral("棉球"));
    // Only i1 is refused. The row above it is stored first, so the run fails halfway and shows
    // what becomes of the part already done.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger refuse_i1 before update on resCode for each row "
                                       "begin if new.id='i1' then signal sqlstate '45000' set message_text='no'; end if; end")));
    master.Grid()->SetSelectedRange(1, 0, 2, 5);
    master.OnBulkSettings();
    // The failure is reported, yet i2 keeps its new setting in table, cache and grid, while i1
    // keeps the old one in cache and grid. Each item is stored on its own, and a later failure
    // does not take back an earlier one.
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kDbFailure));
    EXPECT_EQ(cache.FindItem(QStringLiteral("i2"))->GetBShow(), 0);
    EXPECT_EQ(cache.FindItem(QStringLiteral("i1"))->GetBShow(), 1);
    EXPECT_EQ(master.Grid()->GetItemText(1, 5), QStringLiteral("隐藏"));
    EXPECT_EQ(master.Grid()->GetItemText(2, 5), QString());
    EXPECT_EQ(Value(QStringLiteral("select bShow from resCode where id='i2'")), QStringLiteral("0"));

    // The settings dialog is used without being shown. accept() refuses twice, first with no group
    // ticked and then with the date group ticked but no choice made in it, and closes as accepted
    // only the third time.
    CDlgBatch bulk;
    bulk.accept();
    EXPECT_EQ(boxes.last(), QStringLiteral("请至少选中一种批量修改内容进行更新！"));
    bulk.DateGroup()->setChecked(true);
    bulk.accept();
    EXPECT_EQ(boxes.last(), QStringLiteral("请选择是否有有效期！"));
    bulk.WithDate()->setChecked(true);
    bulk.accept();
    EXPECT_EQ(bulk.result(), QDialog::Accepted);
    // The group that was not ticked stays at -1, the same value the runner above used for a
    // setting to leave alone.
    EXPECT_EQ(bulk.bShow, -1);
    EXPECT_EQ(bulk.checkDate, 1);
}

TEST_F(ItemMasterTest, SearchRecordsUseTheInitialsWhenSpellIsEmpty)
{
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    // With no stored spelling the search has to make its key from the name; 纱布 gives the initials
    // s and b typed below.
    ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set spell='' where id='i1'")));
    CDlg_Store_Code &master = Open();
    master.Search()->OnChar(QStringLiteral("s"));
    master.Search()->OnChar(QStringLiteral("b"));
    // The pick is handed over by id, so this step does not show that the typed letters found the
    // item.
    master.OnSearchPicked(QStringLiteral("i1"));
    ASSERT_TRUE(master.CurrentItem());
    EXPECT_EQ(master.NameEdit()->text(), QStringLiteral("纱布"));
    // ModifyString succeeds only for an id the search holds, so it doubles as a test that the
    // record exists.
    EXPECT_TRUE(master.Search()->ModifyString(QStringLiteral("x"), QStringLiteral("i1"), 6));
}

// Records of the workstations reach the open master, and through it the
// operation dialog that opened it.
TEST_F(ItemMasterTest, WorkstationRecordsAndThePriceSameOption)
{
    // Stands in for the operation dialog that was open before the master, and notes the event code
    // of each record passed on to it.
    struct Previous : CStoreNetWindow {
        QList<uint16_t> heard;
        void OnNetRecord(const NET_RECORD &record, bool) override { heard << NetEventCode(record.flags); }
    } previous;
    // Has to be set before Open(), so that the master finds this window as the one before it.
    open = &previous;
    Item(QStringLiteral("i1"), QStringLiteral("纱布"), 3);
    CDlg_Store_Code &master = Open();
    EXPECT_EQ(open, &master);
    master.SelectCategoryNode(master.RootNode());
    Choose(QStringLiteral("纱布"));
    // The module's cache takes the committed totals before the window hears
    // of them; the record's single-precision figures only stand in.
    ITEM_BALANCE_DATA balance{};
    // The structure starts out zeroed, so copying two bytes leaves the rest of the id field as
    // padding.
    std::memcpy(balance.id, "i1", 2);
    balance.quantity = 6;
    balance.price = 2;
    // The cache says 7 and the record says 6 on purpose: a 7 on the label and in the grid can only
    // have come from the cache.
    cache.SetItemBalance(QStringLiteral("i1"), 7, 2);
    master.OnNetRecord(NET_RECORD{NET_STOCK_ITEM_BALANCE, &balance, sizeof balance}, false);
    EXPECT_EQ(master.QuantityLabel()->text(), QStringLiteral("7"));
    EXPECT_EQ(master.Grid()->GetItemText(1, 4), QStringLiteral("7"));
    // An echo of an item the search holds replaces its record.
    master.OnNetRecord(NET_RECORD{NET_STOCK_ITEM_ADDED, "i1", 2}, true);
    // The first removal succeeds and the second finds nothing, so the echo left exactly one record
    // for the item and not two.
    EXPECT_TRUE(master.Search()->RemoveString(QStringLiteral("i1"), 6));
    EXPECT_FALSE(master.Search()->RemoveString(QStringLiteral("i1"), 6));
    // Brings the item back into the search, so that the delete record that follows has something
    // to remove.
    master.OnNetRecord(NET_RECORD{NET_STOCK_ITEM_ADDED, "i1", 2}, true);
    master.OnNetRecord(NET_RECORD{NET_STOCK_ITEM_DELETED, "i1", 2}, false);
    EXPECT_FALSE(master.Search()->ModifyString(QStringLiteral("x"), QStringLiteral("i1"), 6));
    // All four records must arrive, echoes included and in order. The outer parentheses keep the
    // commas of the list from splitting the macro's arguments.
    EXPECT_EQ(previous.heard,
              (QList<uint16_t>{NET_STOCK_ITEM_BALANCE, NET_STOCK_ITEM_ADDED, NET_STOCK_ITEM_ADDED, NET_STOCK_ITEM_DELETED}));

    // The choice outlasts the dialog: it is ticked, the dialog closed and a new one opened. The
    // same is then done with the tick removed, so that a box that is always ticked would not pass.
    master.PriceSameCheck()->setChecked(true);
    dialog.reset();
    EXPECT_EQ(open, &previous);
    EXPECT_TRUE(Open().PriceSameCheck()->isChecked());
    dialog->PriceSameCheck()->setChecked(false);
    dialog.reset();
    EXPECT_FALSE(Open().PriceSameCheck()->isChecked());
}

// Adds helpers that look up nodes, codes and box entries. The tree helpers go through the dialog
// member, so Open() has to come first. Nodes are looked up by id at each use, since edits can move
// or remove them.
class CategoryTreeTest : public ItemMasterTest {
protected:
    QTreeWidgetItem *Node(const QString &id) { return dialog->FindNode(id); }
    int Code(const QString &id) { return Value(QStringLiteral("select code from store_term where id='%1'").arg(id)).toInt(); }
    // Goes through the steps of the in-place editor without showing it: make the node, hand in the
    // name, report the editor closed. The last step comes after the name because it drops a node
    // whose name was not accepted.
    QTreeWidgetItem *NewCategory(QTreeWidgetItem *parent, const QString &name)
    {
        dialog->SelectCategoryNode(parent);
        QTreeWidgetItem *node = dialog->OnNewCategory();
        EXPECT_TRUE(dialog->AcceptLabel(node, name));
        dialog->LabelEditClosed(node);
        return node;
    }
    // The names the form's box offers, in tree order.
    QStringList BoxNames()
    {
        QStringList names;
        NettlebyDropList *tree = dialog->CategoryBox()->GetTree();
        // A null argument gives the first entry, and each entry then leads to the next until null
        // ends the walk.
        for (QStandardItem *item = tree->GetNextItem(nullptr); item; item = tree->GetNextItem(item))
            names << item->text();
        return names;
    }
};

TEST_F(CategoryTreeTest, NewCategoriesTakeCodesAfterTheirSiblingsOrParent)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from store_term")));
    CDlg_Store_Code &master = Open();
    QTreeWidgetItem *first = NewCategory(master.RootNode(), QStringLiteral("药品"));
    QTreeWidgetItem *second = NewCategory(master.RootNode(), QStringLiteral("器械"));
    const QString firstId = master.NodeCategory(first)->GetId();
    const QString secondId = master.NodeCategory(second)->GetId();
    // Codes go up in steps of five: the first category gets 5 and its sibling 10. The child made
    // below has no siblings and counts from its parent, 5 + 5 = 10, so the same code can occur on
    // different levels.
    EXPECT_EQ(Code(firstId), 5);
    EXPECT_EQ(Code(secondId), 10);
    // The parent's state is changed before the child is made, because the child takes it over on
    // creation.
    ASSERT_TRUE(master.OnToggleState(first, 2));
    QTreeWidgetItem *child = NewCategory(first, QStringLiteral("西药"));
    const StockCategory category = master.NodeCategory(child);
    ASSERT_TRUE(category);
    EXPECT_EQ(Code(category->GetId()), 10);
    EXPECT_EQ(category->GetParent(), firstId);
    EXPECT_EQ(category->GetState(), 2);   // the parent's state
    EXPECT_EQ(CDlg_Store_Code::CategoryImage(false, 2), 6);

    // A cancelled or refused name leaves no empty node behind.
    master.SelectCategoryNode(first);
    QTreeWidgetItem *cancelled = master.OnNewCategory();
    // The node is in the tree as soon as it is made, while nothing is stored until a name is
    // accepted. Once the editor closes without one, the count falls back to 1 and the table still
    // has its three rows.
    EXPECT_EQ(first->childCount(), 2);
    EXPECT_FALSE(master.AcceptLabel(cancelled, QString()));
    master.LabelEditClosed(cancelled);
    EXPECT_EQ(first->childCount(), 1);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from store_term")).toInt(), 3);
}

// The in-place editor as the user works it: Enter stores the name, Esc drops the new node.
TEST_F(CategoryTreeTest, LabelEditorStoresOrDropsTheNewNode)
{
    CDlg_Store_Code &master = Open();
    master.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&master));
    // Both cases end with one child, for different reasons: Enter adds the first, and Esc drops
    // the second again. The order matters, as Esc on its own would leave none.
    const struct {
        Qt::Key key;
        int children;
    } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Escape, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_Return ? "enter" : "escape");
        master.SelectCategoryNode(Node(QStringLiteral("c1")));
        QTreeWidgetItem *node = master.OnNewCategory();
        ASSERT_TRUE(node);
        QLineEdit *editor = nullptr;
        // The view creates its editor as a child of the viewport, so the test waits until one
        // turns up there.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            editor = master.Tree()->viewport()->findChild<QLineEdit *>();
            return editor != nullptr;
        }));
        editor->setText(QStringLiteral("敷料"));
        // The pointer turns null when Qt deletes the editor, so the wait below can go on asking
        // about it after that.
        const QPointer<QLineEdit> editing(editor);
        QTest::keyClick(editor, c.key);
        // Closed (its delete is left to a later loop) and the node stored or dropped.
        EXPECT_TRUE(RunEventsUntilHolds([&] {
            return (editing.isNull() || !editing->isVisible()) && Node(QStringLiteral("c1"))->childCount() == c.children;
        }))
            << Node(QStringLiteral("c1"))->childCount() << " node(s) once the editor closed";
    }
    // Both passes typed the same name, so a count of 1 shows that Esc stored nothing.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from store_term where name='敷料' and parent='c1'")), QStringLiteral("1"));
    EXPECT_EQ(Node(QStringLiteral("c1"))->child(0)->text(0), QStringLiteral("敷料"));
}

TEST_F(CategoryTreeTest, MovesAmongSiblingsChangeOnlyTheMovedCode)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("delete from store_term")));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('a',5,'A','',0),('b',10,'B','',0),('c',15,'C','',0)")));
    // A moved category takes a code just beside its new neighbour. With 5, 10 and 15, moving a
    // down past b gives 10 + 1 = 11, moving c up between a and b gives 5 + 1 = 6, and moving b up
    // to the front gives 5 - 1 = 4.
    const struct {
        const char *label;
        const char *moved;
        bool up;
        int code;
        int place;
    } cases[] = {
        {"first down", "a", false, 11, 1},
        {"third up", "c", true, 6, 1},
        {"second up", "b", true, 4, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The move before changed both the row and the cached object, so both get their codes
        // back. The cached codes are all set before any category is repositioned, so that none is
        // placed by a leftover code.
        ASSERT_TRUE(db.Exec(QStringLiteral("update store_term set code=case id when 'a' then 5 when 'b' then 10 else 15 end")));
        cache.GetCategoryCache(false);
        for (const StockCategory &category : cache.GetCategoryCache(true))
            category->SetCode(category->GetId() == QLatin1String("a") ? 5 : category->GetId() == QLatin1String("b") ? 10 : 15);
        for (const StockCategory &category : cache.GetCategoryCache(true))
            cache.RepositionCategory(category);
        CDlg_Store_Code &master = Open();
        QTreeWidgetItem *node = Node(QString::fromUtf8(c.moved));
        ASSERT_TRUE(c.up ? master.OnMoveUp(node) : master.OnMoveDown(node));
        EXPECT_EQ(Code(QString::fromUtf8(c.moved)), c.code);
        EXPECT_EQ(master.RootNode()->indexOfChild(Node(QString::fromUtf8(c.moved))), c.place);
        // The sum without the moved code shows that the other two were left alone. For the first
        // case, 11 + 10 + 15 - 11 = 25, which equals 30 - 5.
        EXPECT_EQ(Code(QStringLiteral("a")) + Code(QStringLiteral("b")) + Code(QStringLiteral("c")) - c.code,
                  30 - (c.moved[0] == 'a' ? 5 : c.moved[0] == 'b' ? 10 : 15));
    }
}

TEST_F(CategoryTreeTest, DeleteAndMoveKeepTreeCacheAndBoxInStep)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c2',10,'器械','',0),('c3',15,'钳','c2',0),('c4',20,'旧','c2',0)")));
    Item(QStringLiteral("i1"), QStringLiteral("纱布"));
    CDlg_Store_Code &master = Open();

    // c1 holds the item i1, and a category with items in it is not deleted.
    EXPECT_FALSE(master.OnDeleteCategory(Node(QStringLiteral("c1"))));
    EXPECT_EQ(boxes.last(), QStringLiteral("该分类下存在物品设置，不能被删除！"));

    // c3 lies below c2, so this drop would hang c2 beneath its own child.
    EXPECT_FALSE(master.DropCategory(Node(QStringLiteral("c2")), Node(QStringLiteral("c3"))));
    EXPECT_EQ(boxes.last(), QStringLiteral("无法移动：目标条目是源条目的子条目！"));

    // A name with "/" is one category; renames and moves reach the box at once.
    ASSERT_TRUE(master.AcceptLabel(Node(QStringLiteral("c3")), QStringLiteral("A/B")));
    ASSERT_TRUE(master.DropCategory(Node(QStringLiteral("c3")), Node(QStringLiteral("c1"))));
    EXPECT_EQ(cache.FindStoreCategory(QStringLiteral("c3"))->GetParent(), QStringLiteral("c1"));
    EXPECT_EQ(Value(QStringLiteral("select parent from store_term where id='c3'")), QStringLiteral("c1"));
    EXPECT_TRUE(master.SelectBoxCategory(QStringLiteral("c3")));
    EXPECT_EQ(master.CategoryBox()->GetSelectedItem()->text(), QStringLiteral("A/B"));

    // Cutting only marks the node; the paste puts it under the node selected at that time, here
    // the root.
    master.OnCutCategory(Node(QStringLiteral("c4")));
    master.SelectCategoryNode(master.RootNode());
    ASSERT_TRUE(master.OnPasteCategory());
    EXPECT_EQ(Node(QStringLiteral("c4"))->parent(), master.RootNode());

    // By now both children have moved elsewhere, so the delete takes c2 alone, and the box list
    // below must still offer A/B and 旧.
    ASSERT_TRUE(master.OnDeleteCategory(Node(QStringLiteral("c2"))));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from store_term where id='c2'")).toInt(), 0);
    EXPECT_FALSE(cache.FindStoreCategory(QStringLiteral("c2")));
    EXPECT_FALSE(Node(QStringLiteral("c2")));
    // Tree order puts A/B straight after its new parent 耗材, before the next top-level category.
    // The first entry is the box's prompt and not a category.
    EXPECT_EQ(BoxNames(), (QStringList{"选择类别...", "耗材", "A/B", "旧"}));
}

TEST_F(CategoryTreeTest, FailedSubtreeDeleteLeavesTreeCacheAndRows)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c2',10,'器械','',0),('c3',15,'钳','c2',0)")));
    // Only the child refuses to be deleted. The count of three below proves that c2 was not
    // removed without it, whichever of the two rows was tried first.
    ASSERT_TRUE(db.Exec(QStringLiteral("create trigger keep_c3 before delete on store_term for each row "
                                       "begin if old.id='c3' then signal sqlstate '45000' set message_text='no'; end if; end")));
    CDlg_Store_Code &master = Open();
    EXPECT_FALSE(master.OnDeleteCategory(Node(QStringLiteral("c2"))));
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kDbFailure));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from store_term")).toInt(), 3);
    EXPECT_TRUE(Node(QStringLiteral("c2")) && Node(QStringLiteral("c3")));
    EXPECT_TRUE(cache.FindStoreCategory(QStringLiteral("c2")));
}

// Another desk holds the category's row: each tree edit waits with the window
// painted and the saving notice shown, is told busy and changes neither the
// row nor the tree; the same edit once the lock is gone stores.
TEST_F(CategoryTreeTest, EditsMeetingALockedCategoryAreToldBusyAndTheNextOneStores)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into store_term(id,code,name,parent,state) values('c2',10,'器械','',0)")));
    CDlg_Store_Code &master = Open();
    const QString row = QStringLiteral("select concat(name,'|',code,'|',state) from store_term where id='c2'");
    // The cases build on one another, since each edit is stored in the end: the new name is still
    // there when the state changes, and both are there when the code becomes 4, one below the 5 of
    // c1. The last case leaves no row to read.
    const struct {
        const char *label;
        std::function<bool()> edit;
        const char *stored;
    } cases[] = {
        {"rename", [&] { return master.AcceptLabel(Node(QStringLiteral("c2")), QStringLiteral("钳")); }, "钳|10|0"},
        {"hide", [&] { return master.OnToggleState(Node(QStringLiteral("c2")), 1); }, "钳|10|1"},
        {"move up", [&] { return master.OnMoveUp(Node(QStringLiteral("c2"))); }, "钳|4|1"},
        {"delete", [&] { return master.OnDeleteCategory(Node(QStringLiteral("c2"))); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString before = Value(row);
        const int place = master.RootNode()->indexOfChild(Node(QStringLiteral("c2")));
        // The row lock belongs to this open transaction and lasts until the ROLLBACK below, so the
        // dialog's statement on c2 has to wait for it.
        ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
        ASSERT_TRUE(db.Exec(QStringLiteral("select id from store_term where id='c2' for update")));
        bool noticeSeen = false;
        {
            // The ender lives only as long as the blocked edit. Ended() shows that the edit really
            // met the lock, and the tick count shows that timers kept running while it waited.
            CLockWaitEnder ender(db);
            EXPECT_FALSE(c.edit());
            EXPECT_GE(ender.Ended(), 1);
            EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the edit";
            noticeSeen = ender.NoticeSeen();
        }
        // The lock has to be gone before the edit is tried again, or the second try would wait as
        // well.
        ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
        EXPECT_TRUE(noticeSeen);
        EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
        EXPECT_EQ(Value(row), before);
        // This matters most for the delete: after the busy answer, node, place and cached category
        // must all still be there.
        ASSERT_TRUE(Node(QStringLiteral("c2")));
        EXPECT_EQ(master.RootNode()->indexOfChild(Node(QStringLiteral("c2"))), place);
        EXPECT_TRUE(cache.FindStoreCategory(QStringLiteral("c2")));

        // The same function runs again, with nothing reset in between, so the busy answer must
        // have left the dialog fit for the next edit.
        EXPECT_TRUE(c.edit());
        EXPECT_EQ(Value(row), QString::fromUtf8(c.stored));
    }
    // The last case ended with a stored delete, which must have taken the node out of the tree
    // too.
    EXPECT_FALSE(Node(QStringLiteral("c2")));
}

} // namespace
