// The shared fixture of the appointment database tests.
#include "bookingfixture.h"

#include "daybookings.h"
#include "keptrows.h"
#include "tablerecord.h"

#include <unistd.h>

// Gives each test a database of its own, loads the MySQL and Booking modules against it and keeps
// what they register. SetUp attaches its handlers before RunHostInit, or registrations sent during
// start-up would be lost. TearDown checks the appointments' summary first and unloads afterwards.
// In the database name, 11 + 40 + 1 characters leave 12 of the 64 for the process id.
BookingDatabaseTest::BookingDatabaseTest()
    // Database names stop at 64 characters.
    : db(QStringLiteral("q8_booking_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(40))
             .arg(getpid()))
{
}

void BookingDatabaseTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Booking"))) << bus.LastError().toStdString();
    bus.AddHandler(PM_TABLE_REGISTER,
                   [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    bus.AddHandler(PM_TABLE_PROGRESS, [this](intptr_t a, intptr_t) {
        progress << QString::fromUtf8(reinterpret_cast<const char *>(a));
    });
    bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
        const auto *right = reinterpret_cast<const RIGHT_ITEM *>(a);
        rights << QStringLiteral("%1 %2 %3").arg(right->id).arg(QString::fromUtf8(right->name)).arg(right->group);
    });
    bus.AddHandler(PM_SMS_REGISTER_TASK_KIND, [this](intptr_t, intptr_t b) {
        smsKinds << reinterpret_cast<const SMS_TASK_KIND *>(b)->kind;
    });
    bus.RunHostInit();
}

void BookingDatabaseTest::TearDown()
{
    // Whatever the test wrote, through whichever path, the appointments' summary kept up.
    ExpectDayBookingsKept();
    UnloadModules();
}

void BookingDatabaseTest::ExpectDayBookingsKept()
{
    const KeptRows rows = ReadKeptRows(db, DayBookings::Summary());
    // EXPECT rather than ASSERT, so that a mismatch does not end a test that calls this half-way.
    EXPECT_EQ(rows.kept, rows.rebuilt) << "day_bookings differs from the appointments it counts";
}

void BookingDatabaseTest::UnloadModules()
{
    // The prototypes' code leaves with the module.
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    // Without this, a second call, as when a test unloads before TearDown does, would delete the
    // same descriptors twice.
    descriptors.clear();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

int BookingDatabaseTest::Upgrade(const char *table, int version)
{
    // The handler gets the address of the by-value parameter and leaves the version it reached
    // there, which is what the caller gets back.
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void BookingDatabaseTest::CreateAll()
{
    // A failed ASSERT leaves only this function; the calling test runs on unless it checks
    // HasFatalFailure.
    ASSERT_EQ(Upgrade("booking", 0), 24);
    ASSERT_EQ(Upgrade("BOOKING_ITEM", 0), 2);
    ASSERT_EQ(Upgrade("schedule", 0), 1);
    // The staff the tests' appointments and schedules name: a save reads each one it writes.
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2", "d3", "d9", "db1", "db2", "db3"})) << db.LastError().toStdString();
}
