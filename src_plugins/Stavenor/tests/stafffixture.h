// The staff register loaded as the host loads it, beside the real database
// module and the term dictionary, on a database of its own per test. The
// users, settings, directory and clock services are fakes whose answers the
// test sets.
#pragma once

#include "bus.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>


class StaffTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the modules in their load order and runs their start-up; with
    // the table registry, it owns the table descriptors.
    void Start(bool withRegistry = false);
    // Start, then tables term and worker at their last versions, the workers
    // below in them and the staff cache reloaded as on another workstation's
    // notice. In sequence order:
    //   d1 张三 doctor, full time, department 修复科, no branch
    //   n1 李四 nurse, branch B1
    //   d2 王五 doctor and counsellor, has left
    //   c1 赵六 cashier, full time, branches X and B2
    //   me 钱七 doctor, branch B1: the logged-in user
    void StartWithStaff();

    int Upgrade(const char *table, int version);
    void NotifyStaffChanged(intptr_t localEcho = 0);
    // Ids of a list; the quick-charge entry shows as its name.
    static QString Ids(const WORKER_LIST &list);

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    MODULE_HANDLE module = nullptr;

    // What the fakes answer.
    QString userId = QStringLiteral("me");
    CTestFakes fakes;
    QSet<int> &heldRights = fakes.heldRights;
    int32_t headOffice = 0;
    QMap<QString, QString> settings;
    QMap<QString, QString> parents;   // directory: id -> parent id
    QDateTime now;

    // What the modules sent.
    QStringList termClasses;
    std::vector<std::unique_ptr<TABLE_DESC>> tables;
    QStringList rights;    // ours only
    QStringList buttons;   // ours only: "text tooltip group command bar"
};
