// The requisition editor, review and list offscreen against the fixture
// server: picking items into lines, the save with its refusals and
// announcements, the review by rights, the list's period, state filter,
// commands and workstation records, and the menu commands that open the
// requisition and purchase lists.
#include "documentfixture.h"

#include "cdlg_store_operate.h"
#include "cdlgrequisition.h"
#include "cdlgrequisitionview.h"
#include "cformrequisition.h"
#include "gridctrl.h"
#include "lockwaitender.h"
#include "pindlow.h"
#include "requisitiondata.h"
#include "systemtexts.h"
#include "documentwindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <QSet>

#include <cstring>
#include <memory>

namespace {

// Drives the dialogs and the list by calling their handlers directly, without showing a window. A
// replaced dialog runner notes what would have opened, while message boxes, log lines, sent
// records and table rows tell what a handler did.
class RequisitionWindowsTest : public StoreDocumentTest {
protected:
    void SetUp() override
    {
        StoreDocumentTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check is
        // needed to stop here as well.
        if (HasFatalFailure())
            return;
        // Replaces the running of dialogs, which would otherwise wait for a user. The class name
        // comes from the meta object and is therefore that of the actual dialog.
        DocumentWindows::SetRunner([this](QDialog &dialog) {
            QString opened = QString::fromUtf8(dialog.metaObject()->className());
            // For a stock-out the receiver and the number of lines are added, so a test can see
            // what was handed over, as in "CDlg_Store_Operate 赵护士 1".
            if (auto *issue = qobject_cast<CDlg_Store_Operate *>(&dialog))
                opened += QStringLiteral(" %1 %2").arg(issue->Receiver()->currentText()).arg(issue->Lines().size());
            runs << opened;
            // The caller sees a dialog that was cancelled, so whatever a test finds stored
            // afterwards was not stored by the opened dialog.
            return int(QDialog::Rejected);
        });
    }

    StoreContext Context() { return {&CTestBus::BusSend, cache, nullptr}; }
    // A null id opens the editor for a new requisition. The result of Setup goes into setUp, which
    // a test has to check before it uses the dialog.
    std::unique_ptr<CDlgRequisition> Edit(const char *id)
    {
        auto dialog = std::make_unique<CDlgRequisition>(Context(), id);
        setUp = dialog->Setup();
        return dialog;
    }
    // Row 0 holds the headings, so an empty grid has a row count of 1 and gives an empty list
    // here.
    static QStringList Items(CGridCtrl *grid, int col = 0)
    {
        QStringList texts;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    }
    // Keeps the order of sending and drops the payload, for tests that care just about which
    // announcements went out.
    QList<uint16_t> SentCodes()
    {
        QList<uint16_t> codes;
        for (const CTestFakes::SentRecord &record : fakes.sent)
            codes << record.event;
        return codes;
    }
    // The time must start with a blank, as it is appended directly to the date. Rows dated this
    // way fall into the period that the list shows when it opens.
    static QString Today(const char *time = " 09:00:00")
    {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QString::fromUtf8(time);
    }

