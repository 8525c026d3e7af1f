// A branch desk served by a real transfer station (the second desk, with the
// head office's database as its Ralliste/HeadOffice), each in a network
// namespace of its own: a member card of a head-office type is fetched from
// the head office before its recharge, and the quick search's remote query
// brings a patient of another branch.
#include "refundsetting.h"
#include "testdatabase.h"
#include "twodesks.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QString DaysAgo(int days)
{
    return QDateTime::currentDateTime().addDays(-days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// 王小明's card of the head office's type 总部金卡: the head office knows
// 500.00 (opened with 100, 400 recharged at another branch), the branch's
// copy, filed under the head office, still 100.00. 张远方 is a patient of
// another branch.
bool StoreHeadOfficeCardAndPatient(CTestDatabase &branch, CTestDatabase &head)
{
    const QString patient = branch.Value(QStringLiteral("SELECT id FROM patient WHERE name = '王小明'"));
    if (patient.isEmpty())
        return false;
    const QString type = QStringLiteral("INSERT INTO membercat(id, catname, feeratio, type, bActive, bEdit) "
                                        "VALUES('hq-type-1', '总部金卡', 100, 10, 1, 0)");
    const QString card = QStringLiteral("INSERT INTO tessimorbase(id, cardid, code, patientid, name, membercat, startdate, "
                                        "lastdate, state, curcurrency, section) VALUES('hq-card-1', 'hq-card-1', 'H0001', "
                                        "'%1', '王小明', 'hq-type-1', '%2', '%3', 1, %4, '%5')");
    return branch.Exec(type) && head.Exec(type)
           && branch.Exec(card.arg(patient, DaysAgo(60), DaysAgo(3), QStringLiteral("100"), QStringLiteral("总部")))
           && head.Exec(card.arg(patient, DaysAgo(60), DaysAgo(1), QStringLiteral("500"), QString()))
           && head.Exec(QStringLiteral("INSERT INTO tessimoroper(id, cardid, code, patientid, operdate, opertype, operfee, section) "
                                       "VALUES('hq-oper-0', 'hq-card-1', 'H0001', '%1', '%2', 1, 100, ''),"
                                       "('hq-oper-1', 'hq-card-1', 'H0001', '%1', '%3', 2, 400, 'chain-branch-2')")
                            .arg(patient, DaysAgo(60), DaysAgo(1)))
           && head.Exec(QStringLiteral("INSERT INTO patient(id, name, mobile, section) "
                                       "VALUES('hq-patient-1', '张远方', '13900001111', 'chain-branch-2')"));
}

TEST(ChainStationTest, BranchDeskRechargesAHeadOfficeCardAndFindsAnotherBranchsPatient)
{
    CTestDatabase db(QStringLiteral("scenario_chain_branch")), head(QStringLiteral("scenario_chain_head"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(head.IsReady()) << head.LastError().toStdString();
    ASSERT_TRUE(SwitchChainModeOn(db)) << db.LastError().toStdString();
    CTwoDesks desks;
    desks.ServeFromHeadOffice(db, head, [&db, &head] { return StoreHeadOfficeCardAndPatient(db, head); });
    if (!desks.Run(db, QStringLiteral("chain-card-branch-desk"), QStringLiteral("transfer-station-desk")))
        GTEST_SKIP() << desks.SkipReason().toStdString();

    // The branch: the head office's card recharged from 500, its operations
    // with their owners' sections, the other branch's patient kept as such.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT curcurrency, section FROM tessimorbase WHERE id = 'hq-card-1'")),
              (QList<QStringList>{{"600", "总部"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT operfee, opertype, section FROM tessimoroper WHERE cardid = 'hq-card-1' "
                                     "ORDER BY operfee, opertype")),
              (QList<QStringList>{{"100", "1", "总部"}, {"100", "2", ""}, {"400", "2", "chain-branch-2"}}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT id, section FROM patient WHERE name = '张远方'")),
              (QList<QStringList>{{"hq-patient-1", "chain-branch-2"}}));
    // The head office: the card, carried with its recharge, as the head
    // office's own again, its balance the sum of its operations there; the
    // recharge under this branch.
    EXPECT_EQ(head.Rows(QStringLiteral("SELECT curcurrency, section FROM tessimorbase WHERE id = 'hq-card-1'")),
              (QList<QStringList>{{"600", ""}}))
        << head.LastError().toStdString();
    EXPECT_EQ(head.Rows(QStringLiteral("SELECT operfee, section FROM tessimoroper WHERE cardid = 'hq-card-1' "
                                       "ORDER BY operfee, section")),
              (QList<QStringList>{{"100", ""}, {"100", "chain-branch-1"}, {"400", "chain-branch-2"}}));
}

} // namespace
