// The day summary against the rows after each kind of change a writer makes
// to receipts and lines, in the shapes the writers send them: the desks'
// saves, pays and voids, the transfer station's copies (in any order, as
// replacements too), a patient's deletion, an import's statements. The
// fixture's tear-down compares it with the rows after every charge test too.
#include "chargefixture.h"

#include "dayitems.h"

namespace {

// The summaries are kept by database triggers, so these tests write to the receipt, detail and
// repayment tables with plain SQL and then compare the summary tables with what the rows add up
// to.
class ChargeDayItemsTest : public ChargeTablesTest {
protected:
    // Two paid receipts of one day at two branches (one dated the day
    // before it was paid), an unpaid one and a voided one, with lines of two
    // items.
    void AddBase()
    {
        // R2 is paid on the 10th but dated the 9th, so a summary that mixed up the paid day and
        // the stored date would show it. R1 and R2 share the nurse N1 at different branches, which
        // must still give two staff rows.
        ASSERT_TRUE(db.Exec("INSERT INTO receipt (id, Client, Server, Business, Receiver, assist_server, oper_time, "
                            "date, ispayed, iscancel, section) "
                            "VALUES ('R1', 'P1', 'D1', 'N1', 'C1', '', '2026-03-10 09:00:00', '20260310', 1, 0, ''), "
                            "('R2', 'P2', 'D2', 'N1', 'C2', 'A2', '2026-03-10 10:00:00', '20260309', 1, 0, 'B2'), "
                            "('U1', 'P1', 'D1', 'N2', 'C1', '', '', '20260310', 0, 0, ''), "
                            "('V1', 'P3', 'D1', 'N1', 'C1', '', '2026-03-09 11:00:00', '20260309', 1, 1, '')"));
        // The amounts are chosen for their fractions: 100.005 must come back as 100.0050, so sums
        // rounded to two places would fail. L1 and L3 agree in name, category and finance2, so
        // they fall into one summary row as soon as their receipts agree too.
        ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, category, finance2, quantity, discount_fee, fact_pay) "
                            "VALUES ('L1', 'R1', '补牙', 'T', 'F1', 1, 100, 80), ('L2', 'R1', '洁牙', 'T', '', 2, 0.1, 0.2), "
                            "('L3', 'R2', '补牙', 'T', 'F1', 1, 100.005, 100.005), ('L4', 'U1', '补牙', 'T', 'F1', 1, 50, 0), "
                            "('L5', 'V1', '冠', 'P', '', 1, 300, 300)"));
        // P1 and P2 belong to the same receipt and item and must merge into one row of two lines,
        // 20 + 0.005 = 20.0050.
        ASSERT_TRUE(db.Exec("INSERT INTO repayment (id, receipt, name, category, fact_pay) VALUES "
                            "('P1', 'R1', '补牙', 'T', 20), ('P2', 'R1', '补牙', 'T', 0.005), ('P3', 'R2', '洁牙', 'T', 7), "
                            "('P4', 'U1', '补牙', 'T', 50), ('P5', 'V1', '冠', 'P', 300)"));
    }
};