    QStringList runs;
    bool setUp = false;
};

// Searches all levels of the tree for the exact name. It returns null when nothing matches and the
// first hit when a name occurs twice.
QTreeWidgetItem *Node(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TEST_F(RequisitionWindowsTest, CategoriesAndTheFuzzyQueryListOnlyShownItems)
{
    auto dialog = Edit(nullptr);
    ASSERT_TRUE(setUp);
    QTreeWidget *tree = dialog->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("所有类别"));
    ASSERT_EQ(root->childCount(), 2);   // the hidden category is left out
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("耗材"));
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("敷料"));

    // The cases depend on their order: the last one expects the caption 敷料 because the case before
    // it left it there.
    const struct {
        const char *node;
        QStringList items;
        const char *caption;
    } cases[] = {
        {"耗材", {"纱布", "棉签"}, "耗材"},   // with the categories below it
        {"敷料", {"纱布"}, "敷料"},
        {"所有类别", {"纱布", "棉签", "阿莫西林"}, "敷料"},   // the root keeps the caption
    };
    for (const auto &c : cases) {
        // Changing the current item is enough to refill the grid; no handler has to be called by
        // hand.
        tree->setCurrentItem(Node(tree, QString::fromUtf8(c.node)));
        QStringList names = Items(dialog->ItemGrid());
        // Both sides are sorted because the test is about which items appear, not about their
        // order.
        names.sort();
        QStringList expected = c.items;
        expected.sort();
        EXPECT_EQ(names, expected) << c.node;
        EXPECT_EQ(dialog->ItemCaption()->text(), QString::fromUtf8(c.caption)) << c.node;
    }
    // The root is still selected, so the grid lists items of several categories and column 3 tells
    // which one an item belongs to.
    EXPECT_EQ(Items(dialog->ItemGrid(), 3).contains(QStringLiteral("敷料")), true);

    // An empty search text is not a query: the caption must not switch to that of the search
    // results.
    dialog->Search()->setText(QString());
    dialog->OnFuzzyQuery();
    EXPECT_EQ(dialog->ItemCaption()->text(), QStringLiteral("敷料"));
    dialog->Search()->setText(QStringLiteral("纱"));
    dialog->OnFuzzyQuery();
    EXPECT_EQ(dialog->ItemCaption()->text(), QStringLiteral("模糊查询结果"));
    EXPECT_EQ(Items(dialog->ItemGrid()), QStringList{QStringLiteral("纱布")});
    dialog->Search()->setText(QStringLiteral("sb"));   // initials match by case
    dialog->OnFuzzyQuery();
    EXPECT_TRUE(Items(dialog->ItemGrid()).isEmpty());
}

TEST_F(RequisitionWindowsTest, ANewRequisitionIsSavedWithItsLinesOnlyWhenComplete)
{
    auto dialog = Edit(nullptr);
    ASSERT_TRUE(setUp);
    EXPECT_EQ(dialog->Number()->text(), QStringLiteral("自动编号"));
    EXPECT_EQ(dialog->Claimant()->count(), 2);
    // No claimant is preselected, so the user has to choose one; the refused save further down
    // relies on this.
    EXPECT_EQ(dialog->Claimant()->currentIndex(), -1);
    // Refused for the missing lines. Its message is the first of the two compared below.
    EXPECT_FALSE(dialog->OnSave());

    Node(dialog->Tree(), QStringLiteral("敷料"))->setSelected(true);
    dialog->Tree()->setCurrentItem(Node(dialog->Tree(), QStringLiteral("敷料")));
    // Row 1 of the item grid is 纱布, the one item of the category selected just before.
    dialog->OnItemDblClk(1);
    dialog->OnItemPicked(QStringLiteral("i1"));   // the same item again is a second line
    dialog->OnItemPicked(QStringLiteral("i2"));
    // An empty item id must add nothing: the row count of 4 below is the heading plus the three
    // real picks.
    dialog->OnItemPicked(QString());
    CGridCtrl *lines = dialog->LineGrid();
    ASSERT_EQ(lines->GetRowCount(), 4);
    EXPECT_EQ(lines->RowTexts(1), (QStringList{"1", "纱布", "10cm", "包", "1"}));
    // On a line just picked the size is fixed while the unit can still be edited. On a stored line
    // the unit is read-only too, as the next test shows.
    EXPECT_TRUE(lines->GetItemState(1, CDlgRequisition::kSize) & GVIS_READONLY);
    EXPECT_FALSE(lines->GetItemState(1, CDlgRequisition::kUnit) & GVIS_READONLY);
    // Three lines with the starting quantity 1 each.
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("3.00"));
    lines->SetItemText(3, CDlgRequisition::kQuantity, QStringLiteral("2.5"));
    // Setting the cell text from code is followed by the handler that an edit by the user would
    // reach, so that the total is worked out again.
    dialog->OnLineEdited(3, CDlgRequisition::kQuantity);
    // 1 + 1 + 2.5 after the edit of the third line.
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("4.50"));
    // Row 2 is the second line for the item i1, so one line for each of the two items remains.
    lines->SetFocusCell(2, 0);
    dialog->OnRemoveLine();
    EXPECT_EQ(Items(lines), (QStringList{"1", "3"}));   // rows keep their numbers
    // The removed line was not stored yet, so there is no id to delete on saving.
    EXPECT_TRUE(dialog->RemovedLineIds().isEmpty());

    EXPECT_FALSE(dialog->OnSave());
    // One message for each refused save: first the missing lines, then, with lines present, the
    // missing claimant.
    EXPECT_EQ(boxes, (QStringList{"物品明细不能为空，请至少选择一种物品！", "请选择申领人！"}));
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition")), QStringLiteral("0"));

    // The second entry of the box, which is the worker n2 in the row checked below.
    dialog->Claimant()->setCurrentIndex(1);
    dialog->Date()->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    dialog->Note()->setText(QStringLiteral("手术用"));
    ASSERT_TRUE(dialog->OnSave());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QString id = db.Value(QStringLiteral("select id from requisition"));
    EXPECT_EQ(db.Rows(QStringLiteral("select number,claimant,date,note,state from requisition")),
              (QList<QStringList>{{"000001", "n2", "2026-03-02 09:30:00", "手术用", "0"}}));
    // The edited 2.5 is stored as a fraction, and the removed duplicate of i1 leaves no row.
    EXPECT_EQ(db.Rows(QStringLiteral("select codeid,quantity from requisition_detail where requisition='%1' order by codeid").arg(id)),
              (QList<QStringList>{{"i1", "1"}, {"i2", "2.5"}}));
    // One record in total, so the two refused saves announced nothing. Its payload is the id of
    // the new requisition, which the other workstations need to read the row.
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_STOCK_REQUISITION_ADDED);
    EXPECT_EQ(fakes.sent[0].data, id.toUtf8());
    EXPECT_EQ(logs, QStringList{QStringLiteral("新增 申领单 申领人：赵护士，申领日期：2026-03-02 09:30:00")});
}

