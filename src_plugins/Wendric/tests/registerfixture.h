// The database module on the test bus against a database of each test's own,
// with the term dictionary, the logged-in user and staff names answered by
// the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <list>

class RegisterTest : public ::testing::Test {
protected:
    RegisterTest();
    void SetUp() override;
    void TearDown() override;

    // Loads the database module (and the built registers module when asked),
    // then runs the start-up.
    void Start(bool withModule);
    int Upgrade(const char *table, int version);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE wendric = nullptr;
    std::list<TERM_ITEM> terms;   // what PM_TERM_LIST answers, by class
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    bool started = false;
};
