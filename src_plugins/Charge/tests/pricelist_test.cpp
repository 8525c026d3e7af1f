// The price list against the fixture server: the standard editor, the
// price-list window's standards (listing, delete, reorder, batch update),
// its category upkeep and the import from a generated workbook.
#include "cdlg_charge_edit.h"
#include "cdlgbatchedit.h"
#include "cdlgcategory.h"
#include "cdlgstandard.h"
#include "cdlgstdright_s.h"
#include "chargefixture.h"
#include "pricelistdata.h"
#include "standardimport.h"

#include "gridctrl.h"
#include "lockwaitender.h"
#include "messagebox.h"
#include "olbrecht.h"
#include "qzndatabase.h"
#include "recordsetlease.h"
#include "nettleby.h"
#include "standardrecord.h"
#include "systemtexts.h"
#include "testcapture.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <xlsxwriter.h>

namespace {

// The tests drive the dialogs directly and then compare three places that must agree: the grid,
// the standard table and the module's cached records. Message boxes are answered by the fixture
// and their texts kept in boxes, which grows until a test clears it.
class PriceListTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        // 根管 lies below 治疗; 财务 is a finance category.
        ASSERT_TRUE(db.Exec("INSERT INTO category(id,name,code,type,parent) VALUES('K1','治疗',1,0,''),"
                            "('K11','根管',2,0,'K1'),('K2','预防',3,0,''),('F1','财务',4,-1,'')"));
        // Five standards, of which the local list shows three: s4 is stopped and s5 belongs to
        // branch B2. Neither counts for the next code, so a new standard gets 4 after the 3 of s3.
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section,price,finance) VALUES"
                            "('s1','补牙','K1',1,0,'',50,''),('s2','根管治疗','K11',2,0,'',300,'财务'),"
                            "('s3','洁牙','K2',3,0,'',100,''),('s4','停用项','K11',4,1,'',10,''),"
                            "('s5','分院项','K2',5,0,'B2',80,'')"));
        // Ids come as n1, n2 and so on. A test can name the first one exactly and find all new
        // rows with "like 'n%'".
        bus.AddHandler(PM_DB_NEW_ID, [this](intptr_t, intptr_t b) {
            *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("n%1").arg(++newIds);
        });
        // Questions are answered yes.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            // Yes where the box offers it, Ok otherwise, so a plain message does not hold up the
            // test.
            return (request.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer refers to this fixture, so it must be gone before the fixture is.
        SetMessageBoxAnswerer({});
        ChargeTablesTest::TearDown();
    }

    QString Value(const char *sql) { return db.Value(QString::fromUtf8(sql)); }
    // One text per row with its fields joined by ":", so an empty field shows as "::".
    QStringList Column(const char *sql)
    {
        QStringList values;
        for (const QStringList &row : db.Rows(QString::fromUtf8(sql)))
            values << row.join(QLatin1Char(':'));
        return values;
    }
    // Reads the list as the rest of the module sees it, in its order, which is how a move or a
    // stop is checked beyond the grid.
    QStringList CachedNames()
    {
        QStringList names;
        for (CStandardRecord *record : Module().Standards().GetStandards())
            names << record->GetName();
        return names;
    }

    // Runs the set-up the dialog does on opening but no event loop of its own, so the test goes on
    // at once with a filled dialog.
    std::unique_ptr<CDlgStandard> OpenPriceList()
    {
        auto dialog = std::make_unique<CDlgStandard>(Module());
        dialog->OnInitDialog();
        return dialog;
    }
    // The tree item of that name (the root "所有类别" included).
    static QTreeWidgetItem *Item(CDlgStandard &dialog, const char *name)
    {
        const auto found = dialog.Tree()->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // A name not in the tree gives a null item and so leaves nothing selected.
    static void Select(CDlgStandard &dialog, const char *name) { dialog.Tree()->setCurrentItem(Item(dialog, name)); }
    // The names shown, a stopped one marked with "-".
    static QStringList Rows(CDlgStandard &dialog)
    {
        QStringList names;
        CGridCtrl *grid = dialog.Grid();
        // Row 0 is the heading. The stopped mark lies in the item data of the name cell, not in
        // its text.
        for (int row = 1; row < grid->GetRowCount(); ++row)
            names << grid->GetItemText(row, 1) + (grid->GetItemData(row, 1) == CDlgStandard::kStoppedRow ? "-" : "");
        return names;
    }
    // Sets the focus as well as the range, since some commands go by the focused row and others by
    // the selection. The range spans all columns, as a selection of whole rows does.
    static void SelectRows(CDlgStandard &dialog, int first, int last)
    {
        dialog.Grid()->SetFocusCell(first, 0);
        dialog.Grid()->SetSelectedRange(first, 0, last, dialog.Grid()->GetColumnCount() - 1);
    }

    int newIds = 0;
    QStringList boxes;
};

} // namespace

TEST_F(PriceListTest, MenuCommandOpensThePriceListWithItsRight)
{
    // From here on the rights are answered from held, which is still empty, so the first command
    // ends in the refusal.
    fakes.Install(bus, CTestFakes::Rights);
    Module().OnHostCommand(3, nullptr);   // would wait in the dialog were it opened
    EXPECT_EQ(boxes.value(0), QStringLiteral("对不起，您无此权限!"));
    held = {250};
    QString opened;
    // The command below returns only when its dialog closes. The call is therefore queued first
    // and runs inside the dialog's own event loop, where it notes the title and closes it.
    QTimer::singleShot(0, [&opened] {
        if (auto *dialog = qobject_cast<CDlgStandard *>(QApplication::activeModalWidget())) {
            opened = dialog->windowTitle();
            dialog->reject();
        }
    });
    Module().OnHostCommand(3, nullptr);
    // Were no price list opened, the text would still be empty and the comparison would fail.
    EXPECT_EQ(opened, QStringLiteral("收费标准设置"));
}

TEST_F(PriceListTest, NewStandardStoredOnceWithNextCode)
{
    // The third argument is the category a new standard starts in, here 根管.
    CDlg_Charge_Edit editor(Module(), nullptr, QStringLiteral("K11"));
    editor.OnInitDialog();
    auto *name = static_cast<QLineEdit *>(editor.Control(1063));
    name->setText(QStringLiteral("洗牙"));
    // Typing a name fills this field by itself with what C2E makes of it.
    EXPECT_EQ(static_cast<QLineEdit *>(editor.Control(1107))->text(), COlbrecht::C2E(QStringLiteral("洗牙")));
    static_cast<QLineEdit *>(editor.Control(1108))->setText(QStringLiteral("12.5"));
    static_cast<QCheckBox *>(editor.Control(2076))->setChecked(true);
    static_cast<QCheckBox *>(editor.Control(2141))->setChecked(true);
    editor.OnOK();
    ASSERT_EQ(editor.result(), QDialog::Accepted) << boxes.join(QLatin1Char('|')).toStdString();
    // In the order of the columns: id n1, no branch, not stopped, code 4, canedit 1, discount 6,
    // category K11. The discount field is a set of bits, here 2 and 4 together.
    EXPECT_EQ(Column("select id,section,bStop,code,canedit,discount,category,price from standard where name='洗牙'"),
              QStringList{"n1::0:4:1:6:K11:12.5"});
    EXPECT_TRUE(CachedNames().contains(QStringLiteral("洗牙")));
    // Edited at once, the new row is written, not taken for one changed elsewhere.
    CDlg_Charge_Edit again(Module(), editor.Result(), QString());
    again.OnInitDialog();
    static_cast<QLineEdit *>(again.Control(1108))->setText(QStringLiteral("15"));
    again.OnOK();
    EXPECT_EQ(again.result(), QDialog::Accepted) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value("select price from standard where name='洗牙'"), QStringLiteral("15"));

    // The root chosen as category is refused.
    CDlg_Charge_Edit second(Module(), nullptr, QString());
    second.OnInitDialog();
    second.Categories()->SelectString(QStringLiteral("选择类别..."));
    boxes.clear();
    second.OnOK();
    EXPECT_EQ(boxes, QStringList{"请选择收费分类！"});
    // The five seeded standards and 洗牙; the refused one adds none.
    EXPECT_EQ(Value("select count(*) from standard"), QStringLiteral("6"));
}