// Each case starts from the same base rows, runs its statements and compares all the summaries
// with the rows. The base itself is checked against written-out figures first, so that a
// comparison which agrees with itself by mistake would not go unnoticed.
TEST_F(ChargeDayItemsTest, SummaryFollowsEveryKindOfChange)
{
    // The statements run in the order given, and the order is part of the case: a patient's lines
    // may go before or after his receipts, and a copied line may arrive before the receipt it
    // belongs to.
    struct Case {
        const char *change;
        QStringList statements;
    };
    // Many cases make summary rows vanish or merge. Moving L1 to R2 takes away R1's only 补牙 line,
    // so that row must go, while R2's becomes two lines of 100.005 + 80 = 180.005. REPLACE reaches
    // the triggers as a delete and an insert, ON DUPLICATE KEY UPDATE as an update, so both forms
    // are tried. The last case brings the voided V1 back in and changes many rows in one
    // statement, for which the triggers run once per row.
    const QList<Case> cases = {
        {"a line added to a paid receipt and to an unpaid one",
         {"INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('N1', 'R1', '补牙', 'T', 3, 30.333, 30.333), ('N2', 'U1', '冠', 'P', 1, 5, 5)"}},
        {"a line's amounts, item and category changed",
         {"UPDATE detail SET quantity=4, fact_pay=79.99 WHERE id='L1'",
          "UPDATE detail SET name='拔牙', category='X', finance2='F9' WHERE id='L2'"}},
        {"a line moved to another receipt", {"UPDATE detail SET receipt='R2' WHERE id='L1'"}},
        {"a line deleted, its row left empty", {"DELETE FROM detail WHERE id IN ('L2', 'L3')"}},
        {"an unpaid receipt paid", {"UPDATE receipt SET ispayed=1, oper_time='2026-03-11 08:00:00' WHERE id='U1'"}},
        {"a paid receipt unpaid again", {"UPDATE receipt SET ispayed=0 WHERE id='R2'"}},
        {"an unpaid receipt voided", {"UPDATE receipt SET iscancel=1 WHERE id='U1'"}},
        {"a receipt's date changed, alone and with its paid state",
         {"UPDATE receipt SET date='20260301' WHERE id='R1'",
          "UPDATE receipt SET date='20260302', ispayed=1, oper_time='2026-03-12 08:00:00' WHERE id='U1'"}},
        {"a date and a paid state cleared to nothing", {"UPDATE receipt SET date=NULL, ispayed=NULL WHERE id='R1'"}},
        {"a receipt moved onto another's date, its rows joining theirs",
         {"UPDATE receipt SET date='20260309', Server='D2', section='B2' WHERE id='R1'"}},
        {"a receipt voided", {"UPDATE receipt SET iscancel=1 WHERE id='R1'"}},
        {"a voided receipt's state cleared to nothing", {"UPDATE receipt SET iscancel=NULL WHERE id='R2'"}},
        {"a receipt moved to another day, doctor and branch",
         {"UPDATE receipt SET oper_time='2026-04-01 09:00:00', Server='D9', section='B3' WHERE id='R1'"}},
        {"a receipt's nurse, cashier and assistant changed, one at a time and together",
         {"UPDATE receipt SET Business='N2' WHERE id='R1'", "UPDATE receipt SET Receiver='C2' WHERE id='R1'",
          "UPDATE receipt SET assist_server='' WHERE id='R2'",
          "UPDATE receipt SET Business='N9', Receiver='C9', assist_server='A9' WHERE id='U1'"}},
        {"a receipt's other columns changed", {"UPDATE receipt SET fee_fact=1, note='x' WHERE id='R1'"}},
        {"a patient deleted, lines first", {"DELETE FROM detail WHERE receipt IN ('R1', 'U1')",
                                            "DELETE FROM receipt WHERE Client='P1'"}},
        {"a patient deleted, receipts first", {"DELETE FROM receipt WHERE Client='P1'",
                                               "DELETE FROM detail WHERE receipt IN ('R1', 'U1')"}},
        {"a station's copy, lines before their receipt",
         {"INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('C1', 'RC', '补牙', 'T', 1, 10, 10)",
          "INSERT INTO receipt (id, Client, Server, oper_time, ispayed, iscancel, section) VALUES "
          "('RC', 'P9', 'D1', '2026-03-10 12:00:00', 1, 0, 'B2')"}},
        {"a copy replacing rows",
         {"REPLACE INTO receipt (id, Client, Server, oper_time, ispayed, iscancel, section) VALUES "
          "('R2', 'P2', 'D3', '2026-03-12 10:00:00', 1, 0, 'B2')",
          "REPLACE INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('L1', 'R1', '补牙', 'T', 2, 200, 200)"}},
        {"a copy updating rows on their key",
         {"INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
          "('L2', 'R2', '洁牙', 'T', 1, 7, 7) ON DUPLICATE KEY UPDATE receipt=VALUES(receipt), fact_pay=VALUES(fact_pay)",
          "INSERT INTO receipt (id, ispayed) VALUES ('U1', 1) ON DUPLICATE KEY UPDATE ispayed=VALUES(ispayed)"}},
        {"repayments added, changed, moved to another receipt and deleted",
         {"INSERT INTO repayment (id, receipt, name, category, fact_pay) VALUES ('Q1', 'R2', '补牙', 'T', 1.25)",
          "UPDATE repayment SET fact_pay=19.99, name='拔牙' WHERE id='P1'", "UPDATE repayment SET receipt='R2' WHERE id='P2'",
          "DELETE FROM repayment WHERE id='P3'"}},
        {"a station's copy, a repayment before its receipt, replaced after",
         {"INSERT INTO repayment (id, receipt, name, category, fact_pay) VALUES ('Q2', 'RC', '冠', 'P', 40)",
          "INSERT INTO receipt (id, Client, Server, oper_time, ispayed, iscancel, section) VALUES "
          "('RC', 'P9', 'D1', '2026-03-10 12:00:00', 1, 0, 'B2')",
          "REPLACE INTO repayment (id, receipt, name, category, fact_pay) VALUES ('Q2', 'RC', '冠', 'P', 45)"}},
        {"a patient's repayments deleted after his receipts",
         {"DELETE FROM receipt WHERE Client='P1'", "DELETE FROM repayment WHERE receipt IN ('R1', 'U1')"}},
        {"many receipts and lines in one statement each",
         {"UPDATE receipt SET ispayed=1, iscancel=0", "UPDATE detail JOIN receipt ON receipt.id=detail.receipt SET "
                                                      "detail.fact_pay=detail.fact_pay/3 WHERE receipt.Server='D1'"}},
    };
    for (const Case &c : cases) {
        // The comparisons are made in helpers shared by all cases; the trace puts the case's name
        // into their failure messages.
        SCOPED_TRACE(c.change);
        // The tables are emptied through the triggers as well, which makes this a test of its own
        // from the second case on.
        ASSERT_TRUE(db.Exec("DELETE FROM detail"));
        ASSERT_TRUE(db.Exec("DELETE FROM repayment"));
        ASSERT_TRUE(db.Exec("DELETE FROM receipt"));
        // No rows may be left, not even rows with zero sums: a summary row goes when its last line
        // does.
        ASSERT_EQ(db.Value("SELECT COUNT(*) FROM day_repaid"), "0");
        ASSERT_EQ(db.Value("SELECT COUNT(*) FROM day_items"), "0");
        ASSERT_EQ(db.Value("SELECT COUNT(*) FROM day_staff_items"), "0");
        ASSERT_EQ(db.Value("SELECT COUNT(*) FROM day_staff_repaid"), "0");
        AddBase();
        // Unpaid lines are kept under an empty day with paid 0. The voided V1 has no row here
        // although its line L5 carries 300.
        EXPECT_EQ(db.Rows("SELECT day, date, paid, section, Server, name, line_count, fact_pay FROM day_items "
                          "ORDER BY 1,2,3,4,5,6"),
                  (QList<QStringList> {{"", "20260310", "0", "", "D1", "补牙", "1", "0.0000"},
                                       {"2026-03-10", "20260309", "1", "B2", "D2", "补牙", "1", "100.0050"},
                                       {"2026-03-10", "20260310", "1", "", "D1", "洁牙", "1", "0.2000"},
                                       {"2026-03-10", "20260310", "1", "", "D1", "补牙", "1", "80.0000"}}));
        // Repayments follow the same rules as the lines: U1's 50 stands under the empty day, and
        // V1's 300 is left out.
        EXPECT_EQ(db.Rows("SELECT day, paid, Server, name, line_count, fact_pay FROM day_repaid ORDER BY 1,2,3,4"),
                  (QList<QStringList> {{"", "0", "D1", "补牙", "1", "50.0000"},
                                       {"2026-03-10", "1", "D1", "补牙", "2", "20.0050"},
                                       {"2026-03-10", "1", "D2", "洁牙", "1", "7.0000"}}));
        // Each line once under each of its receipt's other staff.
        EXPECT_EQ(db.Rows("SELECT day, paid, section, kind, staff, name, line_count, fact_pay FROM day_staff_items "
                          "WHERE kind<>'Receiver' ORDER BY 1,2,3,4,5,6"),
                  (QList<QStringList> {{"", "0", "", "assist_server", "", "补牙", "1", "0.0000"},
                                       {"", "0", "", "Business", "N2", "补牙", "1", "0.0000"},
                                       {"2026-03-10", "1", "", "assist_server", "", "洁牙", "1", "0.2000"},
                                       {"2026-03-10", "1", "", "assist_server", "", "补牙", "1", "80.0000"},
                                       {"2026-03-10", "1", "", "Business", "N1", "洁牙", "1", "0.2000"},
                                       {"2026-03-10", "1", "", "Business", "N1", "补牙", "1", "80.0000"},
                                       {"2026-03-10", "1", "B2", "assist_server", "A2", "补牙", "1", "100.0050"},
                                       {"2026-03-10", "1", "B2", "Business", "N1", "补牙", "1", "100.0050"}}));
        // Three receipts that count, each under three kinds of staff, give nine rows. A receipt
        // without an assistant is kept under an empty staff name rather than skipped, hence the
        // two entries with nothing between the colons. N1 appears twice because the branches
        // differ, and the empty section sorts before B2.
        EXPECT_EQ(db.Value("SELECT GROUP_CONCAT(CONCAT(kind,':',staff,':',line_count,':',fact_pay) ORDER BY kind, "
                           "staff, day, section) FROM day_staff_repaid"),
                  "assist_server::1:50.0000,assist_server::2:20.0050,assist_server:A2:1:7.0000,Business:N1:2:20.0050,"
                  "Business:N1:1:7.0000,Business:N2:1:50.0000,Receiver:C1:1:50.0000,Receiver:C1:2:20.0050,"
                  "Receiver:C2:1:7.0000");
        // Nothing is compared between the statements, only after the last: a copied line whose
        // receipt has not arrived yet has no day or doctor to be summed under.
        for (const QString &sql : c.statements)
            ASSERT_TRUE(db.Exec(sql)) << sql.toStdString() << " " << db.LastError().toStdString();
        ExpectDayItemsKept();
        ExpectDayRepaidKept();
        ExpectStaffSummariesKept();
    }
}

