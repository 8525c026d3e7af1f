// The first-visit share of 每日门店收费 read from its kept summary: after each
// kind of change to the receipts or to the visits the summary equals its
// rebuild, and the share of every range equals the plain statement over the
// receipts and the visits.
#include "chargefixture.h"

#include "chargestatqueries.h"
#include "firsttakings.h"
#include "keptrows.h"
#include "sqlquote.h"

namespace {

// Both days belong to the range.
struct ShareRange {
    QDate begin, end;
};

// A month, a range cut across months, one day, a day without first visits and the year.
const ShareRange kShareRanges[] = {
    {QDate(2026, 3, 1), QDate(2026, 3, 31)}, {QDate(2026, 2, 20), QDate(2026, 3, 10)},
    {QDate(2026, 3, 5), QDate(2026, 3, 5)},  {QDate(2026, 3, 20), QDate(2026, 3, 20)},
    {QDate(2026, 1, 1), QDate(2026, 12, 31)},
};

// Checks a summary kept by triggers in two ways: against its own rebuild, and through the window's
// statement against a plain query over receipt and patlog. SetUp writes a small history of three
// patients and then installs the summary; the test changes the rows step by step and calls
// ExpectShareAsTheRows after each step.
class ChargeFirstTakingsTest : public ChargeTablesTest {
protected:
    void SetUp() override
    {
        ChargeTablesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec("CREATE TABLE patlog (id char(32) PRIMARY KEY, patient char(32), section char(32) default "
                            "'', bOrigin int default 0, start_patient varchar(19) default '', "
                            "KEY patient_start (patient, start_patient))"));
        // P1 first came on 3-05 and again on 4-02, P2 on 2-25 (a receipt before it), P3 never.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog VALUES ('V1','P1','',1,'2026-03-05 09:00:00'), "
                            "('V2','P1','',0,'2026-03-20 09:00:00'), ('V3','P1','B1',1,'2026-04-02 10:00:00'), "
                            "('V4','P2','B1',1,'2026-02-25 08:00:00'), ('V5','P3','',0,'2026-03-05 11:00:00')"));
        // A receipt counts when its patient has a first visit anywhere in the range, even a later
        // one. For 2-20 to 3-10 that gives 100 + 12.25 = 112.25 for the empty section and 30 for
        // B1, from R4 paid five days before P2's first visit. Over the year P1 has two first
        // visits, and R1 must still count once.
        ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Client, section, oper_time, ispayed, iscancel, type, fee_fact) "
                            "VALUES ('R1','P1','','2026-03-05 10:00:00',1,0,0,100), "
                            "('R2','P1','B1','2026-03-20 10:00:00',1,0,0,40.5), "
                            "('R3','P1','','2026-04-02 12:00:00',1,0,0,60), "
                            "('R4','P2','B1','2026-02-20 09:00:00',1,0,0,30), "
                            "('R5','P2','B1','2026-03-01 09:00:00',0,0,0,25), "
                            "('R6','P3','','2026-03-05 12:00:00',1,0,0,70), "
                            "('R7','P2','','2026-03-10 09:00:00',1,0,0,12.25)"));
        // Installed over rows that are already there, so the first comparison, after a statement
        // that changes nothing, tests the initial filling and the later ones test the triggers.
        ASSERT_NO_FATAL_FAILURE(KeepFirstTakings());
    }

    // The share of a range as the window reads it and as the receipts give it.
    void ExpectShareAsTheRows(const char *after)
    {
        const KeptRows rows = ReadKeptRows(db, FirstTakings::Summary());
        // Two empty lists would be equal as well, so the comparison below means something only
        // when the summary holds rows.
        ASSERT_FALSE(rows.kept.isEmpty()) << after;
        EXPECT_EQ(rows.kept, rows.rebuilt) << "the summary after " << after;
        for (const ShareRange &range : kShareRanges) {
            const QString begin = SqlQuote(range.begin.toString(QStringLiteral("yyyy-MM-dd")));
            // Times are compared as text, and } sorts after the space that follows the day:
            // '2026-03-31 23:59:59' is still within '2026-03-31}', while '2026-04-01' is beyond
            // it.
            const QString end = SqlQuote(range.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("}"));
            const QString plain =
                QStringLiteral("select section, cast(sum(fee_fact) as decimal(18,2)) from receipt where oper_time>=%1 and oper_time<=%2 and "
                               "iscancel=0 and ispayed=1 and Client in (select patient from patlog where bOrigin=1 "
                               "and start_patient>=%1 and start_patient<=%2) group by section order by 1")
                    .arg(begin, end);
            // The window's statement is wrapped so that both sides give the same two columns, with
            // the same decimals and order. A section without takings must be missing from both,
            // not zero in one.
            const QString read = QStringLiteral("select section, cast(first as decimal(18,2)) from (%1) s order by 1")
                                     .arg(ChargeStatQueries::TakingsByBranchStatements(range.begin, range.end)
                                              .firstVisitTakings);
            EXPECT_EQ(db.Rows(read), db.Rows(plain))
                << "after " << after << ", " << range.begin.toString().toStdString() << " to "
                << range.end.toString().toStdString();
        }
    }
};

TEST_F(ChargeFirstTakingsTest, ShareIsTheReceiptsOwnAfterEachKindOfChange)
{
    // The steps build on each other, so their order matters. V2 starts as a repeat visit and gets
    // the first mark in the third step, which is what makes its later deletion the loss of a first
    // visit. V6 is inserted before it is handed to P2, and the refund R8 names R7.
    const struct {
        const char *change;
        const char *sql;
    } changes[] = {
        {"nothing", "DO 0"},
        {"a new visit marked first", "INSERT INTO patlog VALUES ('V6','P3','B1',1,'2026-03-05 08:00:00')"},
        {"a visit's first mark moved", "UPDATE patlog SET bOrigin=IF(id='V1',0,1) WHERE id IN ('V1','V2')"},
        {"a first visit's day moved", "UPDATE patlog SET start_patient='2026-03-01 07:00:00' WHERE id='V4'"},
        {"a first visit given to another patient", "UPDATE patlog SET patient='P2' WHERE id='V6'"},
        {"a receipt paid", "UPDATE receipt SET ispayed=1 WHERE id='R5'"},
        {"a receipt voided", "UPDATE receipt SET iscancel=1 WHERE id='R2'"},
        {"a refund", "INSERT INTO receipt (id, Client, section, oper_time, ispayed, iscancel, type, fee_fact, original) "
                     "VALUES ('R8','P2','B1','2026-03-11 09:00:00',1,0,3,-12.25,'R7')"},
        {"a receipt moved to another day, branch and patient",
         "UPDATE receipt SET oper_time='2026-03-06 09:00:00', section='B1', Client='P1' WHERE id='R6'"},
        {"a first visit deleted", "DELETE FROM patlog WHERE id='V2'"},
        {"a receipt deleted", "DELETE FROM receipt WHERE id='R1'"},
        {"a patient's receipts and first visits in one statement each",
         "UPDATE receipt r JOIN patlog v ON v.patient=r.Client SET r.fee_fact=r.fee_fact+1 WHERE v.id='V3'"},
    };
    // The last step changes several receipts at once: by then P1 has R2, R3 and the moved R6, so
    // R3 goes from 60 to 61 and R6 from 70 to 71, while R2 is voided and stays out of the share.
    for (const auto &c : changes) {
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.sql))) << c.change << ": " << db.LastError().toStdString();
        ExpectShareAsTheRows(c.change);
    }
}

} // namespace
