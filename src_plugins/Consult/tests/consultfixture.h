// The consultation module loaded on the test bus with the database module;
// patients, staff, terms, rights, the log and the host's views answered by
// the test. Message boxes are answered and recorded.
#pragma once

#include "bus.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QMessageBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <vector>

class QWidget;

inline constexpr const char *kConsultToday = "2026-03-15";

class ConsultTest : public ::testing::Test {
protected:
    ConsultTest();
    void SetUp() override;
    void TearDown() override;

    int Upgrade(const char *table, int version);
    void AddConsult(const QString &id, const QString &patient, const QString &nextDate, const QString &section = QString(),
                    const QString &doctor = QStringLiteral("d1"), const QString &consulter = QStringLiteral("k1"));

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
    QStringList tabs;
    QStringList logs;
    QStringList logNotes;   // in the order of logs
    bool refuseLog = false;
    QStringList boxes;
    std::function<QMessageBox::StandardButton(const QString &)> answer;
    QString currentPatient;
    std::list<TERM_ITEM> terms;
    QWidget *openView = nullptr;
    // The synchronisation service's answer to a remote refresh; unanswered when unset.
    std::function<int()> syncAnswer;
    int newIds = 0;
    MODULE_HANDLE consult = nullptr;
    bool started = false;
};
