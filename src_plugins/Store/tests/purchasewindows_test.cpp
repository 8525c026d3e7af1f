// The purchase order editor, review and list offscreen against the fixture
// server: the item rows the filters show, typing lines and saving them, the
// review's buttons by state, rights and chain mode, its decisions, and the
// list's refusals, workstation records and summary.
#include "documentfixture.h"

#include "cdlg_store_operate.h"
#include "cdlgpurchase.h"
#include "cdlgpurchasecollect.h"
#include "cdlgpurchaseview.h"
#include "cformpurchase.h"
#include "documentwindows.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "nettleby.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <cstring>

namespace {

class PurchaseWindowsTest : public StoreDocumentTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base only leaves the base's own SetUp, so the failure has to be
        // asked for before going on with a database that may not be there.
        StoreDocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        // Dialogs opened through DocumentWindows are noted by class name instead of being run, so
        // no test blocks on a modal window. A stock-in dialog also notes how many lines it was
        // given. The opener gets Rejected, as if the user had cancelled.
        DocumentWindows::SetRunner([this](QDialog &dialog) {
            QString opened = QString::fromUtf8(dialog.metaObject()->className());
            if (auto *operate = qobject_cast<CDlg_Store_Operate *>(&dialog))
                opened += QStringLiteral(" %1").arg(operate->Lines().size());
            runs << opened;
            return int(QDialog::Rejected);
        });
        // The first argument is read as a UTF-8 string and the second as a pointer to a 32-bit
        // number; both are copied at once into a text such as "p" followed by the number.
        bus.AddHandler(PM_SYNC_QUEUE, [this](intptr_t a, intptr_t b) {
            queued << QStringLiteral("%1 %2").arg(QString::fromUtf8(reinterpret_cast<const char *>(a))).arg(*reinterpret_cast<int32_t *>(b));
        });
        // Every item gets the purchase price 2 and no minimum. The next statement must come
        // second, or its minimum of 10 for i3 would be overwritten with 0 and the low stock filter
        // would find nothing.
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set sNumber=concat('N', id), price_in=2, min=0")));
        ASSERT_TRUE(db.Exec(QStringLiteral("update resCode set min=10 where id='i3'")));
    }

    StoreContext Context() { return {&CTestBus::BusSend, cache, nullptr}; }
    // Row 0 holds the headings, so reading starts at row 1. The row given as last is included; a
    // negative value reads to the end of the grid.
    static QStringList Column(CGridCtrl *grid, int col, int last = -1)
    {
        QStringList texts;
        for (int row = 1; row < (last < 0 ? grid->GetRowCount() : last + 1); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    }
    // Gives the first row whose cell has exactly this text, or -1 if there is none. Tests look
    // rows up this way because the position depends on the sorting.
    static int RowOf(CGridCtrl *grid, const QString &text, int col)
    {
        for (int row = 1; row < grid->GetRowCount(); ++row)
            if (grid->GetItemText(row, col) == text)
                return row;
        return -1;
    }
    // The time is appended to the date as it stands, so it must start with a space.
    static QString Today(const char *time = " 09:00:00")
    {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QString::fromUtf8(time);
    }

    QStringList runs;
    QStringList queued;
};

// Sets the text first and then calls the handler for a finished edit, which works from what the
// cell holds. The cell's own editor is bypassed, so even text that could not be typed there, such
// as "abc", reaches the handler.
void Type(CDlgPurchase &dialog, int row, int col, const QString &text)
{
    dialog.Grid()->SetItemText(row, col, text);
    dialog.OnCellEdited(row, col);
}

