// The built database and treatment modules on the test bus against a
// database of each test's own, with names, ids and the clock's neighbours
// answered by the test, and what the module sends recorded.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class HalvickDatabaseTest : public ::testing::Test {
protected:
    HalvickDatabaseTest();
    void SetUp() override;
    void TearDown() override;

    // PM_TABLE_UPGRADE as the table registry sends it.
    int Upgrade(const char *table, int version);
    void UpgradeAll();
    QStringList Columns(const QString &table);
    // A record row with only the columns given (id, patient, doctor, date, section).
    // The module's code linked into the test, on the test bus, tables made,
    // with its Config.xml in configDir.
    void BindModuleCode();
    // Table patient with the columns the record windows read.
    void CreatePatientTable();
    void AddRecord(const QString &id, const QString &patient, const QString &doctor, const QString &date,
                   const QString &section = QString());

    CTestDatabase db;
    QTemporaryDir configDir;
    bool codeBound = false;
    CTestBus &bus = CTestBus::Instance();
    MODULE_HANDLE module = nullptr;
    std::vector<TABLE_DESC *> descriptors;
    std::vector<QWidget *> searchPages;   // as registered, the separator's null included
    QMap<QString, QString> patientNames;
    CTestFakes fakes;   // staff names and sent records installed; rights on request
    QMap<QString, QString> &workerNames = fakes.staffNames;
    QStringList logLines;     // "oper|obj|objId|note|token"
};