// A summary of the first shape (the paid lines by their paid day) takes the
// stored date and the paid state, and is summed anew with the unpaid lines.
TEST_F(ChargeDayItemsTest, UpgradeReshapesAnEarlierSummaryAndFillsIt)
{
    // The rows go in before the table is replaced, because the triggers on receipt and detail
    // write to day_items and need its present columns.
    AddBase();
    ASSERT_TRUE(db.Exec("DROP TABLE day_items"));
    // The older key has neither date nor paid, so lines that differ only in these shared one row
    // and can't be told apart from the summary alone. They have to be summed again from the
    // receipts and lines.
    ASSERT_TRUE(db.Exec("CREATE TABLE day_items(day varchar(10) NOT NULL, section varchar(32) NOT NULL, Server "
                        "varchar(32) NOT NULL, name varchar(100) NOT NULL, category varchar(32) NOT NULL, finance2 "
                        "varchar(32) NOT NULL, quantity decimal(18,4) NOT NULL default 0, discount_fee decimal(18,4) NOT "
                        "NULL default 0, fact_pay decimal(18,4) NOT NULL default 0, line_count int NOT NULL default 0, "
                        "PRIMARY KEY (day, section, Server, name, category, finance2), KEY branch_days (section, day))"));
    // A count of 7 fits no rows of the base. It would show in the total below if the upgrade kept
    // the old row or added to it.
    ASSERT_TRUE(db.Exec("INSERT INTO day_items (day, section, Server, name, category, finance2, line_count) VALUES "
                        "('2026-03-10', '', 'D1', '补牙', 'T', 'F1', 7)"));
    EXPECT_EQ(Upgrade("detail", 28), 32);
    EXPECT_EQ(db.KeyColumns("day_items", "PRIMARY"), "day,date,paid,section,Server,name,category,finance2");
    // L1 to L4 make four; L5 belongs to the voided receipt. Adding to the old row would have given
    // 11.
    EXPECT_EQ(db.Value("SELECT SUM(line_count) FROM day_items"), "4");
    ExpectDayItemsKept();
    // Run again (a killed step resumed), it changes nothing.
    EXPECT_EQ(Upgrade("detail", 28), 32);
    // A second run that summed on top of the first would give 8.
    EXPECT_EQ(db.Value("SELECT SUM(line_count) FROM day_items"), "4");
}

