// The imaging bridge's module object against a database of each test's own:
// a patient table, the current patient, record numbers, the picture archive
// and the requester answered by the test; vendor programs played by scripts
// that write their arguments beside themselves.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include "fenwarramodule.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class DeviceTest : public ::testing::Test {
protected:
    DeviceTest();
    void SetUp() override;
    void TearDown() override;

    // XRayDevice keys written to Config.xml before the start.
    void Configure(const QList<QPair<QString, QString>> &keys);
    // The module object made and started (PM_HOST_START).
    void Start();
    void AddPatient(const QString &id, const QString &name, const QString &sex, const QString &birth,
                    const QString &number, const QString &address = QString(), const QString &mobile = QString());
    void SelectPatient(const QString &id, const QString &name);
    // An X-ray request from this test's requester.
    void Acquire(intptr_t source = 1);

    // A script at that path (folders made) recording its arguments in <path>.args.
    QString FakeProgram(const QString &relativePath);
    // The arguments the program at that path was started with; "(not started)" after 5 s.
    QStringList StartedWith(const QString &program);
    bool NeverStarted(const QString &program);
    // Processes events until the condition holds or 5 s pass.
    bool WaitUntil(const std::function<bool()> &condition);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    QTemporaryDir home;     // the program folder: Camera/ and the stand-in programs
    std::unique_ptr<CFenwarraModule> module;
    PATIENT_ID_NAME current;
    QMap<QString, QString> numbers;   // patient id -> record number
    QStringList boxes;
    QStringList imports;              // "owner note path" of each import offered
    QList<qint64> importedSizes;      // the file's size when each was offered
    QString nextPictureId = QStringLiteral("p1");   // "" answers without an id
    QStringList pictureIds;   // answered in turn before nextPictureId
    QList<QPair<MODULE_HANDLE, QString>> acquired;
    QList<CSettingsPage *> pages;
    int currentAsked = 0;
    MODULE_HANDLE const requester = reinterpret_cast<MODULE_HANDLE>(0x5151);
    bool started = false;
};
