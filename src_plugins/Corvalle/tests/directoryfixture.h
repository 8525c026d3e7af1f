// The database module and the directory module on the test bus against a
// database of each test's own; settings and rights answered by the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DirectoryTest : public ::testing::Test {
protected:
    DirectoryTest();
    void SetUp() override;
    void TearDown() override;

    // Loads both modules and runs their start-up; tables made before it count
    // as an older release's.
    void Start();
    int Upgrade(const char *table, int version);
    void UpgradeBoth();
    // "id|parent|name|class|attribute|code" of every domain row, by id.
    QStringList DomainRows();

    QString Name(const char *id);
    int32_t Class(const char *id);
    QString Path(const char *id);
    int Within(const char *id, const char *ancestorId);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::vector<TABLE_DESC *> descriptors;
    QMap<QString, QString> params;
    bool started = false;
};
