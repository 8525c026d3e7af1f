// The database module and the member-card module on the test bus against a
// database of each test's own, with the tables made, a fixed clinic date,
// rights, staff and workstation messages answered by fakes.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

class CardTest : public ::testing::Test {
protected:
    CardTest();
    void SetUp() override;
    void TearDown() override;
    // Further modules, loaded before the host's start-up runs.
    virtual void LoadMoreModules() {}

    int Upgrade(const char *table, int version);
    // A card row: id, code, patient, plan, money, bonus, points, state, end date, password.
    void AddCard(const QString &id, const QString &code, const QString &patient, const QString &plan, double money,
                 double bonus = 0, int points = 0, int state = 1, const QString &endDate = QString(),
                 const QString &password = QString());
    // A plan: id, name, type, percentage paid, use limit, uses, start, end.
    void AddPlan(const QString &id, const QString &name, int type, double feeratio, int times = 0, int used = 0,
                 const QString &start = QString(), const QString &end = QString(), double pointRatio = 1);
    // A discount item: id, plan, type, item name, category id, use limit, span, radio, sum.
    void AddItem(const QString &id, const QString &plan, int type, const QString &item, const QString &category,
                 int times, int span, int radio, double sum);
    // "money|bonus|consumed|points|state" of the card.
    QString Balances(const QString &cardId);

    static constexpr const char *kToday = "2026-03-15";
    bool makeTables = true;   // false: the test makes older layouts itself

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
    QStringList boxes;   // message boxes shown, in order
    bool started = false;
};