TEST_F(PriceListTest, EditRewritesTheRowAndKeepsHiddenPrices)
{
    // price3 has no field on this editor, so its 7 shows whether saving writes back values the
    // user could not see.
    ASSERT_TRUE(db.Exec("UPDATE standard SET price3=7 WHERE id='s3'"));
    CStandardRecord *record = Module().Standards().FindStandard(QStringLiteral("s3"));
    ASSERT_NE(record, nullptr);
    CDlg_Charge_Edit editor(Module(), record, QString());
    editor.OnInitDialog();
    EXPECT_EQ(static_cast<QLineEdit *>(editor.Control(1108))->text(), QStringLiteral("100.00"));
    static_cast<QLineEdit *>(editor.Control(1108))->setText(QStringLiteral("120"));
    // The entry is found by its text, as its place in the list depends on the finance categories.
    static_cast<QComboBox *>(editor.Control(2091))->setCurrentIndex(
        static_cast<QComboBox *>(editor.Control(2091))->findText(QStringLiteral("财务")));
    editor.OnOK();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(Column("select section,price,price3,finance,category from standard where id='s3'"),
              QStringList{":120:7:财务:K2"});
    // The record taken from the cache before the edit carries the new price, so lists that hold it
    // need no reload.
    EXPECT_EQ(record->GetPrice(), 120.0);
}

// A price the charge dialog would refuse on its line is refused here:
// negative, a unit or a separator; nothing is stored.
TEST_F(PriceListTest, StandardPriceIsAnAmountAndNeverNegative)
{
    // Two fields are tried because each price has its own: 1108 is price, 1109 is price2. The sign
    // and the form are refused with different texts.
    const struct {
        int field;
        const char *typed;
        const char *told;
    } cases[] = {{1108, "-5", "收费标准价格不能为负数！"},
                 {1109, "-0.01", "收费标准价格不能为负数！"},
                 {1108, "1,200", "请输入正确的金额！"},
                 {1108, "300元", "请输入正确的金额！"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The lookup is repeated in each round, which also shows that a refused price did not stay
        // behind in the record for the next editor.
        CStandardRecord *record = Module().Standards().FindStandard(QStringLiteral("s1"));
        CDlg_Charge_Edit editor(Module(), record, QString());
        editor.OnInitDialog();
        static_cast<QLineEdit *>(editor.Control(c.field))->setText(QString::fromUtf8(c.typed));
        boxes.clear();
        editor.OnOK();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.told)});
        EXPECT_NE(editor.result(), QDialog::Accepted);
        // Both prices are read together, 50 and 0, so a value that slipped into the other field
        // would show too.
        EXPECT_EQ(Value("select concat_ws('|',price,price2) from standard where id='s1'"), QStringLiteral("50|0"));
    }
}

TEST_F(PriceListTest, ReadOnlyDetailsSaveNothing)
{
    CStandardRecord *record = Module().Standards().FindStandard(QStringLiteral("s1"));
    CDlg_Charge_Edit details(Module(), record, QString());
    // Has to be set before OnInitDialog, which hides the OK button and locks the fields by it.
    details.m_bReadOnly = true;
    details.OnInitDialog();
    EXPECT_TRUE(details.Control(1)->isHidden());
    EXPECT_TRUE(static_cast<QLineEdit *>(details.Control(1108))->isReadOnly());
    // A read-only line edit stops the keyboard but not setText, so the new price does reach the
    // field and OnOK itself must refuse to store it.
    static_cast<QLineEdit *>(details.Control(1108))->setText(QStringLiteral("1"));
    details.OnOK();
    EXPECT_EQ(Value("select price from standard where id='s1'"), QStringLiteral("50"));
}

TEST_F(PriceListTest, GridListsCategoryAndStoppedWhereFiled)
{
    struct Case {
        const char *category;
        bool stopped;
        const char *filter;
        QStringList rows;
    };
    // Without the stopped ones a category lists what lies below it as well: 治疗 brings 根管治疗 from
    // 根管. The filter matches any part of a name. 分院项 appears in no case, since it is a branch's.
    const Case cases[] = {
        {"所有类别", false, "", {"补牙", "根管治疗", "洁牙"}},
        {"治疗", false, "", {"补牙", "根管治疗"}},
        {"治疗", true, "", {"补牙", "根管治疗"}},   // the stopped one lies below, not in 治疗 itself
        {"根管", true, "", {"根管治疗", "停用项-"}},
        {"根管", true, "停用", {"停用项-"}},
        {"所有类别", false, "牙", {"补牙", "洁牙"}},
    };
    // One dialog serves all cases, so each also shows that the filter and tick of the case before
    // no longer count.
    auto dialog = OpenPriceList();
    for (const Case &c : cases) {
        static_cast<QCheckBox *>(dialog->Control(2186))->setChecked(c.stopped);
        static_cast<QLineEdit *>(dialog->Control(1003))->setText(QString::fromUtf8(c.filter));
        Select(*dialog, c.category);
        // The tick and the filter text are set from code, so the list is asked for explicitly once
        // all three inputs stand.
        dialog->LoadStandards();
        EXPECT_EQ(Rows(*dialog), c.rows) << c.category << c.stopped << c.filter;
    }
}

TEST_F(PriceListTest, MemberPriceColumnsFollowTheLevelsSwitchedOn)
{
    struct Case {
        const char *levels;
        int columns;
        const char *fourth;
    };
    // The levels are bits: 7 is 1 + 2 + 4 and adds three columns to the 14, while 4 adds one. The
    // names belong to the bits and not to the place, so a lone 4 shows ChargeMName4 where 7 begins
    // with ChargeMName2.
    const Case cases[] = {{"0", 14, "单位"}, {"7", 17, "会员一"}, {"4", 15, "会员三"}};
    params[QStringLiteral("ChargeMName2")] = QStringLiteral("会员一");
    params[QStringLiteral("ChargeMName4")] = QStringLiteral("会员三");
    for (const Case &c : cases) {
        params[QStringLiteral("ChargeMutil")] = QString::fromUtf8(c.levels);
        // A new dialog for each case, as the parameter has to be in place before the columns are
        // made.
        auto dialog = OpenPriceList();
        EXPECT_EQ(dialog->Grid()->GetColumnCount(), c.columns) << c.levels;
        EXPECT_EQ(dialog->Grid()->GetItemText(0, 3), QString::fromUtf8(c.fourth)) << c.levels;
    }
}

