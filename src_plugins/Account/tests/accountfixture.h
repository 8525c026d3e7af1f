// The database module on the test bus against a database of each test's own,
// the salary module's tables created, rights and staff names answered by the
// fakes; the module's windows are built from its code on the same bus.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

class AccountTest : public ::testing::Test {
protected:
    AccountTest();
    void SetUp() override;
    void TearDown() override;

    // Loads the database module (and the built module when asked), runs the
    // start-up and brings the four tables to their last step.
    void Start(bool withModule);
    int Upgrade(const char *table, int version);
    static PFN_BUS_SEND Bus() { return &CTestBus::BusSend; }

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE account = nullptr;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    bool started = false;
};