TEST_F(PurchaseWindowsTest, TheEditorListsShownItemsByCategoryLowStockOrPick)
{
    CDlgPurchase dialog(Context(), nullptr);
    ASSERT_TRUE(dialog.Setup());
    CGridCtrl *grid = dialog.Grid();
    // Cache order is by name (pinyin); hidden items never show.
    EXPECT_EQ(Column(grid, CDlgPurchase::kName), (QStringList{"阿莫西林", "棉签", "纱布"}));
    // The 10 is the minimum and 2.00 the price, both set in SetUp. The item has not been ordered
    // yet, so quantity and amount are zero and the note is empty.
    EXPECT_EQ(grid->RowTexts(RowOf(grid, QStringLiteral("阿莫西林"), CDlgPurchase::kName)),
              (QStringList{"Ni3", "药品", "阿莫西林", "0.25g", "盒", "10", "5", "2.00", "0.0", "0.00", ""}));
    EXPECT_EQ(grid->GetItemBkColour(RowOf(grid, QStringLiteral("阿莫西林"), CDlgPurchase::kName), 0), QColor(180, 250, 250));
    dialog.Categories()->SelectString(QStringLiteral("全部/耗材"));
    dialog.OnFilterChanged();
    EXPECT_EQ(Column(grid, CDlgPurchase::kName), (QStringList{"棉签", "纱布"}));
    // The category goes back to the root first, because the item with low stock is not among those
    // listed under the category chosen above.
    dialog.Categories()->SelectString(QStringLiteral("全部"));
    dialog.LowStockOnly()->setChecked(true);
    dialog.OnFilterChanged();
    EXPECT_EQ(Column(grid, CDlgPurchase::kName), QStringList{QStringLiteral("阿莫西林")});
    dialog.LowStockOnly()->setChecked(false);
    // With an item's id as argument the list shrinks to that one item.
    dialog.OnFilterChanged(QStringLiteral("i1"));
    EXPECT_EQ(Column(grid, CDlgPurchase::kName), QStringList{QStringLiteral("纱布")});
}