TEST_F(PriceListTest, DeleteRemovesRowsTableRowsAndCachedRecords)
{
    auto dialog = OpenPriceList();
    Select(*dialog, "所有类别");
    // Rows 1 and 2 are 补牙 and 根管治疗, s1 and s2 in the table.
    SelectRows(*dialog, 1, 2);
    dialog->OnDeleteStandards();
    EXPECT_EQ(boxes.last(), QStringLiteral("删除成功！"));
    EXPECT_EQ(Rows(*dialog), QStringList{"洁牙"});
    // The stopped s4 and the branch's s5 are not on the list and must not go with the rows deleted
    // from it.
    EXPECT_EQ(Column("select id from standard order by id"), (QStringList{"s3", "s4", "s5"}));
    EXPECT_EQ(CachedNames(), QStringList{"洁牙"});
}

// Another desk holds the standards' rows: the list stays alive while the
// change waits, the user is told the database is busy, nothing is deleted or
// moved, and the same action stores once the lock is gone.
TEST_F(PriceListTest, LockedStandardsAreToldBusyThenChanged)
{
    // rows is what the grid and the cache show after the action has gone through, stored the
    // "id:code" pairs then left in the table.
    struct Case {
        const char *action;
        std::function<void(CDlgStandard &)> run;
        QStringList rows;
        QStringList stored;
    };
    const Case cases[] = {
        {"delete", [](CDlgStandard &dialog) { SelectRows(dialog, 1, 2); dialog.OnDeleteStandards(); },
         {"洁牙"}, {"s3:3", "s4:4", "s5:5"}},
        {"move", [](CDlgStandard &dialog) { dialog.Grid()->SetFocusCell(2, 0); dialog.OnMove(true); },
         {"根管治疗", "补牙", "洁牙"}, {"s1:2", "s2:1", "s3:3", "s4:4", "s5:5"}},
    };
    for (const Case &c : cases) {
        // The case before has deleted or moved rows, so the five are put back as SetUp made them.
        ASSERT_TRUE(db.Exec("DELETE FROM standard"));
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section,price,finance) VALUES"
                            "('s1','补牙','K1',1,0,'',50,''),('s2','根管治疗','K11',2,0,'',300,'财务'),"
                            "('s3','洁牙','K2',3,0,'',100,''),('s4','停用项','K11',4,1,'',10,''),"
                            "('s5','分院项','K2',5,0,'B2',80,'')"));
        // The cache holds plain pointers: they are deleted first and the list emptied after, or
        // the records would leak or be used once freed. The next read then takes the rebuilt
        // table.
        qDeleteAll(Module().Standards().Cached());
        Module().Standards().Cached().clear();
        auto dialog = OpenPriceList();
        Select(*dialog, "所有类别");
        boxes.clear();
        // The fixture's own connection keeps the two rows locked, so the dialog's statements,
        // which touch s1 and s2 in both cases, have to wait.
        ASSERT_TRUE(db.Exec("START TRANSACTION"));
        ASSERT_TRUE(db.Exec("SELECT id FROM standard WHERE id IN ('s1','s2') FOR UPDATE"));
        {
            // Declared in a block of its own so that it has finished before the rollback. Ended()
            // counts the waits it broke off and Ticks() shows that events were still handled
            // meanwhile.
            CLockWaitEnder ender(db);
            c.run(*dialog);
            EXPECT_GE(ender.Ended(), 1) << c.action;
            EXPECT_GE(ender.Ticks(), 8) << c.action << ": the interface thread ran during the wait";
        }
        ASSERT_TRUE(db.Exec("ROLLBACK"));
        // value() gives an empty text when no box came up, so the check fails with a message
        // instead of reading past an empty list.
        EXPECT_EQ(boxes.value(boxes.size() - 1), QString::fromUtf8(SystemText::kDatabaseBusy)) << c.action;
        // Grid, cache and table are all compared: a record dropped or renumbered before the
        // statement succeeded would show in the first two.
        EXPECT_EQ(Rows(*dialog), (QStringList{"补牙", "根管治疗", "洁牙"})) << c.action;
        EXPECT_EQ(CachedNames(), (QStringList{"补牙", "根管治疗", "洁牙"})) << c.action;
        EXPECT_EQ(Column("select id,code from standard order by id"),
                  (QStringList{"s1:1", "s2:2", "s3:3", "s4:4", "s5:5"})) << c.action;

        // Repeated on the same dialog, which must have kept nothing of the failed attempt.
        c.run(*dialog);
        EXPECT_EQ(Rows(*dialog), c.rows) << c.action;
        EXPECT_EQ(CachedNames(), c.rows) << c.action;
        EXPECT_EQ(Column("select id,code from standard order by id"), c.stored) << c.action;
    }
}

TEST_F(PriceListTest, MovingSwapsCodesButNeverAStoppedRow)
{
    auto dialog = OpenPriceList();
    Select(*dialog, "所有类别");
    // Row 2 is 根管治疗; true moves it up.
    dialog->Grid()->SetFocusCell(2, 0);
    dialog->OnMove(true);
    EXPECT_EQ(Rows(*dialog), (QStringList{"根管治疗", "补牙", "洁牙"}));
    // The two rows exchange their codes 1 and 2; the others are not renumbered.
    EXPECT_EQ(Column("select id,code from standard where id in ('s1','s2') order by id"), (QStringList{"s1:2", "s2:1"}));
    EXPECT_EQ(CachedNames(), (QStringList{"根管治疗", "补牙", "洁牙"}));
    dialog->OnMove(true);   // the top row stays
    EXPECT_EQ(Rows(*dialog), (QStringList{"根管治疗", "补牙", "洁牙"}));

    static_cast<QCheckBox *>(dialog->Control(2186))->setChecked(true);
    Select(*dialog, "根管");
    dialog->LoadStandards();
    // Here the neighbour below is the stopped 停用项.
    dialog->Grid()->SetFocusCell(1, 0);
    dialog->OnMove(false);
    EXPECT_EQ(Rows(*dialog), (QStringList{"根管治疗", "停用项-"}));
    // The focus steps down although the row itself does not, and s4 keeps its code 4.
    EXPECT_EQ(dialog->Grid()->FocusRow(), 2);
    EXPECT_EQ(Value("select code from standard where id='s4'"), QStringLiteral("4"));
}

TEST_F(PriceListTest, BatchChangeSetsOnlyTheChosenValues)
{
    struct Case {
        PriceListData::BatchChange change;
        const char *stored;   // discount, category, finance, canedit, bStop of s2
    };
    // An empty finance that was set on purpose clears the field, whereas a change left at its
    // defaults keeps 财务, as the first case shows.
    PriceListData::BatchChange clearFinance;
    clearFinance.finance = QString();
    // The flags are bits of discount. From 5 = 1 + 4, noDebt adds the 2 and byTeeth at 0 takes
    // away the 4, which leaves 3; the 1, not mentioned in the change, stays.
    PriceListData::BatchChange stopAndBits;
    stopAndBits.stopped = 1;
    stopAndBits.noDebt = 1;
    stopAndBits.byTeeth = 0;
    PriceListData::BatchChange move;
    move.category = QStringLiteral("K2");
    move.canEdit = 0;
    const Case cases[] = {
        {PriceListData::BatchChange{}, "5:K11:财务:1:0"},
        {clearFinance, "5:K11::1:0"},
        {stopAndBits, "3:K11:财务:1:1"},
        {move, "5:K2:财务:0:0"},
    };
    for (const Case &c : cases) {
        // Puts the row back before each case, and before it is read, so the cases do not build on
        // each other.
        ASSERT_TRUE(db.Exec("UPDATE standard SET discount=5,category='K11',finance='财务',canedit=1,bStop=0 WHERE id='s2'"));
        CRecordsetLease recordset(&CTestBus::BusSend);
        // The record read belongs to the caller, hence the unique_ptr.
        std::unique_ptr<CStandardRecord> read(PriceListData::ReadStandard(recordset.Get(), QStringLiteral("s2"), QString()));
        ASSERT_TRUE(read);
        ASSERT_TRUE(PriceListData::ApplyBatch(recordset.Get(), *read, c.change));
        const QString stored = Value("select concat_ws(':',discount,category,finance,canedit,bStop) from standard "
                                     "where id='s2'");
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        // The record passed in must end up with the same five values as the row, since the caller
        // goes on showing it.
        EXPECT_EQ(QStringLiteral("%1:%2:%3:%4:%5").arg(read->GetDiscount()).arg(read->GetCategory(), read->GetFinance())
                      .arg(read->GetCanedit()).arg(read->GetBStop()),
                  stored);
    }
}