TEST_F(RequisitionWindowsTest, AStoredRequisitionIsChangedLineByLine)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000007"), 0, QStringLiteral("2026-03-01 08:00:00"));
    // Reviewer and review time are set although the state is still new, so that the editor has
    // something to show in those fields while it stays editable.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set note='旧',lastdate='2026-03-01 09:00:00',checker='u1' where id='q1'")));
    AddDetail(QStringLiteral("d1"), QStringLiteral("q1"), QStringLiteral("i1"), 5);
    AddDetail(QStringLiteral("d2"), QStringLiteral("q1"), QStringLiteral("i1"), 1);
    auto dialog = Edit("q1");
    ASSERT_TRUE(setUp);
    EXPECT_EQ(dialog->Number()->text(), QStringLiteral("000007"));
    EXPECT_EQ(dialog->Date()->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_EQ(dialog->Claimant()->currentText(), QStringLiteral("李护士"));
    EXPECT_EQ(dialog->Checker()->text(), QStringLiteral("库管员"));
    EXPECT_EQ(dialog->CheckTime()->text(), QStringLiteral("2026-03-01 09:00:00"));
    EXPECT_EQ(dialog->Note()->text(), QStringLiteral("旧"));
    CGridCtrl *lines = dialog->LineGrid();
    ASSERT_EQ(lines->GetRowCount(), 3);
    // A stored quantity is shown with two decimals, unlike the plain "1" of a line just picked.
    EXPECT_EQ(lines->RowTexts(1), (QStringList{"1", "纱布", "10cm", "包", "5.00"}));
    EXPECT_TRUE(lines->GetItemState(1, CDlgRequisition::kUnit) & GVIS_READONLY);
    EXPECT_EQ(dialog->Total()->text(), QStringLiteral("6.00"));

    lines->SetItemText(2, CDlgRequisition::kQuantity, QStringLiteral("3"));
    dialog->OnLineEdited(2, CDlgRequisition::kQuantity);
    lines->SetFocusCell(1, 1);
    dialog->OnRemoveLine();
    // A stored line leaves its id behind when it is removed, because the row is not deleted before
    // the save.
    EXPECT_EQ(dialog->RemovedLineIds(), QStringList{QStringLiteral("d1")});
    ASSERT_TRUE(dialog->OnSave());
    // d1 was deleted and d2 went from 1 to 3, both by the one save.
    EXPECT_EQ(db.Rows(QStringLiteral("select id,quantity from requisition_detail")), (QList<QStringList>{{"d2", "3"}}));
    EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_REQUISITION_CHANGED});
    // Six characters cover the action, the blank and the document name (2 + 1 + 3); the rest of
    // the text is left open.
    EXPECT_EQ(logs.value(0).left(6), QStringLiteral("修改 申领单"));
}

