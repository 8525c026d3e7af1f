// The built database and charge modules on the test bus against a database
// of each test's own, with the settings, the clock, the user and the
// directory answered by the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

class ChargeDatabaseTest : public ::testing::Test {
protected:
    ChargeDatabaseTest();
    void SetUp() override;
    void TearDown() override;

    // PM_TABLE_UPGRADE as the table registry sends it.
    int Upgrade(const char *table, int version);
    void UpgradeAll();
    QStringList Columns(const QString &table);
    // A minimal operation log: the columns the numbering counts.
    void CreateOperlog();
    void LogReceipt(const QString &date, int token = 20593);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::vector<TABLE_DESC *> descriptors;
    QMap<QString, QString> params;
    QDateTime now;
    QString userId = QStringLiteral("0123456789abcdef0123456789abcdef");
    DOMAIN_LIST domains;
    bool hasDirectory = false;
};