// The dialog's records were read earlier; a bit another desk set since then
// must survive a batch that changes a different bit.
TEST_F(PriceListTest, BatchKeepsTheFlagsAnotherDeskSetMeanwhile)
{
    // The record is read while discount is 0 and the row then turns to 2. Written from the record,
    // the result would be 1 and the other desk's bit lost; taken from the row, it is 2 + 1 = 3.
    ASSERT_TRUE(db.Exec("UPDATE standard SET discount=0 WHERE id='s2'"));
    CRecordsetLease recordset(&CTestBus::BusSend);
    std::unique_ptr<CStandardRecord> read(PriceListData::ReadStandard(recordset.Get(), QStringLiteral("s2"), QString()));
    ASSERT_TRUE(read);
    ASSERT_TRUE(db.Exec("UPDATE standard SET discount=2 WHERE id='s2'"));   // the other desk: 不可欠费
    PriceListData::BatchChange change;
    change.noDiscount = 1;
    ASSERT_TRUE(PriceListData::ApplyBatch(recordset.Get(), *read, change));
    EXPECT_EQ(Value("select discount from standard where id='s2'"), QStringLiteral("3"));
    EXPECT_EQ(read->GetDiscount(), 3);
}

TEST_F(PriceListTest, BatchStopLeavesCacheAndStartReturns)
{
    auto dialog = OpenPriceList();
    // With the stopped ones shown, a row stays on the list whichever way the batch turns it, so
    // both batches can pick rows 1 and 2.
    static_cast<QCheckBox *>(dialog->Control(2186))->setChecked(true);
    Select(*dialog, "根管");
    dialog->LoadStandards();
    ASSERT_EQ(Rows(*dialog), (QStringList{"根管治疗", "停用项-"}));
    // OnBatchUpdate blocks in its dialog, so the answers are queued before the call. The tick says
    // that the stop state is to change, the list entry to what.
    const auto batch = [&](int entry) {
        QTimer::singleShot(0, [entry] {
            auto *edit = qobject_cast<CDlgBatchEdit *>(QApplication::activeModalWidget());
            ASSERT_NE(edit, nullptr);
            static_cast<QCheckBox *>(edit->Control(2186))->setChecked(true);
            static_cast<QComboBox *>(edit->Control(2185))->setCurrentIndex(entry);
            edit->OnOK();
        });
        SelectRows(*dialog, 1, 2);
        dialog->OnBatchUpdate();
    };
    batch(1);   // 停用
    EXPECT_EQ(Rows(*dialog), (QStringList{"根管治疗-", "停用项-"}));
    // A stopped standard leaves the cache even though the grid still lists it.
    EXPECT_FALSE(CachedNames().contains(QStringLiteral("根管治疗")));
    EXPECT_EQ(Value("select count(*) from standard where bStop=1 and section=''"), QStringLiteral("2"));
    // The second batch starts both, including 停用项, which was stopped from the beginning and was
    // never cached before.
    batch(0);   // 启用
    EXPECT_EQ(Rows(*dialog), (QStringList{"根管治疗", "停用项"}));
    EXPECT_TRUE(CachedNames().contains(QStringLiteral("停用项")));
    EXPECT_EQ(Value("select count(*) from standard where bStop=1"), QStringLiteral("0"));
}

TEST_F(PriceListTest, BatchEditRefusesWhatItCannotApply)
{
    struct Case {
        int tick;
        int list;   // 0: none chosen
        const char *message;
    };
    // Case 0 ticks nothing at all. In the others a value is ticked for change but none chosen,
    // which has to be refused rather than stored as empty.
    const Case cases[] = {
        {0, 0, "请至少选中一种批量修改内容进行更新！"},
        {2075, 0, "请选择收费分类！"},
        {2089, 0, "请选择价格是否可以浮动！"},
        {2141, 0, "请选择数量是否由牙位来决定！"},
    };
    for (const Case &c : cases) {
        CDlgBatchEdit edit(Module());
        if (c.tick)
            static_cast<QCheckBox *>(edit.Control(c.tick))->setChecked(true);
        boxes.clear();
        edit.OnOK();
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.message)}) << c.tick;
        EXPECT_NE(edit.result(), QDialog::Accepted);
    }
    // Finance is the exception: ticked without a choice it is accepted and means "clear".
    CDlgBatchEdit edit(Module());
    static_cast<QCheckBox *>(edit.Control(2076))->setChecked(true);   // no finance chosen: clear it
    static_cast<QCheckBox *>(edit.Control(2134))->setChecked(true);
    static_cast<QComboBox *>(edit.Control(2092))->setCurrentIndex(1);   // 不可打折
    edit.OnOK();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.Change().finance, QString());
    EXPECT_EQ(edit.Change().noDiscount, 1);
    // -1 stands for a flag the batch leaves alone, as 0 and 1 are both values to store.
    EXPECT_EQ(edit.Change().canEdit, -1);
    EXPECT_EQ(edit.Change().category, QString());
}