// Another desk holds the requisition row: the editor stays alive while its
// save waits, tells the server busy, changes nothing and tells no one; the
// next save, the row free again, stores the change.
TEST_F(RequisitionWindowsTest, SaveMeetingALockedRequisitionIsToldBusyAndTheNextOneStores)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000007"), 0, QStringLiteral("2026-03-01 08:00:00"));
    AddDetail(QStringLiteral("d1"), QStringLiteral("q1"), QStringLiteral("i1"), 5);
    auto dialog = Edit("q1");
    ASSERT_TRUE(setUp);
    dialog->LineGrid()->SetItemText(1, CDlgRequisition::kQuantity, QStringLiteral("3"));
    dialog->OnLineEdited(1, CDlgRequisition::kQuantity);
    ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    // The fixture's connection now holds the row lock until its ROLLBACK, so the save of the
    // editor, which needs that row, has to wait.
    ASSERT_TRUE(db.Exec(QStringLiteral("select id from requisition where id='q1' for update")));
    {
        CLockWaitEnder ender(db);
        EXPECT_FALSE(dialog->OnSave());
        // At least one wait was ended, which proves that the save really met the lock and did not
        // fail for another reason.
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the save";
    }
    // Frees the row for the second save. It has to come before the checks below only in so far as
    // they describe the state after the lock is gone.
    ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kDatabaseBusy)});
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from requisition_detail where id='d1'")), QStringLiteral("5"));
    EXPECT_TRUE(SentCodes().isEmpty());
    EXPECT_TRUE(logs.isEmpty());
    // The editor must not count as accepted, since it still holds the quantity 3 for the next try.
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    // Nothing is entered again: the edit made before the refused save must still be marked as
    // pending.
    ASSERT_TRUE(dialog->OnSave());
    EXPECT_EQ(db.Value(QStringLiteral("select quantity from requisition_detail where id='d1'")), QStringLiteral("3"));
    EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_REQUISITION_CHANGED});
}

TEST_F(RequisitionWindowsTest, AMissingRequisitionEndsTheEditorAndABadDateBecomesNow)
{
    auto missing = Edit("nothing");
    // Setup reports the failure through its result, and the message is shown by then.
    EXPECT_FALSE(setUp);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("意外: 无法找到该申领单对象!")});

    // The stored date is a word that cannot be read as a date.
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), 0, QStringLiteral("昨天"));
    auto dialog = Edit("q1");
    ASSERT_TRUE(setUp);
    // The day alone is compared, as the time of day moves on between opening the dialog and this
    // check.
    EXPECT_EQ(dialog->Date()->date(), QDate::currentDate());
}

TEST_F(RequisitionWindowsTest, ReviewButtonsFollowTheStateAndTheRights)
{
    AddRequisition(QStringLiteral("new"), QStringLiteral("000001"), 0, QStringLiteral("2026-03-01 08:00:00"));
    AddRequisition(QStringLiteral("ok"), QStringLiteral("000002"), 1, QStringLiteral("2026-03-01 08:00:00"));
    // Right 472 is needed to review. Right 431 adds approval with issue, but alone it opens
    // neither, and an approved requisition offers no button whatever the rights.
    const struct {
        const char *id;
        QSet<int> rights;
        bool review, issue;
    } cases[] = {
        {"new", {472, 431}, true, true},
        {"new", {472}, true, false},
        {"new", {431}, false, false},
        {"ok", {472, 431}, false, false},
    };
    for (const auto &c : cases) {
        // Set before the view is built, so the buttons are judged by the rights of this case.
        fakes.heldRights = c.rights;
        CDlgRequisitionView view(Context(), QString::fromUtf8(c.id));
        ASSERT_TRUE(view.Setup());
        // isHidden tells whether the button itself was hidden. isVisible would be false for all of
        // them, because the dialog is not shown.
        EXPECT_EQ(!view.ApproveButton()->isHidden(), c.review) << c.id;
        EXPECT_EQ(!view.RejectButton()->isHidden(), c.review) << c.id;
        EXPECT_EQ(!view.ApproveAndIssueButton()->isHidden(), c.issue) << c.id;
    }
}

