// The built database and stock modules on the test bus against a database of
// each test's own, with what the module registers at start-up captured, the
// common fakes and system parameters held in a map.
#pragma once

#include "gridtyping.h"

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

class StoreDatabaseTest : public ::testing::Test {
protected:
    StoreDatabaseTest();
    void SetUp() override;
    void TearDown() override;

    // PM_TABLE_UPGRADE as the table registry sends it.
    int Upgrade(const char *table, int version);
    // All twelve tables at their last versions.
    void CreateAll();
    // An item row with the totals given.
    void AddItem(const QString &id, const QString &name, double quantity, double price, double min = 0);
    // A ledger line: type, quantity, price, gift and batch.
    void AddLine(const QString &id, const QString &item, int type, double quantity, double price, double gift = 0,
                 const QString &batch = QString());
    // Message boxes answered Ok (questions Yes when yes), their texts kept in
    // boxes (until TearDown).
    void AnswerBoxes(bool yes = false);
    // PM_STAFF_LIST_ACTIVE answered from staff: (id, name, category bits).
    void FakeStaffLists();

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE store = nullptr;
    std::vector<TABLE_DESC *> descriptors;
    QStringList rights;                     // "id name group"
    QMap<QString, QString> parameters;      // PM_SETTING_GET / PM_SETTING_SET
    QStringList parameterWrites;            // "name=value" in order
    QStringList boxes;
    std::vector<std::tuple<QString, QString, int>> staff;
};