TEST_F(PriceListTest, CategoriesAreMadeRenamedAndRetyped)
{
    CDlgCategory top(Module());
    static_cast<QLineEdit *>(top.Control(1003))->setText(QStringLiteral("正畸"));
    // Without a type the dialog only tells the user and stays usable; the second OnOK below goes
    // through the same one.
    top.OnOK();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择大类类型！"));
    static_cast<QComboBox *>(top.Control(1107))->setCurrentIndex(1);
    top.OnOK();
    // Entry 1 stores type -1, a finance category at the top, with the code after the largest so
    // far, 4 + 1.
    EXPECT_EQ(Column("select code,type,parent from category where name='正畸'"), QStringList{"5:-1:"});

    auto dialog = OpenPriceList();
    // The heading and the two categories of type -1.
    EXPECT_EQ(dialog->FinanceGrid()->GetRowCount(), 3);   // 财务 and 正畸
    Select(*dialog, "治疗");
    // The new entry is made below 治疗 and becomes the current item, which is how the test gets hold
    // of it.
    dialog->RunCategoryCommand(CDlgStandard::kNewCategory);
    QTreeWidgetItem *fresh = dialog->Tree()->currentItem();
    fresh->setText(0, QStringLiteral("嵌体"));
    QCoreApplication::processEvents();   // stored once the editor has gone
    EXPECT_EQ(Column("select code,type,parent from category where name='嵌体'"), QStringList{"6:0:K1"});
    // The same item renamed must update its row, not add a second one; the count of 1 under K1
    // checks the new name.
    fresh->setText(0, QStringLiteral("嵌体修复"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Value("select count(*) from category where name='嵌体修复' and parent='K1'"), QStringLiteral("1"));

    Select(*dialog, "预防");
    // The command is a switch: the first call sets type 2, the second puts it back to 0. The
    // registration fee then sets 1.
    dialog->RunCategoryCommand(CDlgStandard::kQuickCharge);
    EXPECT_EQ(Value("select type from category where id='K2'"), QStringLiteral("2"));
    dialog->RunCategoryCommand(CDlgStandard::kQuickCharge);
    EXPECT_EQ(Value("select type from category where id='K2'"), QStringLiteral("0"));
    dialog->RunCategoryCommand(CDlgStandard::kRegistrationFee);
    EXPECT_EQ(Value("select type from category where id='K2'"), QStringLiteral("1"));
}

TEST_F(PriceListTest, CategoryDeletedOnlyWithoutActiveStandards)
{
    auto dialog = OpenPriceList();
    Select(*dialog, "治疗");
    // 治疗 has 补牙 itself and 根管治疗 in the category below; the four categories counted afterwards show
    // that nothing was removed.
    dialog->RunCategoryCommand(CDlgStandard::kDeleteCategory);
    EXPECT_EQ(boxes.last(), QStringLiteral("该分类下存在收费标准，不能被删除！"));
    EXPECT_EQ(Value("select count(*) from category"), QStringLiteral("4"));

    // The stopped s4 stays in 根管 and must not keep the category from going.
    ASSERT_TRUE(db.Exec("DELETE FROM standard WHERE id IN ('s1','s2')"));
    // The rows were deleted past the cache. Asking for another branch makes it let go of the local
    // list, which still has them.
    Module().Standards().GetStandards(QStringLiteral("B2"));   // the local list is read again below
    Select(*dialog, "治疗");
    dialog->OnDeleteCategory(false);
    // 根管 goes together with 治疗, its parent, and s4 keeps the id K11 of a category that is no
    // longer there.
    EXPECT_EQ(Column("select id from category order by id"), (QStringList{"F1", "K2"}));
    EXPECT_EQ(Item(*dialog, "根管"), nullptr);
    EXPECT_EQ(Value("select category from standard where id='s4'"), QStringLiteral("K11"));
}

TEST_F(PriceListTest, MovingACategoryGivesItACodeAmongItsSiblings)
{
    auto dialog = OpenPriceList();
    Select(*dialog, "预防");
    // 治疗 has code 1, so the place before it is 1 - 1 = 0; the move down gives 1 + 1 = 2. The moved
    // category alone gets a new code.
    dialog->RunCategoryCommand(CDlgStandard::kMoveUp);   // before 治疗: below the smallest code
    EXPECT_EQ(Value("select code from category where id='K2'"), QStringLiteral("0"));
    QTreeWidgetItem *root = Item(*dialog, "所有类别");
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("预防"));
    // The moved item stays the current one, so the next command acts on it without selecting it
    // again.
    EXPECT_EQ(dialog->Tree()->currentItem()->text(0), QStringLiteral("预防"));
    dialog->RunCategoryCommand(CDlgStandard::kMoveDown);   // after 治疗
    EXPECT_EQ(Value("select code from category where id='K2'"), QStringLiteral("2"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("预防"));
    // A move must carry over or leave alone what lies below the siblings: 根管 is still under 治疗.
    EXPECT_EQ(Item(*dialog, "治疗")->child(0)->text(0), QStringLiteral("根管"));

    // Putting a category below its own child would cut both off from the root, so the move is
    // refused and the parent stays empty.
    dialog->MoveCategory(Item(*dialog, "治疗"), Item(*dialog, "根管"), nullptr);
    EXPECT_EQ(boxes.last(), QStringLiteral("无法移动：目标条目是源条目的子条目！"));
    EXPECT_EQ(Value("select parent from category where id='K1'"), QString());
}

namespace {

// Sheet "价目": four named rows and one without a name.
QString WriteWorkbook(const QTemporaryDir &dir)
{
    // The file lives in the caller's temporary directory, so that object must outlive the use of
    // the path.
    const QString path = dir.filePath(QStringLiteral("价目.xlsx"));
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "价目");
    const char *captions[] = {"项目名称", "单位", "单价", "编码", "是否已停用"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c], nullptr);
    const struct {
        const char *name;
        double price;
        double number;
        const char *stopped;
    } rows[] = {{"甲", 12.5, 1001, "是"}, {"乙", 20, 1002, ""}, {"", 30, 1003, "是"}, {"丙", 0, 1004, "否"}, {"丁", 8, 1005, "是 "}};
    for (int r = 0; r < 5; ++r) {
        // An empty name is left unwritten, so the import meets a missing cell and not an empty
        // text.
        if (*rows[r].name)
            worksheet_write_string(sheet, lxw_row_t(r + 1), 0, rows[r].name, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 1, "次", nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 2, rows[r].price, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r + 1), 3, rows[r].number, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r + 1), 4, rows[r].stopped, nullptr);
    }
    // Writes the file to disk and frees the workbook, so book and sheet must not be used after it.
    workbook_close(book);
    return path;
}

} // namespace

TEST_F(PriceListTest, ImportAddsNamedRowsAndStopsByCode)
{
    QTemporaryDir dir;
    const QString path = WriteWorkbook(dir);
    EXPECT_EQ(CQZNDataBase::SheetNames(path), QStringList{"价目"});
    // The count is that of the stored rows: five in the sheet less the one without a name.
    EXPECT_EQ(StandardImport::ImportSheet(&CTestBus::BusSend, Module().Standards(), path, QStringLiteral("价目"),
                                          QStringLiteral("F1")),
              4);
    // The codes go on from the local list's 3, in the order of the sheet. 甲 and 丁 are imported
    // with bStop 0 although the sheet flags them, as stopping is the second step's work.
    EXPECT_EQ(Column("select name,code,price,No,unit,canedit,category,section,bStop from standard where id like 'n%' order by code"),
              (QStringList{"甲:4:12.5:1001:次:0:F1::0", "乙:5:20:1002:次:0:F1::0", "丙:6:0:1004:次:0:F1::0",
                           "丁:7:8:1005:次:0:F1::0"}));
    EXPECT_TRUE(CachedNames().contains(QStringLiteral("丁")));

    // Three rows carry the flag, 1001, 1003 and 1005, and that is what is counted. Two standards
    // are stopped, for no standard has the number 1003.
    EXPECT_EQ(StandardImport::ApplyStopFlags(&CTestBus::BusSend, path, QStringLiteral("价目")), 3);
    EXPECT_EQ(Column("select name from standard where bStop=1 and id like 'n%' order by code"), (QStringList{"甲", "丁"}));
    EXPECT_EQ(StandardImport::ImportSheet(&CTestBus::BusSend, Module().Standards(), dir.filePath("无.xlsx"),
                                          QStringLiteral("价目"), QStringLiteral("F1")),
              StandardImport::kNotOpened);
}