TEST_F(RequisitionWindowsTest, ApprovalStoresTheReviewerAndApprovalWithIssueOpensTheStockOut)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), 0, QStringLiteral("2026-03-01 08:00:00"));
    // A claimant other than the default, so that the receiver of the stock-out below can be told
    // from that of q1.
    AddRequisition(QStringLiteral("q2"), QStringLiteral("000002"), 0, QStringLiteral("2026-03-01 08:00:00"), QStringLiteral("n2"));
    AddDetail(QStringLiteral("d1"), QStringLiteral("q1"), QStringLiteral("i1"), 2);
    AddDetail(QStringLiteral("d2"), QStringLiteral("q1"), QStringLiteral("i1"), 1.5);
    AddDetail(QStringLiteral("d3"), QStringLiteral("q2"), QStringLiteral("i2"), 4);
    fakes.heldRights = {472, 431};
    {
        CDlgRequisitionView view(Context(), QStringLiteral("q1"));
        ASSERT_TRUE(view.Setup());
        EXPECT_EQ(view.Field(1101)->text(), QStringLiteral("李护士"));
        // The total of the two lines, 2 + 1.5.
        EXPECT_EQ(view.Field(2010)->text(), QStringLiteral("3.50"));
        EXPECT_EQ(view.StateName()->text(), QStringLiteral("新申领"));
        EXPECT_EQ(view.LineGrid()->RowTexts(2), (QStringList{"2", "纱布", "10cm", "包", "1.50"}));
        EXPECT_TRUE(view.OnApprove());
        EXPECT_EQ(view.result(), QDialog::Accepted);
    }
    EXPECT_EQ(db.Rows(QStringLiteral("select state,checker from requisition where id='q1'")), (QList<QStringList>{{"1", "u1"}}));
    // 19 characters is the length of a full time stamp such as 2026-03-01 08:00:00.
    EXPECT_EQ(db.Value(QStringLiteral("select lastdate from requisition where id='q1'")).size(), 19);
    EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_REQUISITION_CHANGED});
    EXPECT_EQ(logs, QStringList{QStringLiteral("修改 申领单 审核通过，编号：000001，申领人：李护士，申领日期：2026-03-01 08:00:00")});
    // Approval asks first, and this question is the one box shown; the fixture's answer lets it go
    // on.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("确实审核通过编号：000001的申领单吗 ?")});

    CDlgRequisitionView issue(Context(), QStringLiteral("q2"));
    ASSERT_TRUE(issue.Setup());
    issue.OnApproveAndIssue();
    // The stock-out takes the claimant and the requested line.
    EXPECT_EQ(runs, QStringList{QStringLiteral("CDlg_Store_Operate 赵护士 1")});
    // The runner returned Rejected for the stock-out, yet the approval stands: it is stored on its
    // own and is not undone when the issue is cancelled.
    EXPECT_EQ(db.Value(QStringLiteral("select state from requisition where id='q2'")), QStringLiteral("1"));
}

