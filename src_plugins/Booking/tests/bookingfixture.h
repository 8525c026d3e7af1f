// The built database and appointment modules on the test bus against a
// database of each test's own, with what the module registers at start-up
// captured.
#pragma once

#include "testbus.h"
#include "testdatabase.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

class BookingDatabaseTest : public ::testing::Test {
protected:
    BookingDatabaseTest();
    void SetUp() override;
    void TearDown() override;

    // The host's exit: the prototypes deleted, PM_HOST_EXIT, the modules freed.
    void UnloadModules();
    // PM_TABLE_UPGRADE as the table registry sends it.
    int Upgrade(const char *table, int version);
    // All three tables at their last versions, and the staff rows saves read.
    void CreateAll();
    // The appointments' summary equals its rebuild from the rows (when its triggers are there).
    void ExpectDayBookingsKept();

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::vector<TABLE_DESC *> descriptors;
    QStringList progress;
    QStringList rights; // "id name group"
    QList<int> smsKinds;
};
