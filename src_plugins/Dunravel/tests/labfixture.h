// The database module on the test bus against a database of each test's own,
// with the lab module loaded when asked, and the directory, the logged-in
// user, the log and the workstation messages answered by the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

class LabTest : public ::testing::Test {
protected:
    LabTest();
    void SetUp() override;
    void TearDown() override;

    // Loads the database module (and the built lab module when asked), then
    // runs the start-up.
    void Start(bool withModule);
    // Further real modules, loaded before the start-up.
    virtual void LoadMoreModules() {}
    int Upgrade(const char *table, int version);
    // The three tables at their last version, through the module's own steps.
    void CreateTables();
    // A lab of the directory (organisation type 1); hidden: attribute bit 0.
    void AddLab(const QString &id, const QString &name, bool hidden = false);
    // The catalogue most tests use: order type 烤瓷冠 (t1) with 全瓷冠 (p1,
    // 300) and 贴面 (p2, 100), and the order type 全瓷 (t2) without products.
    void AddCatalogue();

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE dunravel = nullptr;
    std::list<DOMAIN_ITEM> domainItems;
    DOMAIN_LIST domains;
    QStringList logs;   // "oper obj objId token note"
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    int32_t headOffice = 0;
    int32_t selfMode = 0;
    bool started = false;
    // The settings pages the module adds, freed before the module is unloaded
    // as the host's settings sheet frees them: a page left over would outlive
    // its code and take a later event into a library no longer mapped.
    std::vector<std::unique_ptr<QWidget>> settingPages;
};