TEST_F(RequisitionWindowsTest, AReviewMadeElsewhereIsNeitherOverwrittenNorIssued)
{
    AddRequisition(QStringLiteral("q1"), QStringLiteral("000001"), 0, QStringLiteral("2026-03-01 08:00:00"));
    fakes.heldRights = {472, 431};
    CDlgRequisitionView view(Context(), QStringLiteral("q1"));
    ASSERT_TRUE(view.Setup());
    // Changed after Setup, so the view still shows a new requisition and has its buttons. The
    // refusal must come from the state read while storing.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set state=2 where id='q1'")));
    view.OnApproveAndIssue();
    // Approval with issue stops at the failed approval, so no stock-out opens for a requisition
    // that was rejected elsewhere.
    EXPECT_TRUE(runs.isEmpty());
    // Entry 0 is the question before the approval, entry 1 the refusal after it.
    EXPECT_EQ(boxes.value(1), QStringLiteral("该单据已审批，不能修改！"));
    EXPECT_EQ(db.Value(QStringLiteral("select state from requisition where id='q1'")), QStringLiteral("2"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    // The view closes as accepted although it stored nothing, unlike after a declined question,
    // where it stays open.
    EXPECT_EQ(view.result(), QDialog::Accepted);

    // A declined question leaves the dialog open and the row as it was.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set state=0 where id='q1'")));
    CDlgRequisitionView declined(Context(), QStringLiteral("q1"));
    ASSERT_TRUE(declined.Setup());
    // From here on the questions are answered with no.
    AnswerBoxes(false);
    EXPECT_FALSE(declined.OnReject());
    EXPECT_EQ(db.Value(QStringLiteral("select state from requisition where id='q1'")), QStringLiteral("0"));
}

TEST_F(RequisitionWindowsTest, TheListShowsThePeriodInStateColoursAndFiltersByState)
{
    AddRequisition(QStringLiteral("a"), QStringLiteral("000001"), 0, Today(" 08:00:00"));
    AddRequisition(QStringLiteral("b"), QStringLiteral("000002"), 1, Today(" 23:59:59"));
    AddRequisition(QStringLiteral("c"), QStringLiteral("000003"), 3, Today(" 10:00:00"));
    // Far outside the period shown at first, so it serves to test the pickers further down.
    AddRequisition(QStringLiteral("old"), QStringLiteral("000004"), 0, QStringLiteral("2000-01-01 08:00:00"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set checker='u1',lastdate='x',note='备' where id='b'")));
    CFormRequisition form(Context());
    CGridCtrl *list = form.List();
    // The latest comes first: 23:59:59, 10:00:00, 08:00:00. The row at the last second of the day
    // belongs to the period.
    EXPECT_EQ(Items(list), (QStringList{"000002", "000003", "000001"}));
    EXPECT_EQ(list->RowTexts(1), (QStringList{"000002", Today(" 23:59:59"), "李护士", "库管员", "x", "审核通过", "备"}));
    // The colour goes with the state of the row: row 1 is approved, row 3 is new.
    EXPECT_EQ(list->GetItemBkColour(1, 6), QColor(250, 180, 250));
    EXPECT_EQ(list->GetItemBkColour(3, 0), QColor(243, 240, 165));

    // Entry 0 means all states, so the index is one above the state: 4 selects state 3.
    form.StateBox()->setCurrentIndex(4);   // 已领用
    form.OnQuery();
    EXPECT_EQ(Items(list), QStringList{QStringLiteral("000003")});

    // Today only, whatever the pickers say.
    form.StateBox()->setCurrentIndex(0);
    form.From()->setDate(QDate(2000, 1, 1));
    // Holding right 1880 narrows the list: the start date of 2000 is ignored and the heading plus
    // today's three rows make 4.
    fakes.heldRights = {1880};
    form.OnQuery();
    EXPECT_EQ(list->GetRowCount(), 4);
    // Without that right the pickers count again, and the row from 2000 brings the count to 5.
    fakes.heldRights.clear();
    form.OnQuery();
    EXPECT_EQ(list->GetRowCount(), 5);

    // None of the rows has the claimant n2, so just the heading remains. The scope is applied on
    // top of the period and the state.
    scope = QStringLiteral("claimant='n2'");
    form.OnQuery();
    EXPECT_EQ(list->GetRowCount(), 1);
}

TEST_F(RequisitionWindowsTest, AtTheHeadOfficeABranchColumnKeepsTheNote)
{
    AddRequisition(QStringLiteral("own"), QStringLiteral("000001"), 0, Today(" 08:00:00"));
    AddRequisition(QStringLiteral("far"), QStringLiteral("000001"), 0, Today(" 09:00:00"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set section='b2',note='远' where id='far'")));
    // The reply goes through the pointer in the second argument. Both handlers must be in place
    // before the form is built, since the number of columns follows from the answer.
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
    bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = QString::fromUtf8(reinterpret_cast<const char *>(a)) == QLatin1String("b2")
                                              ? QStringLiteral("西区诊所") : QString();
    });
    CFormRequisition form(Context());
    // One more than the seven columns the list has otherwise.
    ASSERT_EQ(form.List()->GetColumnCount(), 8);
    EXPECT_EQ(form.List()->RowTexts(0).value(7), QStringLiteral("所属诊所"));
    // The note keeps index 6 and the branch is appended as index 7, so column indexes used
    // elsewhere stay valid. Row 1 is "far", the later of the two.
    EXPECT_EQ(form.List()->RowTexts(1).mid(6), (QStringList{"远", "西区诊所"}));
    // The name handler gives an empty text for a section other than b2, so the own row shows no
    // branch.
    EXPECT_EQ(form.List()->RowTexts(2).mid(6), (QStringList{"", ""}));
}

TEST_F(RequisitionWindowsTest, ListCommandsRefuseByStateAndOpenTheirDialogs)
{
    // One requisition for each state from 0 to 3, without lines.
    AddRequisition(QStringLiteral("n"), QStringLiteral("000001"), 0, Today(" 08:00:00"));
    AddRequisition(QStringLiteral("a"), QStringLiteral("000002"), 1, Today(" 09:00:00"));
    AddRequisition(QStringLiteral("r"), QStringLiteral("000003"), 2, Today(" 10:00:00"));
    AddRequisition(QStringLiteral("i"), QStringLiteral("000004"), 3, Today(" 11:00:00"));
    CFormRequisition form(Context());
    CGridCtrl *list = form.List();
    ASSERT_EQ(Items(list), (QStringList{"000004", "000003", "000002", "000001"}));
    // Finds the row by its number and not by position, so the cases do not depend on the order of
    // the list.
    auto focus = [list](const char *number) {
        for (int row = 1; row < list->GetRowCount(); ++row)
            if (list->GetItemText(row, 0) == QString::fromUtf8(number))
                list->SetFocusCell(row, 0);
    };
    const struct {
        const char *number;
        const char *issueText;   // null: the stock-out opens
    } issues[] = {{"000001", "审核未通过，不能出库！"}, {"000003", "审核未通过，不能出库！"}, {"000004", "该申领单已出库！"}, {"000002", nullptr}};
    fakes.heldRights = {431};
    // New and rejected ones share one refusal, an issued one has its own, and the approved one
    // alone opens the stock-out.
    for (const auto &c : issues) {
        boxes.clear();
        runs.clear();
        focus(c.number);
        form.OnIssue();
        EXPECT_EQ(boxes, c.issueText ? QStringList{QString::fromUtf8(c.issueText)} : QStringList{}) << c.number;
        // The 0 is the number of lines handed over, as these requisitions have none.
        EXPECT_EQ(runs, c.issueText ? QStringList{} : QStringList{QStringLiteral("CDlg_Store_Operate 李护士 0")}) << c.number;
    }
    fakes.heldRights.clear();
    boxes.clear();
    // The focus is still on the approved 000002, which could be issued a moment ago, so this
    // refusal comes from the missing right.
    form.OnIssue();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")});

    runs.clear();
    boxes.clear();
    // Still on 000002: a reviewed requisition is refused with a message and no editor opens.
    form.OnChange();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该单据已审批，不能修改！")});
    focus("000001");
    form.OnChange();
    form.OnNew();
    form.OnOpen(1);
    // In the order of the calls: change and new open the editor, opening a row leads to the review
    // view.
    EXPECT_EQ(runs, (QStringList{"CDlgRequisition", "CDlgRequisition", "CDlgRequisitionView"}));
}

TEST_F(RequisitionWindowsTest, DeletionRereadsTheStateAndAnnouncesTheNumber)
{
    AddRequisition(QStringLiteral("n"), QStringLiteral("000001"), 0, Today());
    AddRequisition(QStringLiteral("m"), QStringLiteral("000002"), 0, Today(" 10:00:00"));
    AddDetail(QStringLiteral("d1"), QStringLiteral("n"), QStringLiteral("i1"), 1);
    CFormRequisition form(Context());
    CGridCtrl *list = form.List();
    ASSERT_EQ(Items(list), (QStringList{"000002", "000001"}));
    // Approved elsewhere since the list was filled.
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set state=1 where id='m'")));
    // The list still shows this row as new, so the question is asked; the refusal comes after it,
    // from the stored state.
    list->SetFocusCell(1, 0);
    form.OnDelete();
    EXPECT_EQ(boxes, (QStringList{"确实要删除编号： 000002的申领单吗 ?", "该申领单已被审批，不能删除！"}));
    list->SetFocusCell(2, 0);
    form.OnDelete();
    // The deleted row leaves the list at once, while the refused one stays.
    EXPECT_EQ(Items(list), QStringList{QStringLiteral("000002")});
    EXPECT_EQ(db.Value(QStringLiteral("select count(*) from requisition_detail")), QStringLiteral("0"));
    // One announcement and one log line for two attempts, so the refused deletion produced
    // neither.
    EXPECT_EQ(SentCodes(), QList<uint16_t>{NET_STOCK_REQUISITION_DELETED});
    EXPECT_EQ(logs, QStringList{QStringLiteral("删除 申领单 删除申领单单号：000001")});
}

TEST_F(RequisitionWindowsTest, TheListFollowsWorkstationRecords)
{
    AddRequisition(QStringLiteral("a"), QStringLiteral("000001"), 0, Today());
    AddRequisition(QStringLiteral("b"), QStringLiteral("000002"), 1, Today(" 10:00:00"));
    CFormRequisition form(Context());
    form.StateBox()->setCurrentIndex(2);   // 申领通过
    form.OnQuery();
    CGridCtrl *list = form.List();
    ASSERT_EQ(Items(list), QStringList{QStringLiteral("000002")});
    // The length comes from strlen and leaves out the terminating zero. The echo flag marks a
    // record that this workstation caused itself.
    auto receive = [&form](uint16_t code, const char *id, bool echo) {
        const NET_RECORD record{code, id, static_cast<uint32_t>(strlen(id))};
        form.OnNetRecord(record, echo);
    };
    // A change anywhere shows the row, whatever the state box says.
    AddRequisition(QStringLiteral("c"), QStringLiteral("000003"), 0, Today(" 11:00:00"));
    AddRequisition(QStringLiteral("old"), QStringLiteral("000004"), 0, QStringLiteral("2000-01-01 08:00:00"));
    receive(NET_STOCK_REQUISITION_ADDED, "c", false);
    // Its date lies outside the period, so the list must not take it in even though the record
    // names it.
    receive(NET_STOCK_REQUISITION_ADDED, "old", false);
    // An echo is no reason to skip a change: the row of "a", hidden by the state filter until now,
    // is added.
    receive(NET_STOCK_REQUISITION_CHANGED, "a", true);
    // Rows that arrive by record are appended as they come: 000003 is the latest by time but
    // stands below 000002.
    EXPECT_EQ(Items(list), (QStringList{"000002", "000003", "000001"}));
    ASSERT_TRUE(db.Exec(QStringLiteral("update requisition set state=3 where id='b'")));
    // The record carries just the id, so the new state has to be read from the table. The row is
    // updated in place and not added a second time.
    receive(NET_STOCK_REQUISITION_ISSUED, "b", true);
    EXPECT_EQ(list->GetItemText(1, CFormRequisition::kState), QStringLiteral("已领用"));
    EXPECT_EQ(list->GetItemBkColour(1, 0), QColor(255, 255, 255));
    receive(NET_STOCK_REQUISITION_DELETED, "c", true);   // this workstation's own deletion was already removed
    // The heading and three rows: for an echoed deletion the list relies on the deleting command
    // having removed the row itself.
    EXPECT_EQ(list->GetRowCount(), 4);
    // The same record from another workstation does remove the row.
    receive(NET_STOCK_REQUISITION_DELETED, "c", false);
    EXPECT_EQ(Items(list), (QStringList{"000002", "000001"}));
}

TEST_F(RequisitionWindowsTest, TheMenuCommandOpensTheListWithItsRight)
{
    QStringList opened;
    // Takes the place of the host that opens views: the first argument is the meta object of the
    // view class, the second its title in UTF-8.
    bus.AddHandler(PM_VIEW_OPEN, [&opened](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(reinterpret_cast<const QMetaObject *>(a)->className()) + QLatin1Char(' ')
                      + QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    const struct {
        int command, right;
        const char *view;
    } cases[] = {{13, 471, "CFormRequisition 申领管理"}, {15, 476, "CFormPurchase 采购管理"}};
    for (const auto &c : cases) {
        opened.clear();
        fakes.heldRights.clear();
        // Sent over the bus like a menu click, so the path from the command number to the right
        // and the view is tested as a whole. Without the right nothing may open.
        bus.Send(PM_HOST_COMMAND, c.command, reinterpret_cast<intptr_t>(store));
        EXPECT_TRUE(opened.isEmpty()) << c.view;
        fakes.heldRights = {c.right};
        bus.Send(PM_HOST_COMMAND, c.command, reinterpret_cast<intptr_t>(store));
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.view)});
    }
}

} // namespace
