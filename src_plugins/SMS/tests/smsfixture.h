// The database module and the message module on the test bus against a
// database of each test's own, with both tables made; rights, workstation
// messages, parameters and the host's time answered by the test.
#pragma once

#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QDateTime>
#include <QMap>

#include <gtest/gtest.h>

#include <vector>

class SmsTest : public ::testing::Test {
protected:
    SmsTest();
    static QString DatabaseName();
    void SetUp() override;
    void TearDown() override;

    int Upgrade(const char *table, int version);
    // "Text|Number|Date|Box|Reason|sendTime" of every outbox row, by Number then Text.
    QStringList OutboxRows();
    void QueueRow(const QString &id, const QString &text, const QString &number, const QString &date);
    void InsertTask(const QString &id, int kind, const QString &time, bool active, const QString &lasttime = QString());

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
    QMap<QString, QString> params;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(8, 0));
    bool started = false;
};
