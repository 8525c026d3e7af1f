// The fixture of the patient module's tests: a database of the test's own on
// the fixture server, the built database module on the test bus, and the
// other modules the patient module asks (clock, parameters, rights, user)
// as fakes with settable answers.
#pragma once

#include <initializer_list>

#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

struct PatientRow {
    PatientRow(QString id_, QString name_, QString spell_ = {}, QString str1_ = {}, QString phone_ = {},
               QString mobile_ = {}, QString firstDoctor_ = {}, QString lastDoctor_ = {})
        : id(id_), name(name_), spell(spell_), str1(str1_), phone(phone_), mobile(mobile_),
          firstDoctor(firstDoctor_), lastDoctor(lastDoctor_)
    {
    }
    QString id;
    QString name;
    QString spell;
    QString str1;
    QString phone;
    QString mobile;
    QString firstDoctor;
    QString lastDoctor;
};

class PatientTestBase : public ::testing::Test {
protected:
    PatientTestBase();

    void SetUp() override;
    void TearDown() override;

    // The database module alone (tests that drive the module's code directly).
    void StartDatabaseModule();
    // The database module and the built patient module, initialised.
    void StartModules();
    void StopModules();
    // The modules started with the tables they make themselves and these
    // patients in them (started again, so that the cache holds them).
    void StartModulesWithPatients(const std::vector<PatientRow> &patients);
    // The module's current patient, asked over the bus.
    QString CurrentPatientId();
    void AddFakes();

    // The module's tables at their last versions (patient, patlog and the
    // further ones named), and the tables of others it reads.
    void CreateTables(std::initializer_list<const char *> moreTables = {});
    void AddPatient(const PatientRow &row);
    void AddLog(int token, const QString &date, const QString &objId = QString());
    // A patient id of 32 hexadecimal digits made from n.
    static QString PatientId(int n);

    int Upgrade(const char *table, int version);

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9)};
    QMap<QString, QString> parameters;
    CTestFakes fakes;
    QSet<int> &rights = fakes.heldRights;
    QString userId = QStringLiteral("d0c0000000000000000000000000d0c1");
    int patientChanged = 0;
    MODULE_HANDLE statOwner = nullptr;
    QList<QStringList> queuedSms;   // name, mobile, text, send time
    std::vector<TABLE_DESC *> descriptors;
};
