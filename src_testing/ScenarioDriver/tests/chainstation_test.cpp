// A branch desk served by a real transfer station (the second desk, with the
// head office's database as its Ralliste/HeadOffice), each in a network
// namespace of its own: a member card of a head-office type is fetched from
// the head office before its recharge, and the quick search's remote query
// brings a patient of another branch; the desk opens a card of the branch's
// own, which the head office then holds whole. A second branch, which took a
// payment on the same card before either carry, is carried after it by a
// transfer station of its own.
#include "bus.h"
#include "q8run.h"
#include "refundsetting.h"
#include "testdatabase.h"
#include "twodesks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QString DaysAgo(int days)
{
    return QDateTime::currentDateTime().addDays(-days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// 王小明's card of the head office's type 总部金卡: the head office knows
// 500.00 (opened with 100, 400 recharged at another branch), the branch's
// copy, filed under the head office, still 100.00. 张远方 is a patient of
// another branch. The branch's own card type 分店金卡, for the card it opens.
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
           && branch.Exec(QStringLiteral("INSERT INTO membercat(id, catname, feeratio, type, bActive, bEdit) "
                                         "VALUES('branch-type-1', '分店金卡', 100, 10, 1, 1)"))
           && branch.Exec(card.arg(patient, DaysAgo(60), DaysAgo(3), QStringLiteral("100"), QStringLiteral("总部")))
           && head.Exec(card.arg(patient, DaysAgo(60), DaysAgo(1), QStringLiteral("500"), QString()))
           && head.Exec(QStringLiteral("INSERT INTO tessimoroper(id, cardid, code, patientid, operdate, opertype, operfee, section) "
                                       "VALUES('hq-oper-0', 'hq-card-1', 'H0001', '%1', '%2', 1, 100, ''),"
                                       "('hq-oper-1', 'hq-card-1', 'H0001', '%1', '%3', 2, 400, 'chain-branch-2')")
                            .arg(patient, DaysAgo(60), DaysAgo(1)))
           && head.Exec(QStringLiteral("INSERT INTO patient(id, name, mobile, section) "
                                       "VALUES('hq-patient-1', '张远方', '13900001111', 'chain-branch-2')"));
}

// chain-branch-2 fetched the card at 500 as well and took a payment of 20
// on it before either branch carried: its copy says 480, its operation
// waits in its queue. Written once its station has made the tables, in one
// transaction, so a carry sees all of it or none.
bool PayWithTheCardAtTheSecondBranch(CTestDatabase &branch2, CTestDatabase &head)
{
    const QList<QStringList> card =
        head.Rows(QStringLiteral("SELECT patientid, startdate FROM tessimorbase WHERE id = 'hq-card-1'"));
    if (card.size() != 1)
        return false;
    const QString payment = QStringLiteral("INSERT INTO tessimoroper(id, cardid, code, patientid, operdate, opertype, "
                                           "operfee, consumefee, section) VALUES('b2-oper-1', 'hq-card-1', 'H0001', "
                                           "'%1', '%2', 3, 20, 20, '')")
                                .arg(card[0][0], DaysAgo(0));
    const bool written =
        branch2.Exec(QStringLiteral("BEGIN"))
        && branch2.Exec(QStringLiteral("INSERT INTO membercat(id, catname, feeratio, type, bActive, bEdit) "
                                       "VALUES('hq-type-1', '总部金卡', 100, 10, 1, 0)"))
        && branch2.Exec(QStringLiteral("INSERT INTO tessimorbase(id, cardid, code, patientid, name, membercat, startdate, "
                                       "lastdate, state, curcurrency, consumeall, section) VALUES('hq-card-1', 'hq-card-1', "
                                       "'H0001', '%1', '王小明', 'hq-type-1', '%2', '%3', 1, 480, 20, '总部')")
                            .arg(card[0][0], card[0][1], DaysAgo(0)))
        && branch2.Exec(payment)
        && branch2.Exec(QStringLiteral("INSERT INTO Ralliste(appId, token) VALUES('b2-oper-1', %1)").arg(NET_CARD_OPERATION_ADDED))
        && branch2.Exec(QStringLiteral("COMMIT"));
    if (!written)
        branch2.Exec(QStringLiteral("ROLLBACK"));
    return written;
}

bool WaitForFile(const QString &path, int seconds)
{
    for (int i = 0; i < seconds * 5 && !QFile::exists(path); ++i)
        QThread::msleep(200);
    return QFile::exists(path);
}

// The second branch's station: a Q8 on this machine (messaging kept on it),
// carrying its queue to the head office on its own minute.
void CarryTheSecondBranch(CTestDatabase &branch2, CTestDatabase &head)
{
    const QString scenario = QStringLiteral("transfer-station-desk");
    ASSERT_TRUE(SetParameters(branch2, {{QStringLiteral("IsChainMode"), QStringLiteral("1")},
                                        {QStringLiteral("LocalDomainID"), QStringLiteral("chain-branch-2")}}));
    CQ8Run station(branch2);
    ASSERT_EQ(station.Error(), QString());
    ASSERT_TRUE(station.SetConfigValues(QStringLiteral("Ralliste"), {{QStringLiteral("bTransfer"), QStringLiteral("true")}})
                && station.SetConfigValues(QStringLiteral("Ralliste/HeadOffice"), head.ConnectionValues()));
    QTemporaryDir meet;
    ASSERT_TRUE(station.Start(scenario, QString(), {{QStringLiteral("Q8_SCENARIO_MEET"), meet.path()}}));
    const bool ready = WaitForFile(QDir(meet.path()).filePath(QStringLiteral("ready")), 120);
    EXPECT_TRUE(ready && PayWithTheCardAtTheSecondBranch(branch2, head)) << branch2.LastError().toStdString();
    const QString carried = QStringLiteral("SELECT COUNT(*) FROM tessimoroper WHERE id = 'b2-oper-1'");
    for (int i = 0; ready && i < 150 && head.Value(carried) != QLatin1String("1"); ++i)
        QThread::sleep(1);
    QFile told(QDir(meet.path()).filePath(QStringLiteral("transfer checked")));
    EXPECT_TRUE(told.open(QIODevice::WriteOnly));
    told.close();
    const CQ8Run::Result result = station.Wait(CTwoDesks::kLimitSeconds);
    std::cout << result.output.toStdString() << std::flush;
    EXPECT_TRUE(result.Passed(scenario)) << result.Report(scenario, CTwoDesks::kLimitSeconds).toStdString();
}

TEST(ChainStationTest, BranchDeskRechargesAHeadOfficeCardAndFindsAnotherBranchsPatient)
{
    CTestDatabase db(QStringLiteral("scenario_chain_branch")), head(QStringLiteral("scenario_chain_head")),
        branch2(QStringLiteral("scenario_chain_branch2"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(head.IsReady()) << head.LastError().toStdString();
    ASSERT_TRUE(branch2.IsReady()) << branch2.LastError().toStdString();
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
    // The card opened at the branch, which the head office never saw, with
    // every column its table has (cardid, which its record does not list).
    const QString opened = QStringLiteral("SELECT id, code, name, cardid, membercat FROM tessimorbase WHERE code = 'B0001'");
    ASSERT_EQ(db.Rows(opened).size(), 1);
    EXPECT_EQ(head.Rows(opened), db.Rows(opened)) << head.LastError().toStdString();
    EXPECT_EQ(head.Value(QStringLiteral("SELECT section FROM tessimorbase WHERE code = 'B0001'")), "chain-branch-1");

    // The second branch's payment, made on 500 before the first branch's
    // carry, carried after it: copied figures would leave its 480 there.
    CarryTheSecondBranch(branch2, head);
    EXPECT_EQ(head.Rows(QStringLiteral("SELECT curcurrency, consumeall, section FROM tessimorbase WHERE id = 'hq-card-1'")),
              (QList<QStringList>{{"580", "20", ""}}))
        << head.LastError().toStdString();
    EXPECT_EQ(head.Rows(QStringLiteral("SELECT operfee, opertype, section FROM tessimoroper WHERE cardid = 'hq-card-1' "
                                       "ORDER BY operfee, opertype, section")),
              (QList<QStringList>{{"20", "3", "chain-branch-2"}, {"100", "1", ""}, {"100", "2", "chain-branch-1"},
                                  {"400", "2", "chain-branch-2"}}));
}

} // namespace
