// The database, log and revisits modules on the test bus against a database
// of each test's own; patients, staff, rights, terms and the directory
// answered by the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMap>
#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <list>

class QWidget;

class ReviewTest : public ::testing::Test {
protected:
    ReviewTest();
    void SetUp() override;
    void TearDown() override;

    // Loads the modules, runs the start-up and brings the tables up to date.
    void Start();
    // The rows of p1 and p2 that a revisit's save reads first.
    void AddSavedPatients();
    int Upgrade(const char *table, int version);
    // A revisit row; the columns not given keep their defaults.
    void AddRevisit(const QString &id, const QString &patient, const QString &reviewDate, int contentment,
                    const QString &section = QString());
    int LogRows(const QString &condition = QStringLiteral("1=1"));

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    MODULE_HANDLE review = nullptr;
    QString currentPatient;
    QMap<QString, QString> patientNames;
    WORKER_LIST doctors;
    WORKER_LIST reviewers;
    std::list<TERM_ITEM> terms;
    QWidget *openView = nullptr;   // what PM_VIEW_FIND answers
    QStringList selectedPatients;  // every PM_PATIENT_SELECT
    QStringList boxes;
    std::function<QMessageBox::StandardButton(const QString &)> answer;
    std::function<void()> whenBoxShown;
    bool started = false;
};
