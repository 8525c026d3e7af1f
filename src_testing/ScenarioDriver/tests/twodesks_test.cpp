// Two workstations on one database: a patient registered at the first desk
// appears in the second desk's work list and quick search, and a visit record
// written for him at the first desk in the second desk's open record browser.
#include "refundsetting.h"
#include "testdatabase.h"
#include "twodesks.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

TEST(TwoDesksTest, PatientRegisteredAtOneDeskAppearsAtTheOther)
{
    CTestDatabase db(QStringLiteral("scenario_two_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("first-desk"), QStringLiteral("second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM patient")), QStringLiteral("1"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, t.ZS FROM treatment t JOIN patient p ON p.id = t.patient")),
              QList<QStringList>({{QStringLiteral("王小明"), QStringLiteral("右上前牙折断一天")}}));
}

// Stock-outs of one batch saved at both desks at once: the batch, the item
// and the ledger agree, and no line or sheet is lost or doubled.
TEST(TwoDesksTest, StockOutsOfOneBatchAtBothDesksEqualTheLedger)
{
    CTestDatabase db(QStringLiteral("scenario_stockdesks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("stockdesks-first"), QStringLiteral("stockdesks-second")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    const QString item = db.Value(QStringLiteral("SELECT id FROM rescode WHERE name='纱布'"));
    ASSERT_FALSE(item.isEmpty());
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT type, quantity, batch FROM resinfo WHERE res='%1' ORDER BY type, quantity").arg(item)),
              QList<QStringList>({{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("B1")},
                                  {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("B1")},
                                  {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("B1")},
                                  {QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("B1")}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT quantity FROM rescode_mx WHERE resid='%1' AND no='B1'").arg(item)), QStringLiteral("4"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT quantity FROM rescode WHERE id='%1'").arg(item)), QStringLiteral("4"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(DISTINCT serial) FROM store_sheet")), QStringLiteral("4"));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM store_sheet")), QStringLiteral("4"));
}

// One store at two desks: a use and its undo at the first desk show at once
// in the second's 医生库房; the second desk's count of 纱布, listed before the
// first desk counted it, is refused and writes nothing.
TEST(TwoDesksTest, StoreUsesShowAtOnceAndAStaleCountIsRefused)
{
    CTestDatabase db(QStringLiteral("scenario_itemwalk_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("itemwalk-first-desk"), QStringLiteral("itemwalk-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT i.quantity, r.quantity FROM resInfo i JOIN resCode r ON r.id = i.res "
                                     "WHERE i.type = 5 AND r.name = '纱布'")),
              (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("7")}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT type, quantity FROM resUse ORDER BY type")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("2"), QStringLiteral("2")}}));
}

// An appointment drawn, moved, confirmed and deleted at the first desk, each
// change seen at the second; registering its patient at the second marked
// it arrived at both. What stays: the patient's visit and the log rows.
TEST(TwoDesksTest, AppointmentChangedAtOneDeskShowsAtTheOther)
{
    CTestDatabase db(QStringLiteral("scenario_bookingdesks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("bookingdesks-first"), QStringLiteral("bookingdesks-second")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM booking")), QStringLiteral("0"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT oper, token FROM operlog WHERE obj = '预约' ORDER BY id")),
              (QList<QStringList>{{QStringLiteral("新增"), QStringLiteral("20513")},
                                  {QStringLiteral("修改"), QStringLiteral("20514")},
                                  {QStringLiteral("修改"), QStringLiteral("20514")},
                                  {QStringLiteral("删除"), QStringLiteral("20515")}}));
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM patlog l JOIN patient p ON p.id = l.patient "
                                      "WHERE p.name = '钱约会'")),
              QStringLiteral("1"));
}

// A refund asked for and approved at one desk turns "已退费" in the other
// desk's open refund review.
TEST(TwoDesksTest, RefundApprovedAtOneDeskShowsInTheOthersReview)
{
    CTestDatabase db(QStringLiteral("scenario_refundwalk_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(SwitchRefundsOn(db)) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("refundwalk-first-desk"), QStringLiteral("refundwalk-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT f.fee_fact, f.fact_creditcard, f.ispayed, r.type FROM receipt f "
                                     "JOIN receipt r ON r.id = f.original")),
              QList<QStringList>({{QStringLiteral("-120"), QStringLiteral("-40"), QStringLiteral("1"),
                                   QStringLiteral("3")}}));
}