// A row the server refuses for another reason than a value too long fails
// the whole sheet, the import and the stop flags alike: no row of it is
// stored or cached, and the next run stores them all.
TEST_F(PriceListTest, ASheetTheServerRefusesStoresNothing)
{
    QTemporaryDir dir;
    const QString path = WriteWorkbook(dir);
    const QStringList cachedBefore = CachedNames();
    // 丙 comes after two rows the server would take, so finding no new row shows that the sheet is
    // stored as a whole or not at all.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER import_refuse BEFORE INSERT ON standard FOR EACH ROW "
                        "IF NEW.name='丙' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    // Two standards with numbers the sheet flags, so the stop flags have something to change
    // although the import stores nothing.
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section,price,No) VALUES('x1','旧甲','K1',9,0,'',1,'1001'),"
                        "('x5','旧丁','K1',10,0,'',1,'1005')"));
    // Refuses the second of them, so x1 must not stay stopped by itself.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER stop_refuse BEFORE UPDATE ON standard FOR EACH ROW "
                        "IF NEW.No='1005' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF"));
    QStringList refused;
    EXPECT_EQ(StandardImport::ImportSheet(&CTestBus::BusSend, Module().Standards(), path, QStringLiteral("价目"),
                                          QStringLiteral("F1"), &refused),
              StandardImport::kFailed);
    // This list is for rows left out because of their values; a failure of the whole sheet names
    // none.
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(StandardImport::ApplyStopFlags(&CTestBus::BusSend, path, QStringLiteral("价目")), StandardImport::kFailed);
    EXPECT_EQ(Value("select count(*) from standard where id like 'n%'"), QStringLiteral("0"));
    EXPECT_EQ(Value("select count(*) from standard where bStop=1 and id like 'x%'"), QStringLiteral("0"));
    EXPECT_EQ(CachedNames(), cachedBefore);

    ASSERT_TRUE(db.Exec("DROP TRIGGER import_refuse"));
    ASSERT_TRUE(db.Exec("DROP TRIGGER stop_refuse"));
    // The same file again, with its four rows stored now: the failed run left nothing that would
    // count as already there.
    EXPECT_EQ(StandardImport::ImportSheet(&CTestBus::BusSend, Module().Standards(), path, QStringLiteral("价目"),
                                          QStringLiteral("F1")),
              4);
    EXPECT_EQ(StandardImport::ApplyStopFlags(&CTestBus::BusSend, path, QStringLiteral("价目")), 3);
    EXPECT_EQ(Value("select count(*) from standard where bStop=1 and id like 'x%'"), QStringLiteral("2"));
}

// Prices typed as text in the sheet: a unit, a separator, a sign or junk
// leaves the row out, named with its reason; the others are stored.
TEST_F(PriceListTest, ImportRefusesRowsWhosePriceIsNoAmount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("文本价目.xlsx"));
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "价目");
    worksheet_write_string(sheet, 0, 0, "项目名称", nullptr);
    worksheet_write_string(sheet, 0, 1, "单价", nullptr);
    // The last two are the ones to be stored: a plain amount, and a row with no price at all.
    const char *rows[][2] = {{"甲", "120元"}, {"乙", "1,200"}, {"丙", "-5"}, {"丁", "abc"}, {"戊", "12.5"}, {"己", ""}};
    for (int r = 0; r < 6; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r + 1), 0, rows[r][0], nullptr);
        // The cell of 己 stays missing, which is no error: the standard is stored with price 0.
        if (*rows[r][1])
            worksheet_write_string(sheet, lxw_row_t(r + 1), 1, rows[r][1], nullptr);
    }
    workbook_close(book);

    QStringList refused;
    EXPECT_EQ(StandardImport::ImportSheet(&CTestBus::BusSend, Module().Standards(), path, QStringLiteral("价目"),
                                          QStringLiteral("F1"), &refused),
              2);
    // The rows are counted as the sheet shows them, with the headings as row 1, so 甲 is row 2.
    // Each reason quotes the text as typed.
    EXPECT_EQ(refused, (QStringList{"第2行【甲】：单价“120元”不是正确的金额", "第3行【乙】：单价“1,200”不是正确的金额",
                                    "第4行【丙】：单价“-5”不是正确的金额", "第5行【丁】：单价“abc”不是正确的金额"}));
    EXPECT_EQ(Column("select name,price from standard where id like 'n%' order by code"),
              (QStringList{"戊:12.5", "己:0"}));
}

namespace {

// A head office (81 answered 1) with branches A and B, a hidden branch C and
// a supplier; A holds a copy of 补牙 at its own price, 洁牙 of its own and a
// stopped one.
class HeadOfficePriceListTest : public PriceListTest {
protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        if (HasFatalFailure())
            return;
        // headOffice is read at the time of the question, so a test may change it after SetUp, as
        // long as it does so before opening a dialog.
        bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = headOffice; });
        hasDirectory = true;
        domains = {new DOMAIN_ITEM{"A", "", "东店", 4 << 16, 0, ""}, new DOMAIN_ITEM{"B", "", "西店", 4 << 16, 0, ""},
                   new DOMAIN_ITEM{"C", "", "旧店", 4 << 16, 1, ""}, new DOMAIN_ITEM{"S", "", "供应商", 3 << 16, 0, ""}};
        // s1 exists twice from here on, once without a branch and once in A with its own price and
        // discount. A statement that names just the id therefore reaches both rows.
        ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,bStop,section,price,discount) VALUES"
                            "('s1','补牙','K1',1,0,'A',55,2),('a1','东店洁牙','K2',7,0,'A',90,0),"
                            "('a2','东店停用','K1',8,1,'A',10,0)"));
    }
    void ChooseBranch(CDlgStandard &dialog, const char *name)
    {
        // findText gives -1 for a branch not on the list, which would leave the box without a
        // choice.
        auto *branches = static_cast<QComboBox *>(dialog.Control(2041));
        branches->setCurrentIndex(branches->findText(QString::fromUtf8(name)));
    }
    static QStringList ComboTexts(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // The editor for a new standard 种植 in 治疗 with the branches of these names ticked.
    void FillNew(CDlg_Charge_Edit &editor, const QStringList &ticked)
    {
        // Has to come first, as it sets up the fields and the branch tree filled in below.
        editor.OnInitDialog();
        static_cast<QLineEdit *>(editor.Control(1063))->setText(QStringLiteral("种植"));
        static_cast<QLineEdit *>(editor.Control(1108))->setText(QStringLiteral("3000"));
        editor.Categories()->SelectString(QStringLiteral("选择类别.../治疗"));
        QTreeWidgetItem *root = editor.BranchPane()->topLevelItem(0);
        // Every branch is set one way or the other, so the ticks do not depend on what the editor
        // chose on opening. A pane without a root leaves the loop at once.
        for (int i = 0; root && i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, ticked.contains(root->child(i)->text(0)) ? Qt::Checked : Qt::Unchecked);
    }

    // The branch's standard as the cache reads it now.
    CStandardRecord *Cached(const char *id, const char *section)
    {
        CStandardCache &standards = Module().Standards();
        // Tests change the table past the cache. Asking for a branch that does not exist replaces
        // the list held, so the next question cannot be answered from it.
        standards.GetStandards(QStringLiteral("none"));   // the next call reads the table again
        for (CStandardRecord *record : standards.GetStandards(QString::fromUtf8(section))) {
            if (record->GetId() == QString::fromUtf8(id))
                return record;
        }
        return nullptr;
    }

    int32_t headOffice = 1;
};

} // namespace

TEST_F(HeadOfficePriceListTest, OneIdOncePerBranch)
{
    // The key's columns are read in their order: the id first, then the branch.
    EXPECT_EQ(Column("select column_name from information_schema.key_column_usage where table_schema=database() "
                     "and table_name='standard' and constraint_name='PRIMARY' order by ordinal_position"),
              (QStringList{"id", "section"}));
    EXPECT_TRUE(db.Exec("INSERT INTO standard(id,section,name) VALUES('k','B','x')"));
    // The same id in the same branch is refused whatever its name, while the seeded s1 in two
    // branches is what the key allows.
    EXPECT_FALSE(db.Exec("INSERT INTO standard(id,section,name) VALUES('k','B','y')"));
}

