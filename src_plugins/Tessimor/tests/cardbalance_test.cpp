// "会员卡余额统计": valid and expired active cards per card type, the total
// row, the window without a connection, and the menu command that opens it.
#include "cardfixture.h"

#include "cdlgbalance.h"
#include "gridctrl.h"
#include "plancache.h"

#include <QApplication>
#include <QPointer>

namespace {

// Checks the balance window against cards written to the test database, reading the grid row by
// row as text through Row. The figures are tested per card type and in the total, then the window
// without a recordset, then the menu command with and without the right. The cache asks the test
// bus, so plans have to be added before a dialog is built with it.
class CardBalanceTest : public CardTest {
protected:
    QStringList Row(CDlgBalance &dialog, int row)
    {
        QStringList texts;
        for (int col = 0; col < dialog.Grid()->GetColumnCount(); ++col)
            texts << dialog.Grid()->GetItemText(row, col);
        return texts;
    }

    CPlanCache cache{&CTestBus::BusSend};
};

// Gold has g1 and g2 as valid, 100 + 200 = 300, and g3 and g4 as expired, 300 + 400 = 700. The
// 1000 of g5, state 2, appears in no column. Silver adds only the expired 50.50, so the total row
// shows 3 expired cards with 750.50.
TEST_F(CardBalanceTest, EndingTodayIsExpiredCancelledIsNowhere)
{
    AddPlan("a-gold", "金卡", 10, 90);
    AddPlan("b-silver", "银卡", 10, 95);
    // Today is 2026-03-15.
    AddCard("g1", "G1", "p1", "a-gold", 100, 10);
    AddCard("g2", "G2", "p1", "a-gold", 200, 20, 0, 1, "2026-03-16");
    AddCard("g3", "G3", "p1", "a-gold", 300, 30, 0, 1, "2026-03-15");
    AddCard("g4", "G4", "p1", "a-gold", 400, 40, 0, 1, "2026-03-14");
    AddCard("g5", "G5", "p1", "a-gold", 1000, 0, 0, 2);
    AddCard("s1", "S1", "p2", "b-silver", 50.5, 0, 0, 1, "2025-01-01");
    ASSERT_TRUE(db.Exec("update tessimorbase set consumeall=12.25 where id in ('g1','g4','s1')"));

    CDlgBalance dialog(&CTestBus::BusSend, cache);
    CGridCtrl *grid = dialog.Grid();
    ASSERT_EQ(grid->GetFixedRowCount(), 2);
    // Two header rows, one row for each of the two card types and the total.
    ASSERT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(Row(dialog, 0).mid(0, 6), (QStringList{"会员卡类型", "正常会员卡", "", "", "", "过期会员卡"}));
    EXPECT_EQ(Row(dialog, 1).mid(1, 4), (QStringList{"卡数量", "当前本金余额", "当前赠金余额", "累计消费"}));
    // The heading of the valid cards spans its four figures, columns 1 to 4, and the type heading
    // spans both header rows.
    EXPECT_EQ(grid->GetMergedRange(0, 1).maxCol, 4);
    EXPECT_EQ(grid->GetMergedRange(0, 0).maxRow, 1);
    EXPECT_EQ(Row(dialog, 2), (QStringList{"金卡", "2", "300.00", "30.00", "12.25", "2", "700.00", "70.00", "12.25"}));
    EXPECT_EQ(grid->GetCellName(2, 0), QStringLiteral("a-gold"));
    // A group without cards stays blank, while a group with a card shows a zero sum as 0.00.
    EXPECT_EQ(Row(dialog, 3), (QStringList{"银卡", "", "", "", "", "1", "50.50", "0.00", "12.25"}));
    EXPECT_EQ(Row(dialog, 4), (QStringList{"合计", "2", "300.00", "30.00", "12.25", "3", "750.50", "70.00", "24.50"}));
    for (int col = 0; col < 9; ++col)
        EXPECT_EQ(grid->GetItemBkColour(4, col), QColor(156, 225, 245)) << col;
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(Q8_BUILD_DIR "/card-balance.png")));
}

TEST_F(CardBalanceTest, WithoutAConnectionOnlyTheHeaderShows)
{
    AddPlan("a-gold", "金卡", 10, 90);
    AddCard("g1", "G1", "p1", "a-gold", 100);
    // Takes away a recordset that was already supplied and releases it, so the dialog gets none.
    bus.AddHandler(PM_DB_GET_RECORDSET, [](intptr_t, intptr_t b) {
        auto **rs = reinterpret_cast<IDbRecordset **>(b);
        if (*rs) {
            (*rs)->Release();
            *rs = nullptr;
        }
    });
    CDlgBalance dialog(&CTestBus::BusSend, cache);
    // Only the two header rows: neither a card type nor a total is shown.
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 2);
}

TEST_F(CardBalanceTest, CommandOpensANewWindowEachTime)
{
    MODULE_HANDLE owner = nullptr;
    // Keeps the owner handle, which the commands below have to carry, and deletes the bitmap
    // handed over with the item.
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [&](intptr_t a, intptr_t) {
        const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
        owner = item->owner;
        delete item->bitmap;
    });
    bus.Send(PM_USER_LOGIN);
    ASSERT_NE(owner, nullptr);
    auto windows = [] {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<CDlgBalance *>(widget) && widget->isVisible();
        return count;
    };
    fakes.deniedRights = {1017};
    bus.Send(PM_HOST_COMMAND, 3, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(windows(), 0);
    EXPECT_EQ(boxes, QStringList{"对不起，您无此权限!"});
    fakes.deniedRights.clear();
    bus.Send(PM_HOST_COMMAND, 3, reinterpret_cast<intptr_t>(owner));
    bus.Send(PM_HOST_COMMAND, 3, reinterpret_cast<intptr_t>(owner));
    EXPECT_EQ(windows(), 2);
    QPointer<QWidget> closed;
    // Closing does not delete at once, so the pointers in this list stay valid through the loop.
    // The tracked pointer ends on the last window closed.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CDlgBalance *>(widget) && widget->isVisible()) {
            closed = widget;
            widget->close();
        }
    }
    // No event loop runs in the test, so the pending deletions are carried out by hand; only then
    // does the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "a closed window deletes itself";
    EXPECT_EQ(windows(), 0);
}

} // namespace