// Both desks opened the adjustment of one paid receipt; the second desk's
// save, after the first desk's, was refused and changed nothing.
TEST(TwoDesksTest, AdjustmentSavedAtOneDeskTurnsAwayTheOthers)
{
    CTestDatabase db(QStringLiteral("scenario_adjustwalk_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("adjustwalk-first-desk"), QStringLiteral("adjustwalk-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT fee_fact, fact_cash, fact_creditcard FROM receipt WHERE fee_fact <> 0")),
              QList<QStringList>({{QStringLiteral("120"), QStringLiteral("100"), QStringLiteral("20")}}));
}

// The receipt priced at the first desk reached the second desk's unpaid list
// by messaging; it is stored once, unpaid, with its line.
TEST(TwoDesksTest, ReceiptPricedAtOneDeskArrivesAtTheOthersCheckoutDesk)
{
    CTestDatabase db(QStringLiteral("scenario_chargewalk_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("chargewalk-first-desk"), QStringLiteral("chargewalk-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, r.fee_need, r.ispayed, d.name FROM receipt r JOIN patient p ON "
                                     "p.id = r.Client JOIN detail d ON d.receipt = r.id")),
              (QList<QStringList>{{QStringLiteral("王小明"), QStringLiteral("50"), QStringLiteral("0"),
                                   QStringLiteral("拆线")}}));
}

// A prescription written at one desk shows in the other desk's open
// prescriptions view of the same patient.
TEST(TwoDesksTest, PrescriptionWrittenAtOneDeskShowsInTheOthersOpenView)
{
    CTestDatabase db(QStringLiteral("scenario_rxview_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("rxview-first-desk"), QStringLiteral("rxview-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, d.name, d.quantity FROM prescription x JOIN patient p ON p.id = x.patient "
                                     "JOIN prescription_detail d ON d.prescription = x.id")),
              (QList<QStringList>{{QStringLiteral("王小明"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("10")}}));
}

// Chat in broadcast mode: the second desk lists the first desk's user after
// 刷新 and hears its line to everybody; its private line opens a window at
// the first desk. Nothing of it is stored.
TEST(TwoDesksTest, ChatLinesTravelBothWays)
{
    CTestDatabase db(QStringLiteral("scenario_chat_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CTwoDesks desks;
    if (!desks.Run(db, QStringLiteral("chat-first-desk"), QStringLiteral("chat-second-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
}

// Another branch's receipt of 王小明, with its line, kept at the head office.
bool StoreOtherBranchesReceipt(CTestDatabase &branch, CTestDatabase &head)
{
    const QString patient = branch.Value(QStringLiteral("SELECT id FROM patient WHERE name = '王小明'"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return !patient.isEmpty()
           && head.Exec(QStringLiteral("INSERT INTO receipt(id, Client, date, fee_total, fee_need, fee_fact, ispayed, section) "
                                       "VALUES('hq-receipt-1', '%1', '%2', 88, 88, 88, 1, 'chain-branch-2')")
                            .arg(patient, today))
           && head.Exec(QStringLiteral("INSERT INTO detail(id, receipt, name, price, quantity, fee, section) "
                                       "VALUES('hq-line-1', 'hq-receipt-1', '洗牙', 88, 1, 88, 'chain-branch-2')"));
}


// The second desk is the branch's transfer station, on a head office's
// database: 远程刷新 at the first desk brings another branch's receipt of
// 王小明 into 收费信息, and the day's changes reach the head office under
// this branch's id.
TEST(TwoDesksTest, TransferStationServesTheBranchFromTheHeadOffice)
{
    CTestDatabase db(QStringLiteral("scenario_transfer_branch")), head(QStringLiteral("scenario_transfer_head"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(head.IsReady()) << head.LastError().toStdString();
    ASSERT_TRUE(SwitchChainModeOn(db)) << db.LastError().toStdString();
    CTwoDesks desks;
    desks.ServeFromHeadOffice(db, head, [&db, &head] { return StoreOtherBranchesReceipt(db, head); });
    if (!desks.Run(db, QStringLiteral("transfer-branch-desk"), QStringLiteral("transfer-station-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT r.id, r.section, d.id, d.section FROM receipt r JOIN detail d ON d.receipt = r.id")),
              (QList<QStringList>{{"hq-receipt-1", "chain-branch-2", "hq-line-1", "chain-branch-2"}}));
    EXPECT_EQ(head.Rows(QStringLiteral("SELECT section FROM patient WHERE name = '王小明'")),
              (QList<QStringList>{{"chain-branch-1"}}))
        << head.LastError().toStdString();
}

} // namespace