// A restore brings the tables back without their triggers: the next login
// makes them again and sums what was written meanwhile.
TEST_F(ChargeDayItemsTest, LoginRearmsASummaryLeftWithoutItsTriggers)
{
    AddBase();
    // Only two triggers are dropped, so the login has to cope with a set that is partly there and
    // bring it back to six.
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_items_line_added"));
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_items_receipt_changed"));
    // With its trigger gone, this line is missing from the summary, which still counts four.
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
                        "('N1', 'R1', '补牙', 'T', 1, 5, 5)"));
    // This change goes unseen too, and it does not alter the number of lines: U1's line merely
    // stands under the wrong paid state. The counts below can't show that; the comparison at
    // tear-down does.
    ASSERT_TRUE(db.Exec("UPDATE receipt SET ispayed=1 WHERE id='U1'"));
    Module().OnUserLogin();
    // The login does not wait for the summaries to be rebuilt, so the checks have to.
    Module().Summaries().Wait();
    // The underscores are escaped because LIKE takes a bare one as any single character. The
    // schema condition keeps out triggers of other databases on the same server.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                       "trigger_name LIKE 'day\\_items\\_%'"),
              "6");
    // Four lines of the base and N1. Triggers made again without a new sum would leave it at four.
    EXPECT_EQ(db.Value("SELECT SUM(line_count) FROM day_items"), "5");
    ASSERT_TRUE(db.Exec("INSERT INTO detail (id, receipt, name, category, quantity, discount_fee, fact_pay) VALUES "
                        "('N2', 'R1', '补牙', 'T', 1, 5, 5)"));
    // One more line must raise the count by exactly one, which shows that the new triggers work
    // and that the line is not counted twice.
    EXPECT_EQ(db.Value("SELECT SUM(line_count) FROM day_items"), "6");
}

} // namespace
