// The visits' summary kept by triggers on patlog, whoever writes the rows: it
// must equal its rebuild from the visits after every kind of change, come
// back at login when its triggers are missing, and be rebuilt by the repair.
#include "patienttestbase.h"

#include "dayvisits.h"
#include "keptrows.h"
#include "recordsetlease.h"

namespace {

class DayVisitsTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartModules();
        ASSERT_EQ(Upgrade("patient", 0), 37);
        ASSERT_EQ(Upgrade("patlog", 0), 17);
        // Odd rows too: a day without a time, no time at all, an hour before
        // eight, no doctor, a kind other than 0 and 1.
        ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,doctor,section,favorit,bOrigin,start_patient) VALUES "
                            "('v1','p1','d1','s1','d1',1,'2026-03-02 09:10:00'),"
                            "('v2','p2','d1','s1','',0,'2026-03-02 09:40:00'),"
                            "('v3','p3','d2','s2','d1',1,'2026-03-02 07:05:00'),"
                            "('v4','p1','','s1','',1,'2026-03-03 10:00:00'),"
                            "('v5','p4','d2','','d2',2,'2026-03-03'),"
                            "('v6','p5','d1','s2','',0,'')"));
    }

    KeptRows Kept() { return ReadKeptRows(db, DayVisits::Summary()); }
};

TEST_F(DayVisitsTest, EveryKindOfChangeKeepsTheSummaryEqualToItsRebuild)
{
    const struct {
        const char *change;
        std::vector<const char *> statements;
    } changes[] = {
        {"a visit added", {"INSERT INTO patlog(id,patient,doctor,section,bOrigin,start_patient) VALUES "
                           "('v7','p6','d1','s1',1,'2026-03-02 09:50:00')"}},
        {"its day changed", {"UPDATE patlog SET start_patient='2026-03-04 09:50:00' WHERE id='v7'"}},
        {"its hour changed", {"UPDATE patlog SET start_patient='2026-03-04 15:00:00' WHERE id='v7'"}},
        {"its doctor changed", {"UPDATE patlog SET doctor='d2' WHERE id='v1'"}},
        {"its branch changed", {"UPDATE patlog SET section='s2' WHERE id='v2'"}},
        {"a return visit made a first visit", {"UPDATE patlog SET bOrigin=1 WHERE id='v2'"}},
        {"the doctor asked for", {"UPDATE patlog SET favorit=doctor WHERE id IN ('v2','v7')"}},
        {"asked for another doctor", {"UPDATE patlog SET favorit='d9' WHERE id='v3'"}},
        {"a column that places nothing", {"UPDATE patlog SET aim='复查', end_doctor='2026-03-02 10:00:00'"}},
        {"a visit deleted", {"DELETE FROM patlog WHERE id='v4'"}},
        {"a patient deleted with his visits", {"DELETE FROM patient WHERE id='p1'", "DELETE FROM patlog WHERE patient='p1'"}},
        // The station writes a head office's copy of a branch's row whole.
        {"the station's copy of a row", {"REPLACE INTO patlog(id,patient,doctor,section,favorit,bOrigin,start_patient) "
                                         "VALUES ('v3','p3','d2','s9','d2',1,'2026-03-05 11:00:00'),"
                                         "('v8','p7','d3','s9','',0,'2026-03-05 11:30:00')"}},
        // The data manager's import inserts the key, then writes the other columns.
        {"the data manager's import", {"INSERT INTO patlog(id) VALUES('v9')",
                                       "UPDATE patlog SET patient='p8',doctor='d1',section='s1',bOrigin=1,"
                                       "start_patient='2026-03-02 09:55:00' WHERE id='v9'"}},
        {"every visit of a day deleted", {"DELETE FROM patlog WHERE start_patient LIKE '2026-03-02%'"}},
    };
    ASSERT_FALSE(Kept().kept.isEmpty()) << "the upgrade made no summary";
    for (const auto &c : changes) {
        for (const char *sql : c.statements)
            ASSERT_TRUE(db.Exec(QString::fromUtf8(sql))) << c.change << ": " << db.LastError().toStdString();
        const KeptRows rows = Kept();
        EXPECT_EQ(rows.kept, rows.rebuilt) << c.change;
    }
    // A row its visits left goes.
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM day_visits WHERE visit_count<=0"), "0");
}

// Two desks: what one takes back (its transaction rolled back) leaves the
// summary as the other's committed visits make it.
TEST_F(DayVisitsTest, ASecondDesksRollbackTakesItsCountsBack)
{
    CRecordsetLease desk(&CTestBus::BusSend);
    ASSERT_TRUE(desk);
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,doctor,section,bOrigin,start_patient) VALUES "
                        "('w1','p9','d1','s1',1,'2026-03-02 09:20:00')"));
    ASSERT_TRUE(db.Exec("UPDATE patlog SET doctor='d3' WHERE id='v5'"));
    ASSERT_TRUE(desk->Execute("INSERT INTO patlog(id,patient,doctor,section,bOrigin,start_patient) VALUES "
                              "('w2','p9','d2','s2',0,'2026-03-06 16:20:00')"));
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    const KeptRows rows = Kept();
    EXPECT_EQ(rows.kept, rows.rebuilt);
    EXPECT_EQ(db.Value("SELECT SUM(visit_count) FROM day_visits WHERE grain='d'"), "7");
}

// A restore brings the rows without the triggers: the login makes them again
// and counts what was written meanwhile; the repair mends a summary gone stale
// (at a head office too).
TEST_F(DayVisitsTest, LoginRearmsAndTheRepairRebuilds)
{
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_visits_added"));
    ASSERT_TRUE(db.Exec("INSERT INTO patlog(id,patient,doctor,section,bOrigin,start_patient) VALUES "
                        "('w3','p9','d1','s1',1,'2026-03-02 09:30:00')"));
    EXPECT_NE(Kept().kept, db.Rows(DayVisits::Summary().RebuiltRows() + " ORDER BY 1,2,3,4,5,6,7"));
    bus.Send(PM_USER_LOGIN);
    ASSERT_TRUE(AwaitSummariesKnown(db, {&DayVisits::Summary()}));
    KeptRows rows = Kept();
    ASSERT_FALSE(rows.kept.isEmpty()) << "the login did not make the triggers again";
    EXPECT_EQ(rows.kept, rows.rebuilt);

    int32_t headOffice = 1;
    bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [&](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = headOffice; });
    ASSERT_TRUE(db.Exec("UPDATE day_visits SET visit_count=visit_count+5 WHERE grain='h'"));
    ASSERT_TRUE(db.Exec("DELETE FROM day_visits WHERE doctor='d2'"));
    bus.Send(PM_TABLE_MAINTAIN);
    rows = Kept();
    EXPECT_EQ(rows.kept, rows.rebuilt);
}

} // namespace
