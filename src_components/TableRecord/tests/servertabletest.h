// A database of its own on the fixture server per test, with the database
// module on the test bus and one recordset lent for the test's length; a
// killed desk's copy of the test opens the test's database as it is.
#pragma once

#include "killeddesk.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

class CServerTableTest : public ::testing::Test {
protected:
    CServerTableTest()
        : db(CKilledDesk::Database(
                 QStringLiteral("q8_tablerecord_%1_%2")
                     .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(30))
                     .arg(getpid())),
             CKilledDesk::IsCopy())
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
        ASSERT_TRUE(db.UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        started = true;
        lease = CRecordsetLease(&CTestBus::BusSend);
        ASSERT_TRUE(lease);
    }

    void TearDown() override
    {
        lease = CRecordsetLease();
        if (started) {
            EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        }
    }

    // type, nullable, default of a column
    QStringList Column(const char *table, const char *column)
    {
        const QList<QStringList> rows = db.Rows(
            QStringLiteral("select column_type, is_nullable, ifnull(column_default,'(none)') from information_schema.columns "
                           "where table_schema=database() and table_name='%1' and column_name='%2'")
                .arg(QLatin1String(table), QLatin1String(column)));
        return rows.isEmpty() ? QStringList() : rows.first();
    }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CRecordsetLease lease;
    bool started = false;
};
