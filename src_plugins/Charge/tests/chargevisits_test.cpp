// 每日门店收费 and 财务报告 count visits from the visits' kept summary: each
// count must be what the plainest statement over the visits gives, whatever
// was changed since.
#include "chargefixture.h"

#include "chargestatqueries.h"
#include "financialreportqueries.h"
#include "recordsetlease.h"

namespace {

// Compares two ways of counting the same visits: the statements and queries of the reports, and a
// plain count over patlog. No expected number is written down, so a new kind of change needs just
// one more statement in the test's list.
class ChargeVisitsTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id char(32) PRIMARY KEY, patient char(32) NOT NULL default '', "
                            "doctor char(32) NOT NULL default '', section char(32) NOT NULL default '', favorit "
                            "char(32) NOT NULL default '', bOrigin tinyint(1) NOT NULL default 0, start_patient "
                            "varchar(19) NOT NULL default '')"));
        // Called once the table exists and before its first row, so the visits inserted below are
        // already changes the counts have to follow.
        ASSERT_NO_FATAL_FAILURE(KeepVisits());
        // The visits sit on the edges of March: v1 on its first second, v7 one second before it,
        // v8 on the first second of April. v5 has a day without a time and kind 2, and v6 has no
        // day at all.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,doctor,section,favorit,bOrigin,start_patient) VALUES "
                            "('v1','D1','B1','D1',1,'2026-03-01 00:00:00'),('v2','D1','B1','',0,'2026-03-15 23:59:59'),"
                            "('v3','D2','B2','',1,'2026-03-15 09:00:00'),('v4','','B1','',1,'2026-03-15 10:00:00'),"
                            "('v5','D2','','',2,'2026-03-16'),('v6','D1','B2','',0,''),"
                            "('v7','D1','B1','',0,'2026-02-28 23:59:59'),('v8','D2','B1','',1,'2026-04-01 00:00:00')"));
    }

    // The financial report's counts for a staff choice and branch, as the summary gives them.
    QString FinancialCounts(const FinancialReportQueries::Request &request)
    {
        CRecordsetLease rs(&CTestBus::BusSend);
        const FinancialReportQueries::Visits visits = FinancialReportQueries::CountVisits(rs.Get(), request);
        return QStringLiteral("%1/%2").arg(visits.first).arg(visits.returning);
    }

    // The same from the visits.
    QString PlainCounts(const QString &where)
    {
        // Whatever kind is not 1 counts as returning, so v5 with its 2 does. A sum over no rows is
        // NULL, and ifnull turns it into the 0 that a count would give.
        return db.Value("select concat(ifnull(sum(bOrigin=1),0),'/',ifnull(sum(bOrigin<>1),0)) from patlog where " + where);
    }

    void ExpectCountsAsThePlainest(const char *after)
    {
        const ChargeStatQueries::TakingsStatements statements =
            ChargeStatQueries::TakingsByBranchStatements(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // The upper bound ends in "}", which sorts after the blank before a time: "2026-03-31
        // 20:00:00" is still below it and "2026-04-01 00:00:00" is not. Groups come in no set
        // order, hence the sorting on both sides.
        EXPECT_EQ(db.Rows(statements.visits + " order by 1,2"),
                  db.Rows("select section, bOrigin, count(*) as number from patlog where start_patient>='2026-03-01' "
                          "and start_patient<='2026-03-31}' group by section, bOrigin order by 1,2"))
            << "每日门店收费 after " << after;
        const QString range = QStringLiteral("start_patient>='2026-03-01' and start_patient<='2026-03-31}'");
        const struct {
            // The first four values go into the request; plain says the same as one condition on
            // patlog. With allStaff false, an empty staff id means the visits without a doctor,
            // not every doctor's.
            bool allStaff;
            const char *staff, *scope, *branch, *plain;
        } choices[] = {
            {true, "", "1=1", "1=1", "1=1"},
            {false, "D1", "1=1", "1=1", "doctor='D1'"},
            {false, "", "1=1", "patlog.section='B1'", "doctor='' and section='B1'"},
            {true, "", "patlog.doctor IN('D2','')", "patlog.section<>'B2'", "doctor IN('D2','') and section<>'B2'"},
        };
        // On the seeded rows the first choice gives "3/2" (v1, v3 and v4 against v2 and v5), and
        // the last gives "1/1": v4 and v5, since v3 belongs to B2 and v8 lies in April.
        for (const auto &c : choices) {
            FinancialReportQueries::Request request;
            request.begin = QDate(2026, 3, 1);
            request.end = QDate(2026, 3, 31);
            request.staffColumn = QStringLiteral("Server");
            request.allStaff = c.allStaff;
            request.staffId = QString::fromLatin1(c.staff);
            request.visitScope = QString::fromLatin1(c.scope);
            request.visitBranch = QString::fromLatin1(c.branch);
            EXPECT_EQ(FinancialCounts(request), PlainCounts(range + " and " + QString::fromLatin1(c.plain)))
                << "财务报告 after " << after << " for " << c.plain;
        }
    }
};

TEST_F(ChargeVisitsTest, VisitCountsAreTheVisitsOwnAfterEachKindOfChange)
{
    // The changes build on each other and are not undone: v9, added second, is deleted by the last
    // one. "DO 0" changes nothing and so checks the seeded rows themselves.
    const struct {
        const char *change;
        const char *sql;
    } changes[] = {
        {"nothing", "DO 0"},
        {"a visit added", "INSERT INTO patlog(id,doctor,section,bOrigin,start_patient) VALUES "
                          "('v9','D1','B2',1,'2026-03-31 20:00:00')"},
        {"a day moved out of the range", "UPDATE patlog SET start_patient='2026-04-01 08:00:00' WHERE id='v2'"},
        {"a day moved into the range", "UPDATE patlog SET start_patient='2026-03-02 08:00:00' WHERE id='v7'"},
        {"a doctor and a branch changed", "UPDATE patlog SET doctor='', section='B2' WHERE id='v3'"},
        {"a kind changed", "UPDATE patlog SET bOrigin=0 WHERE id='v1'"},
        {"visits deleted", "DELETE FROM patlog WHERE id IN ('v4','v9')"},
    };
    for (const auto &c : changes) {
        // Stops at the first statement that fails, since the later ones would run on a state they
        // were not written for.
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.sql))) << c.change << ": " << db.LastError().toStdString();
        ExpectCountsAsThePlainest(c.change);
    }
}

} // namespace
