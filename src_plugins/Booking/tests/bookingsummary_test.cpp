// The appointments' day summary: kept by the triggers through every kind of
// change, made again at login when a restore left it without them, and
// counted anew by the repair.
#include "bookingfixture.h"

#include "daybookings.h"
#include "keptrows.h"
#include "recordsetlease.h"

class BookingSummaryTest : public BookingDatabaseTest {
protected:
    void SetUp() override
    {
        BookingDatabaseTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(CreateAll());
        ASSERT_TRUE(db.Exec("INSERT INTO booking(id,patient,doctor,begin,missed) VALUES"
                            "('a1','p1','D1','2026-03-02 09:00:00',0),('a2','p2','D1','2026-03-02 10:00:00',1),"
                            "('a3','','D1','2026-03-02 11:00:00',1),('a4','p3','D2','2026-03-03 09:00:00',1),"
                            "('a5','p4','D2','',1)"));
    }
    QString Counts() const
    {
        return const_cast<CTestDatabase &>(db).Value(
            "SELECT GROUP_CONCAT(CONCAT_WS(':',day,doctor,missed,booked,bookings) ORDER BY day,doctor,missed,booked) "
            "FROM day_bookings");
    }
};

TEST_F(BookingSummaryTest, EveryKindOfChangeKeepsTheCounts)
{
    EXPECT_EQ(Counts(), QStringLiteral(":D2:1:1:1,2026-03-02:D1:0:1:1,2026-03-02:D1:1:0:1,2026-03-02:D1:1:1:1,"
                                       "2026-03-03:D2:1:1:1"));
    const char *changes[] = {
        "UPDATE booking SET missed=0 WHERE id='a2'",                             // arrived
        "UPDATE booking SET begin='2026-03-04 08:00:00' WHERE id='a1'",          // moved to another day
        "UPDATE booking SET doctor='D3' WHERE doctor='D1'",                      // staff replaced
        "UPDATE booking SET patient='p9' WHERE id='a3'",                         // a patient named
        "UPDATE booking SET note='带片', time_mark='2026-03-01 12:00:00'",       // nothing counted changes
        "DELETE FROM booking WHERE id='a4'",                                     // its row emptied
        "INSERT INTO booking(id,patient,doctor,begin) VALUES('a6','p5','D2','2026-03-03 15:00:00')",
    };
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(db.Exec(change)) << db.LastError().toStdString();
        ExpectDayBookingsKept();
    }
    EXPECT_EQ(Counts(), QStringLiteral(":D2:1:1:1,2026-03-02:D3:0:1:1,2026-03-02:D3:1:1:1,2026-03-03:D2:1:1:1,"
                                       "2026-03-04:D3:0:1:1"));
}

TEST_F(BookingSummaryTest, LoginRearmsAndTheRepairCountsAnew)
{
    // A restore brings the rows back without the triggers.
    ASSERT_TRUE(db.Exec("DROP TRIGGER day_bookings_changed"));
    ASSERT_TRUE(db.Exec("UPDATE booking SET missed=0 WHERE id='a4'"));
    bus.Send(PM_USER_LOGIN);
    ASSERT_TRUE(AwaitSummariesKnown(db, {&DayBookings::Summary()}));
    EXPECT_EQ(db.Value("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema=DATABASE() AND "
                       "trigger_name LIKE 'day\\_bookings\\_%'"),
              QStringLiteral("3"));
    ExpectDayBookingsKept();
    // A table mended by hand is counted anew by the repair.
    ASSERT_TRUE(db.Exec("UPDATE day_bookings SET bookings=bookings+5"));
    bus.Send(PM_TABLE_MAINTAIN, 0, 0);
    ExpectDayBookingsKept();
}

// Two desks: what one takes back (its transaction rolled back) leaves the
// counts as the other's committed appointments make them.
TEST_F(BookingSummaryTest, ASecondDesksRollbackTakesItsCountsBack)
{
    CRecordsetLease desk(&CTestBus::BusSend);
    ASSERT_TRUE(desk);
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("UPDATE booking SET missed=0 WHERE id='a2'"));
    ASSERT_TRUE(db.Exec("INSERT INTO booking(id,patient,doctor,begin) VALUES('a7','p6','D1','2026-03-02 15:00:00')"));
    ASSERT_TRUE(desk->Execute("INSERT INTO booking(id,patient,doctor,begin) VALUES('a8','p7','D2','2026-03-03 16:00:00')"));
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    ExpectDayBookingsKept();
    EXPECT_EQ(Counts().toStdString(), ":D2:1:1:1,2026-03-02:D1:0:1:1,2026-03-02:D1:1:0:1,2026-03-02:D1:1:1:1,"
                                      "2026-03-03:D2:1:1:2");
}