TEST_F(PurchaseWindowsTest, TypedLinesAreSavedAsANewOrderAndShownWhenItIsChanged)
{
    CDlgPurchase dialog(Context(), nullptr);
    ASSERT_TRUE(dialog.Setup());
    CGridCtrl *grid = dialog.Grid();
    const int gauze = RowOf(grid, QStringLiteral("纱布"), CDlgPurchase::kName);
    // The item's price is already 2, so this edit changes nothing worth saving.
    Type(dialog, gauze, CDlgPurchase::kPrice, QStringLiteral("2"));
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());   // the item's price again, in its format
    Type(dialog, gauze, CDlgPurchase::kPrice, QStringLiteral("2.5"));
    Type(dialog, gauze, CDlgPurchase::kQuantity, QStringLiteral("4"));
    Type(dialog, gauze, CDlgPurchase::kNote, QStringLiteral("急"));
    // From the price column on, the row holds price, quantity, amount and note; the amount is 2.5
    // * 4 = 10.00.
    EXPECT_EQ(grid->RowTexts(gauze).mid(CDlgPurchase::kPrice), (QStringList{"2.50", "4", "10.00", "急"}));
    // Text that is not a number gives no quantity, so this row must not become a line of the
    // order. The query on the lines below finds only i1.
    Type(dialog, RowOf(grid, QStringLiteral("棉签"), CDlgPurchase::kName), CDlgPurchase::kQuantity, QStringLiteral("abc"));
    EXPECT_TRUE(dialog.SaveButton()->isEnabled());
    dialog.Note()->setText(QStringLiteral("月初"));
    ASSERT_TRUE(dialog.Save());
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    // The order has an id only once it is saved, so it is read here and not earlier.
    const QString id = dialog.Order().GetId();
    // The last column compares the two times inside the database; 1 means the new order got the
    // same moment for both, without the test having to know it.
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,state,note,sum,date=lastdate from purchase where id='%1'").arg(id)),
              (QList<QStringList>{{"000001", "u1", "0", "月初", "10", "1"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,name,size,unit,price,quantity,note from purchase_detail")),
              (QList<QStringList>{{"i1", "纱布", "10cm", "包", "2.5", "4", "急"}}));
    // Saving a new order writes two log entries, the adding first and then the change.
    EXPECT_EQ(logs, (QStringList{"新增 采购单 采购人：库管员，采购日期：" + dialog.Order().GetDate(),
                                 "修改 采购单 采购人：库管员，采购日期：" + dialog.Order().GetDate()}));

    // Reopened: the stored line overlays its item's row; zeroing it deletes it.
    const QByteArray stored = id.toUtf8();
    CDlgPurchase again(Context(), stored.constData());
    ASSERT_TRUE(again.Setup());
    const int row = RowOf(again.Grid(), QStringLiteral("纱布"), CDlgPurchase::kName);
    EXPECT_EQ(again.Grid()->RowTexts(row).mid(CDlgPurchase::kPrice), (QStringList{"2.50", "4", "10.00", "急"}));
    EXPECT_EQ(again.Note()->text(), QStringLiteral("月初"));
    // Filling the grid from the stored order must not count as a change.
    EXPECT_FALSE(again.SaveButton()->isEnabled());
    Type(again, row, CDlgPurchase::kQuantity, QStringLiteral("0"));
    ASSERT_TRUE(again.Save());
    // Only the line is gone: the order itself stays, with its sum back at 0.
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from purchase_detail")), QStringLiteral("0"));
    EXPECT_EQ(db.Value(QStringLiteral("select sum from purchase")), QStringLiteral("0"));
}

// Prices and quantities typed into the order's cells: junk, units,
// separators and signs cannot be typed; an emptied cell keeps its figure.
TEST_F(PurchaseWindowsTest, TypedFiguresAreRefusedInTheirCells)
{
    CDlgPurchase dialog(Context(), nullptr);
    ASSERT_TRUE(dialog.Setup());
    dialog.show();
    CGridCtrl *grid = dialog.Grid();
    const int gauze = RowOf(grid, QStringLiteral("纱布"), CDlgPurchase::kName);
    // With the quantity fixed at 2, every amount in the table below is twice its price, for
    // example 12.50 and 25.00.
    Type(dialog, gauze, CDlgPurchase::kQuantity, QStringLiteral("2"));
    // The cases build on each other, as all are typed into the same cell. "50元" leaves 50.00,
    // which "abc" and the empty text then keep; in another order their expected figures would
    // differ. A sign or separator is dropped and the digits stay, so "-3" gives 3.00 and "1,234"
    // gives 1234.00.
    const struct {
        const char *typed;
        const char *price;
        const char *amount;
    } cases[] = {
        {"12.5", "12.50", "25.00"}, {"-3", "3.00", "6.00"}, {"1,234", "1234.00", "2468.00"}, {"50元", "50.00", "100.00"},
        {"abc", "50.00", "100.00"}, {"", "50.00", "100.00"}, {"-0", "0.00", "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeIntoGridCell(grid, gauze, CDlgPurchase::kPrice, QString::fromUtf8(c.typed)), QString::fromUtf8(c.price));
        EXPECT_EQ(grid->GetItemText(gauze, CDlgPurchase::kAmount), QString::fromUtf8(c.amount));
    }
}

TEST_F(PurchaseWindowsTest, ReviewButtonsFollowTheStateTheRightsAndChainMode)
{
    // One order for each state, with the state as the last digit of both id and number.
    for (int state = 0; state <= 5; ++state)
        AddPurchase(QStringLiteral("s%1").arg(state), QStringLiteral("00000%1").arg(state), state, QStringLiteral("2026-03-01 08:00:00"));
    using B = CDlgPurchaseView;
    // The table shows what each right opens: without 430 the two stock-in buttons are missing, and
    // without 477 also approving and rejecting. Reporting appears only in chain mode, saving only
    // in state 0, export in every row. The refusals count the message boxes raised while the view
    // is set up: one where 477 is held without 430, none where both are missing.
    const struct {
        int state;
        QSet<int> rights;
        bool chain;
        QList<B::Button> shown;
        int refusals;
    } cases[] = {
        {0, {477, 430}, false, {B::kApprove, B::kReject, B::kApproveAndStockIn, B::kSave, B::kExport}, 0},
        {0, {477, 430}, true, {B::kApprove, B::kReject, B::kApproveAndStockIn, B::kApproveAndReport, B::kSave, B::kExport}, 0},
        {0, {477}, false, {B::kApprove, B::kReject, B::kSave, B::kExport}, 1},
        {0, {}, true, {B::kSave, B::kExport}, 0},
        {1, {477, 430}, false, {B::kStockIn, B::kExport}, 0},
        {1, {477, 430}, true, {B::kStockIn, B::kReport, B::kExport}, 0},
        {1, {477}, true, {B::kReport, B::kExport}, 1},
        {2, {477, 430}, true, {B::kExport}, 0},
        {3, {477, 430}, true, {B::kExport}, 0},
        {4, {477, 430}, true, {B::kExport}, 0},
        {5, {477, 430}, true, {B::kExport}, 0},
    };
    // The visible buttons are collected in this order and compared as a list, so every row of the
    // table above must name its buttons in the same order.
    const B::Button all[] = {B::kApprove, B::kReject, B::kApproveAndStockIn, B::kApproveAndReport, B::kStockIn, B::kReport, B::kSave, B::kExport};
    for (const auto &c : cases) {
        // Rights and chain mode have to be in place before the view is made, since Setup decides
        // from them which buttons to show.
        fakes.heldRights = c.rights;
        parameters[QStringLiteral("IsChainMode")] = c.chain ? QStringLiteral("1") : QStringLiteral("0");
        boxes.clear();
        CDlgPurchaseView view(Context(), QStringLiteral("s%1").arg(c.state));
        ASSERT_TRUE(view.Setup());
        QList<B::Button> shown;
        // The view itself is never shown, so isVisible would be false for every button. isHidden
        // tells whether the button was hidden on its own account.
        for (B::Button b : all)
            if (!view.ButtonOf(b)->isHidden())
                shown << b;
        EXPECT_EQ(shown, c.shown) << c.state << ' ' << c.chain << ' ' << c.rights.size();
        EXPECT_EQ(boxes.size(), c.refusals) << c.state;
        // Editing depends on the state alone: the new order with no rights at all still has an
        // editable grid.
        EXPECT_EQ(view.Grid()->IsEditable(), c.state == 0);
    }
}

TEST_F(PurchaseWindowsTest, TheReviewCorrectsLinesAndStoresEachDecision)
{
    AddPurchase(QStringLiteral("p"), QStringLiteral("000001"), 0, QStringLiteral("2026-03-01 08:00:00"));
    AddPurchaseLine(QStringLiteral("d1"), QStringLiteral("p"), QStringLiteral("i1"), 2, 3);
    AddPurchaseLine(QStringLiteral("d2"), QStringLiteral("p"), QStringLiteral("i2"), 1, 1);
    fakes.heldRights = {477, 430};
    {
        CDlgPurchaseView view(Context(), QStringLiteral("p"));
        ASSERT_TRUE(view.Setup());
        CGridCtrl *grid = view.Grid();
        // Row 3 follows the two lines and holds their totals: quantity 3 + 1 = 4, amount 2 * 3 + 1
        // * 1 = 7.00.
        EXPECT_EQ(grid->RowTexts(3).mid(CDlgPurchaseView::kQuantity, 2), (QStringList{"4", "7.00"}));
        grid->SetItemText(1, CDlgPurchaseView::kQuantity, QStringLiteral("5"));
        view.OnCellEdited(1, CDlgPurchaseView::kQuantity);
        // With 5 in the first line the totals become 5 + 1 = 6 and 2 * 5 + 1 * 1 = 11.00.
        EXPECT_EQ(grid->RowTexts(3).mid(CDlgPurchaseView::kQuantity, 2), (QStringList{"6", "11.00"}));
        EXPECT_EQ(view.Field(2010)->text(), QStringLiteral("6"));
        // Approval asks to save first (Yes), then whether to approve (Yes), and ends the review.
        EXPECT_TRUE(view.OnApprove());
        EXPECT_EQ(view.result(), 0);
    }
    // The time of approval comes from the clock, so the query only checks that it is set and
    // equals lastdate. The sum of 11 shows that the corrected quantity was saved along with the
    // approval.
    EXPECT_EQ(db.Rows(QStringLiteral("select state,checker,checktime<>'',checktime=lastdate,sum from purchase")),
              (QList<QStringList>{{"1", "u1", "1", "1", "11"}}));
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from purchase_detail where id='d1'")), QStringLiteral("5"));
    // The boxes are recorded in the order they came up: the question about saving has to precede
    // the one about approving.
    EXPECT_EQ(boxes, (QStringList{"采购内容未保存，是否需要保存？", "确实审核通过编号：000001的采购单吗 ?"}));
    EXPECT_EQ(logs.last(), QStringLiteral("修改 采购单 审核通过，编号：000001，采购人：李护士，采购日期：2026-03-01 08:00:00"));

    // Reported from approved: checktime kept, the reporter recorded, the order queued for the head office.
    parameters[QStringLiteral("IsChainMode")] = QStringLiteral("1");
    // Read before the report, so that the value stored afterwards can be compared with it.
    const QString approvedAt = db.Value(QStringLiteral("select checktime from purchase"));
    // Another user reports than the one who approved, otherwise the checker column would look the
    // same whether it was written or not.
    userId = QStringLiteral("u2");
    CDlgPurchaseView report(Context(), QStringLiteral("p"));
    ASSERT_TRUE(report.Setup());
    EXPECT_TRUE(report.OnReport(CDlgPurchaseView::kReport));
    EXPECT_EQ(db.Rows(QStringLiteral("select state,checker,checktime from purchase")), (QList<QStringList>{{"5", "u2", approvedAt}}));
    EXPECT_EQ(queued, QStringList{QStringLiteral("p %1").arg(NET_STOCK_PURCHASE_REPORTED)});

    // A decision on an order decided meanwhile is refused and stocks nothing in.
    AddPurchase(QStringLiteral("q"), QStringLiteral("000002"), 0, QStringLiteral("2026-03-01 08:00:00"));
    // The view loads the order while it is still new, and the state changes behind its back
    // afterwards. The refusal can therefore only come from the state in the database at the moment
    // of storing.
    CDlgPurchaseView late(Context(), QStringLiteral("q"));
    ASSERT_TRUE(late.Setup());
    ASSERT_TRUE(db.Exec(QStringLiteral("update purchase set state=2 where id='q'")));
    boxes.clear();
    late.OnApproveAndStockIn();
    // Box 0 is the question whether to approve, so the refusal is the second. value gives an empty
    // string if there is no second box, which fails the check instead of ending the program.
    EXPECT_EQ(boxes.value(1), QStringLiteral("该单据已审批，不能修改！"));
    // No stock-in dialog may open for an approval that was not stored.
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(db.Value(QStringLiteral("select state from purchase where id='q'")), QStringLiteral("2"));
}

TEST_F(PurchaseWindowsTest, ListCommandsRefuseByStateAndFollowTheStockIn)
{
    // The hour rises with the state, from 01:00 for s0 to 06:00 for s5. The list shows the newest
    // first, so 000005 is expected at the top.
    for (int state = 0; state <= 5; ++state)
        AddPurchase(QStringLiteral("s%1").arg(state), QStringLiteral("00000%1").arg(state), state, Today(QString::asprintf(" 0%d:00:00", state + 1).toLatin1().constData()));
    AddPurchaseLine(QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("i1"), 2, 3);
    CFormPurchase form(Context());
    CGridCtrl *list = form.List();
    ASSERT_EQ(Column(list, CFormPurchase::kNumber), (QStringList{"000005", "000004", "000003", "000002", "000001", "000000"}));
    EXPECT_EQ(list->GetItemBkColour(1, 0), QColor(241, 216, 216));
    // The list's commands work on the focused row, so each one is preceded by a focus on the order
    // it is meant for.
    auto focus = [&](int state) { list->SetFocusCell(RowOf(list, QStringLiteral("00000%1").arg(state), 0), 0); };
    // The right to stock in is held throughout, so the refusals below come from the state and not
    // from a missing right.
    fakes.heldRights = {430};
    const struct {
        int state;
        const char *refusal;   // null: the stock-in opens
    } stockIns[] = {{0, "该采购单无法入库"}, {2, "该采购单无法入库"}, {5, "该采购单无法入库"}, {1, nullptr}, {4, nullptr}};
    for (const auto &c : stockIns) {
        boxes.clear();
        runs.clear();
        focus(c.state);
        form.OnStockIn();
        EXPECT_EQ(boxes, c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{}) << c.state;
        // A refused order opens no dialog, an accepted one exactly one.
        EXPECT_EQ(runs.size(), c.refusal ? 0 : 1) << c.state;
    }
    focus(1);
    runs.clear();
    form.OnStockIn();
    // The 1 is the number of lines handed to the stock-in dialog; the order s1 has just the line
    // d1.
    EXPECT_EQ(runs, QStringList{QStringLiteral("CDlg_Store_Operate 1")});

    boxes.clear();
    // Changing a decided order is refused at once, while deleting one first asks for confirmation
    // and is refused afterwards. This gives three boxes for two commands.
    focus(2);
    form.OnChange();
    focus(1);
    form.OnDelete();
    EXPECT_EQ(boxes, (QStringList{"该单据已审批，不能修改！", "确实要删除编号： 000001的采购单吗 ?", "该采购单已被审批，不能删除！"}));

    // A stock-in booked anywhere updates the row.
    ASSERT_TRUE(db.Exec(QStringLiteral("update purchase set state=3, lastdate='2099-01-01 00:00:00' where id='s1'")));
    const NET_RECORD record{NET_STOCK_PURCHASE_RECEIVED, "s1", 2};
    // The record names the order but carries neither the state text nor the date, so the form has
    // to read the row again to show them.
    form.OnNetRecord(record, false);
    const int row = RowOf(list, QStringLiteral("000001"), 0);
    EXPECT_EQ(list->GetItemText(row, CFormPurchase::kState), QStringLiteral("已入库"));
    EXPECT_EQ(list->GetItemText(row, CFormPurchase::kLastdate), QStringLiteral("2099-01-01 00:00:00"));
    // The number cell also carries the state as its data, and this must follow the change together
    // with the visible text.
    EXPECT_EQ(list->GetItemData(row, CFormPurchase::kNumber), 3);
}

// Another desk holds the order: its deletion waits with the list painted and
// the saving notice shown, is told busy and keeps order, lines and list row;
// the deletion once the lock is gone removes them.
TEST_F(PurchaseWindowsTest, DeletingALockedOrderIsToldBusyAndTheNextOneDeletes)
{
    AddPurchase(QStringLiteral("s0"), QStringLiteral("000000"), 0, Today());
    AddPurchaseLine(QStringLiteral("d0"), QStringLiteral("s0"), QStringLiteral("i1"), 2, 3);
    CFormPurchase form(Context());
    CGridCtrl *list = form.List();
    // Joins the count of orders and the count of lines into one text: "11" means both are still
    // there, "00" that both are gone.
    const QString stored = QStringLiteral("select concat((select count(*) from purchase where id='s0'),"
                                          "(select count(*) from purchase_detail where purchase='s0'))");
    ASSERT_EQ(Column(list, CFormPurchase::kNumber), QStringList{"000000"});
    list->SetFocusCell(1, 0);
    // The transaction stays open on the fixture's connection, so the row lock taken by the next
    // statement lasts until the ROLLBACK below.
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from purchase where id='s0' for update")));
    // Declared outside the block because the helper that knows the answer ends with it.
    bool noticeSeen = false;
    boxes.clear();
    {
        // It has to exist before the deletion starts and is asked for its findings right after,
        // while it is still in scope.
        CLockWaitEnder ender(db);
        form.OnDelete();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        noticeSeen = ender.NoticeSeen();
    }
    // Gives up the row lock, without which the second deletion would have to wait as well.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(noticeSeen);
    // The user confirms first and is then told that the database is busy; there is no further box.
    EXPECT_EQ(boxes, (QStringList{"确实要删除编号： 000000的采购单吗 ?", QString::fromUtf8(SystemText::kDatabaseBusy)}));
    EXPECT_EQ(db.Value(stored), QStringLiteral("11"));
    EXPECT_EQ(Column(list, CFormPurchase::kNumber), QStringList{"000000"});

    // The same command on the same row now goes through, so the failed attempt left nothing behind
    // that blocks the next.
    boxes.clear();
    list->SetFocusCell(1, 0);
    form.OnDelete();
    EXPECT_EQ(boxes, QStringList{"确实要删除编号： 000000的采购单吗 ?"});
    EXPECT_EQ(db.Value(stored), QStringLiteral("00"));
    // The row leaves the list together with the order.
    EXPECT_TRUE(Column(list, CFormPurchase::kNumber).isEmpty());
}

TEST_F(PurchaseWindowsTest, TheSummaryAddsUpTheTickedOrdersByItem)
{
    AddPurchase(QStringLiteral("a"), QStringLiteral("000001"), 5, Today(" 08:00:00"));
    AddPurchase(QStringLiteral("b"), QStringLiteral("000002"), 5, Today(" 09:00:00"));
    AddPurchaseLine(QStringLiteral("a1"), QStringLiteral("a"), QStringLiteral("i1"), 1, 2);
    // This line's item does not turn up in the summary below, which has rows for i3 and i1 only.
    AddPurchaseLine(QStringLiteral("a2"), QStringLiteral("a"), QStringLiteral("gone"), 1, 2);
    AddPurchaseLine(QStringLiteral("b1"), QStringLiteral("b"), QStringLiteral("i1"), 1, 3);
    AddPurchaseLine(QStringLiteral("b2"), QStringLiteral("b"), QStringLiteral("i3"), 1, 1);
    parameters[QStringLiteral("IsChainMode")] = QStringLiteral("1");
    // The question is answered by writing 1 through the pointer in the second argument. Handler
    // and chain mode are both set before the form is made.
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    CFormPurchase form(Context());
    // With nothing ticked the summary is refused with a message and no dialog is opened, as the
    // single entry in runs confirms further down.
    form.OnCollect();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择需要汇总的采购单!")});
    // The last row alone (the older order).
    form.List()->GetCellAs<CGridCellCheck>(2, 0)->SetCheck(true);
    form.OnCollect();
    EXPECT_EQ(runs, QStringList{QStringLiteral("CDlgPurchaseCollect")});

    CDlgPurchaseCollect both(Context(), {QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(both.Setup());
    // A heading and two items: the lines of both orders for i1 are merged into one row.
    EXPECT_EQ(both.Grid()->GetRowCount(), 3);
    EXPECT_EQ(both.Grid()->RowTexts(1).value(CDlgPurchaseCollect::kTotal), QStringLiteral("1"));
    // Order a has 2 of this item and order b has 3, which gives the total of 5.
    EXPECT_EQ(both.Grid()->RowTexts(2), (QStringList{"Ni1", "敷料", "纱布", "10cm", "包", "5"}));
}

} // namespace
