// Two workstations on one database: a patient registered at the first desk
// appears in the second desk's work list and quick search, and a visit record
// written for him at the first desk in the second desk's open record browser.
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

} // namespace