// The head office's own list may have nothing under a category that a
// branch still charges from: the table is asked for every branch.
TEST_F(HeadOfficePriceListTest, CategoryOfABranchsActiveStandardStays)
{
    // s3 is the head office's own standard under 预防. What remains there belongs to branches: 分院项
    // in B2 and 东店洁牙 in A, neither of them on the list shown.
    ASSERT_TRUE(db.Exec("DELETE FROM standard WHERE id='s3'"));
    auto dialog = OpenPriceList();
    Select(*dialog, "预防");
    dialog->RunCategoryCommand(CDlgStandard::kDeleteCategory);
    EXPECT_EQ(boxes.last(), QStringLiteral("该分类下存在收费标准，不能被删除！"));
    EXPECT_EQ(Value("select count(*) from category where id='K2'"), QStringLiteral("1"));
    ASSERT_NE(Item(*dialog, "预防"), nullptr);

    // Stopped standards no longer hold the category, wherever they are.
    ASSERT_TRUE(db.Exec("UPDATE standard SET bStop=1 WHERE category='K2'"));
    Select(*dialog, "预防");
    dialog->RunCategoryCommand(CDlgStandard::kDeleteCategory);
    EXPECT_EQ(Value("select count(*) from category where id='K2'"), QStringLiteral("0"));
    EXPECT_EQ(Item(*dialog, "预防"), nullptr);
}

TEST_F(HeadOfficePriceListTest, BranchChoiceListsThatBranchsPriceList)
{
    auto dialog = OpenPriceList();
    EXPECT_FALSE(dialog->Control(2041)->isHidden());
    // The hidden 旧店 and the supplier are not offered, and the head office's own list comes first.
    EXPECT_EQ(ComboTexts(static_cast<QComboBox *>(dialog->Control(2041))), (QStringList{"总部", "东店", "西店"}));
    Select(*dialog, "所有类别");
    EXPECT_EQ(Rows(*dialog), (QStringList{"补牙", "根管治疗", "洁牙"}));
    ChooseBranch(*dialog, "东店");
    // The branch's list replaces the head office's and is not mixed with it: 根管治疗 and 洁牙 have no
    // copy in A. The price below is A's 55, not the 50 of the same id.
    EXPECT_EQ(Rows(*dialog), (QStringList{"补牙", "东店洁牙"}));
    EXPECT_EQ(dialog->Grid()->GetItemText(1, 2), QStringLiteral("55.00"));
    static_cast<QCheckBox *>(dialog->Control(2186))->setChecked(true);
    Select(*dialog, "治疗");
    dialog->LoadStandards();
    EXPECT_EQ(Rows(*dialog), (QStringList{"补牙", "东店停用-"}));
    dialog->show();
    EXPECT_TRUE(dialog->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("price-list-head-office.png")));
    // Deleting there removes A's copy only.
    SelectRows(*dialog, 1, 1);
    dialog->OnDeleteStandards();
    // The one row left has an empty section: the head office's 补牙.
    EXPECT_EQ(Column("select section from standard where id='s1'"), QStringList{""});
}

TEST_F(HeadOfficePriceListTest, NewStandardInTickedBranchesAtOnce)
{
    {
        CDlg_Charge_Edit editor(Module(), nullptr, QString());
        // Set before OnInitDialog, which ticks this branch for the new standard.
        editor.m_shownSection = QStringLiteral("A");
        editor.OnInitDialog();
        QTreeWidgetItem *root = editor.BranchPane()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), QStringLiteral("全部"));
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked);   // the branch shown
        EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
        root->setCheckState(0, Qt::Checked);   // the root ticks every branch
        EXPECT_EQ(root->child(1)->checkState(0), Qt::Checked);
    }
    // A failing insert at B stores nothing.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER refuse_b BEFORE INSERT ON standard FOR EACH ROW "
                        "BEGIN IF NEW.section='B' THEN SIGNAL SQLSTATE '45000'; END IF; END"));
    // The trigger refuses the row of B alone, so the rows for the head office and A would be
    // acceptable; the count of 0 shows that they are not kept either.
    CDlg_Charge_Edit refused(Module(), nullptr, QString());
    FillNew(refused, {QStringLiteral("东店"), QStringLiteral("西店")});
    boxes.clear();
    refused.OnOK();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(SystemText::kOperationFailed)});
    EXPECT_EQ(Value("select count(*) from standard where name='种植'"), QStringLiteral("0"));

    ASSERT_TRUE(db.Exec("DROP TRIGGER refuse_b"));
    CDlg_Charge_Edit editor(Module(), nullptr, QString());
    FillNew(editor, {QStringLiteral("东店"), QStringLiteral("西店")});
    editor.OnOK();
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    // One id for all three rows: the head office's, which needs no tick, and one for each ticked
    // branch. It is n2 because the refused attempt had already used n1.
    EXPECT_EQ(Column("select concat(id,'@',section) from standard where name='种植' order by section"),
              (QStringList{"n2@", "n2@A", "n2@B"}));
}

TEST_F(HeadOfficePriceListTest, HeadOfficeEditMayGoToEveryBranch)
{
    // Puts s1 in the second branch as well, so that a change meant for every branch has two copies
    // to reach.
    ASSERT_TRUE(db.Exec("INSERT INTO standard(id,name,category,code,section,price) VALUES('s1','补牙','K1',1,'B',50)"));
    struct Case {
        const char *section;
        QMessageBox::StandardButton answer;
        int questions;
        QStringList prices;   // of s1 by section: '', A, B
    };
    // An edit of the head office's row asks once and goes to both branches on yes, to none on no.
    // An edit of A's row stays in A and is not asked about.
    const Case cases[] = {
        {"", QMessageBox::Yes, 1, {":66", "A:66", "B:66"}},
        {"", QMessageBox::No, 1, {":66", "A:55", "B:50"}},
        {"A", QMessageBox::Yes, 0, {":50", "A:66", "B:50"}},
    };
    for (const Case &c : cases) {
        // Sets the different prices again, 55 in A and 50 elsewhere, so a price left from the case
        // before cannot pass for a copied one.
        ASSERT_TRUE(db.Exec("UPDATE standard SET price=if(section='A',55,50), unit='' WHERE id='s1'"));
        int questions = 0;
        SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
            // Counts this one question and not other boxes; the comparison adds 1 or 0.
            questions += request.text == QStringLiteral("是否需要将更新应用到其他门店?");
            return c.answer;
        });
        // Read again after the statement above, or the editor would start from the price of the
        // case before.
        CStandardRecord *record = Cached("s1", c.section);
        ASSERT_NE(record, nullptr);
        CDlg_Charge_Edit editor(Module(), record, QString());
        editor.m_shownSection = QString::fromUtf8(c.section);
        editor.OnInitDialog();
        // For a standard that exists the ticks show where it is held and cannot be changed.
        EXPECT_FALSE(editor.BranchPane()->isEnabled());
        QTreeWidgetItem *root = editor.BranchPane()->topLevelItem(0);
        EXPECT_EQ(root->checkState(0), Qt::Checked);   // both branches hold it
        static_cast<QLineEdit *>(editor.Control(1108))->setText(QStringLiteral("66"));
        editor.OnOK();
        EXPECT_EQ(editor.result(), QDialog::Accepted) << c.section;
        EXPECT_EQ(questions, c.questions) << c.section;
        EXPECT_EQ(Column("select section,price from standard where id='s1' order by section"), c.prices) << c.section;
        // Only the price moved: each branch keeps its own unit and discount.
        EXPECT_EQ(Value("select discount from standard where id='s1' and section='A'"), QStringLiteral("2"));
    }
}

