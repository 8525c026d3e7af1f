// Two workstations on one database: a patient registered at the first desk
// appears in the second desk's work list and quick search, and a visit record
// written for him at the first desk in the second desk's open record browser.
#include "refundsetting.h"
#include "testdatabase.h"
#include "twodesks.h"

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

} // namespace