// The head office's row written and its branches' copy refused: nothing is
// stored, and the next save writes the change everywhere rather than
// finding nothing changed and saying it saved.
TEST_F(HeadOfficePriceListTest, AnEditRefusedAtTheBranchesIsWrittenByTheNextSave)
{
    using Result = CTableRecord::WriteResult;
    CRecordsetLease recordset(&CTestBus::BusSend);
    std::unique_ptr<CStandardRecord> edited(PriceListData::ReadStandard(recordset.Get(), QStringLiteral("s1"), QString()));
    ASSERT_TRUE(edited);
    // The record now differs from its row in the price alone, and the same object is used for both
    // attempts.
    edited->SetPrice(66);
    // Lets the head office's row through and refuses the branches', so the update fails partway.
    ASSERT_TRUE(db.Exec("CREATE TRIGGER branch_copy_refused BEFORE UPDATE ON standard FOR EACH ROW "
                        "IF NEW.section<>'' THEN SIGNAL SQLSTATE '45000'; END IF"));
    EXPECT_EQ(PriceListData::UpdateEveryBranch(recordset.Get(), *edited), Result::Failed);
    EXPECT_EQ(Column("select section,price from standard where id='s1' order by section"), QStringList({":50", "A:55"}));

    ASSERT_TRUE(db.Exec("DROP TRIGGER branch_copy_refused"));
    // The price must still count as changed in the record. Had the failed attempt marked it as
    // written, this call would find nothing to do and leave 50 and 55.
    EXPECT_EQ(PriceListData::UpdateEveryBranch(recordset.Get(), *edited), Result::Done);
    EXPECT_EQ(Column("select section,price from standard where id='s1' order by section"), QStringList({":66", "A:66"}));
}

TEST_F(HeadOfficePriceListTest, BatchCopiesIntoBranchesLackingIt)
{
    auto dialog = OpenPriceList();
    Select(*dialog, "治疗");
    ASSERT_EQ(Rows(*dialog), (QStringList{"补牙", "根管治疗"}));
    // Runs inside the batch dialog opened further down: ticks the copying to branches, picks 东店
    // alone and confirms.
    QTimer::singleShot(0, [] {
        auto *edit = qobject_cast<CDlgBatchEdit *>(QApplication::activeModalWidget());
        ASSERT_NE(edit, nullptr);
        ASSERT_FALSE(edit->Control(2187)->isHidden());
        static_cast<QCheckBox *>(edit->Control(2187))->setChecked(true);
        QStandardItem *root = edit->Branches()->SelectString(QStringLiteral("全部/"));
        ASSERT_NE(root, nullptr);
        for (int i = 0; i < root->rowCount(); ++i) {
            if (root->child(i)->text() == QStringLiteral("东店"))
                edit->Branches()->SetCheck(root->child(i));
        }
        edit->OnOK();
    });
    SelectRows(*dialog, 1, 2);
    dialog->OnBatchUpdate();   // the question is answered yes: every branch's row
    EXPECT_TRUE(boxes.contains(QStringLiteral("是否需要将更新应用到其他门店?")));
    // No flag was chosen: 东店's own flags on 补牙 stay.
    EXPECT_EQ(Column("select concat_ws(':',id,section,price,discount) from standard where id in ('s1','s2') "
                     "order by id,section"),
              (QStringList{"s1::50:0", "s1:A:55:2", "s2::300:0", "s2:A:300:0"}));
}

TEST_F(HeadOfficePriceListTest, RowsSurviveTheCacheReload)
{
    auto dialog = OpenPriceList();
    ChooseBranch(*dialog, "东店");
    Select(*dialog, "所有类别");
    ASSERT_EQ(Rows(*dialog), (QStringList{"补牙", "东店洁牙"}));
    // Fills in the editor that OnNewStandard opens, with just the name and the category.
    QTimer::singleShot(0, [this] {
        auto *editor = qobject_cast<CDlg_Charge_Edit *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        static_cast<QLineEdit *>(editor->Control(1063))->setText(QStringLiteral("种植"));
        editor->Categories()->SelectString(QStringLiteral("选择类别.../治疗"));
        editor->OnOK();
    });
    dialog->OnNewStandard();   // the next code reloads the local list
    // The new standard joins the branch's list shown, after the rows already there.
    ASSERT_EQ(Rows(*dialog), (QStringList{"补牙", "东店洁牙", "种植"}));
    QString opened;
    QTimer::singleShot(0, [&opened] {
        auto *editor = qobject_cast<CDlg_Charge_Edit *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        opened = static_cast<QLineEdit *>(editor->Control(1108))->text() + QLatin1Char(' ') +
                 static_cast<QLineEdit *>(editor->Control(1063))->text();
        editor->reject();
    });
    // Row 2 was listed before the cache was read again, so its record must have come through that.
    // A row that lost it could not open with 90.00 and 东店洁牙.
    dialog->OnEditStandard(2);
    EXPECT_EQ(opened, QStringLiteral("90.00 东店洁牙"));
}

TEST_F(HeadOfficePriceListTest, RightsButtonNeedsTheParameterAndTheRight)
{
    fakes.Install(bus, CTestFakes::Rights);
    struct Case {
        const char *parameter;
        QSet<int> rights;
        bool shown;
    };
    // Either one alone, the parameter or right 258, leaves the button hidden.
    const Case cases[] = {{"1", {258}, true}, {"1", {}, false}, {"0", {258}, false}};
    for (const Case &c : cases) {
        params[QStringLiteral("ChargeStdRight")] = QString::fromUtf8(c.parameter);
        held = c.rights;
        auto dialog = OpenPriceList();
        EXPECT_EQ(!dialog->Control(1004)->isHidden(), c.shown) << c.parameter;
    }
    auto dialog = OpenPriceList();
    Select(*dialog, "所有类别");
    dialog->Grid()->SetFocusCell(2, 0);
    QString opened;
    // Queued before the click, which returns once the rights dialog is closed again. opened stays
    // empty if some other dialog comes up.
    QTimer::singleShot(0, [&opened] {
        if (auto *rights = qobject_cast<CDlgStdRight_S *>(QApplication::activeModalWidget())) {
            opened = rights->StandardId();
            rights->reject();
        }
    });
    // The last case left the parameter at "0", so the button is hidden here; click() works on any
    // enabled button, shown or not. The dialog gets the standard of the focused row 2, 根管治疗.
    static_cast<QPushButton *>(dialog->Control(1004))->click();
    EXPECT_EQ(opened, QStringLiteral("s2"));
}

TEST_F(HeadOfficePriceListTest, ABranchWorkstationOffersNoBranches)
{
    // Changed before the first dialog opens, as each asks on being set up.
    headOffice = 0;
    auto dialog = OpenPriceList();
    EXPECT_TRUE(dialog->Control(2041)->isHidden());
    CDlg_Charge_Edit editor(Module(), nullptr, QString());
    editor.OnInitDialog();
    EXPECT_TRUE(editor.BranchPane()->isHidden());
    CDlgBatchEdit edit(Module());
    // The batch dialog does not even have this control here, whereas the other two keep theirs and
    // hide them.
    EXPECT_EQ(edit.Control(2187), nullptr);
}
