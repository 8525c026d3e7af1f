// The built database and charge modules on the test bus against a database
// of each test's own, with the settings, the clock, the user and the
// directory answered by the test.
#pragma once

#include "chargemodule.h"
#include "chargesave.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>


class ChargeDatabaseTest : public ::testing::Test {
protected:
    ChargeDatabaseTest();
    void SetUp() override;
    void TearDown() override;
    // Further modules a test needs on the bus before the host's start-up.
    virtual void LoadMoreModules() {}

    // PM_TABLE_UPGRADE as the table registry sends it.
    int Upgrade(const char *table, int version);
    void UpgradeAll();
    QStringList Columns(const QString &table);
    // A minimal operation log: the columns the numbering counts.
    void CreateOperlog();
    // The patients a save is for: a save reads his row first.
    void AddPatients(const QStringList &ids);
    // The workers a save names: it holds each one's row until its commit.
    void AddWorkers(const QStringList &ids);
    void LogReceipt(const QString &date, int token = 20593);
    // The server ends the session of this connection, as a server killed or
    // restarted at that moment would.
    void KillSession(IDbRecordset *connection);
    // The pooled connections the module borrows give up a lock wait (a row
    // or a table another client holds) after a second, as a server set so
    // would; and the shared wait counts that as the server busy.
    void ShortLockWaits();
    // Runs act while this test's connection holds what lockSql locks. With
    // givenBack a timer on the interface thread gives it back once act's
    // statement is seen waiting for it (so only while that thread stays
    // free; a hold never waited for fails the case), else it is given back
    // after act. The ticks a 10 ms timer had meanwhile.
    int TicksWhileHeld(const QString &lockSql, bool givenBack, const std::function<void()> &act);
    // One row of table from values (column -> SQL literal), each "column=literal"
    // pair of more (split at ';') replacing or adding a value.
    void InsertRow(const QString &table, QMap<QString, QString> values, const QString &more);
    // The day summary equals the sum of its counted lines (when its triggers are made).
    void ExpectDayItemsKept();
    // The repayments' summary equals the sum of its counted repayments.
    void ExpectDayRepaidKept();
    // The other staff kinds' summaries of the lines and the repayments.
    void ExpectStaffSummariesKept();
    // The receipts' summary equals the sum of its receipts (when its triggers are made).
    void ExpectDayReceiptsKept();
    // The visits' summary and its triggers on the test's own patlog (the
    // patients' module makes them where it owns the table), and the first visits' takings.
    void KeepVisits();
    // The first visits' takings armed once the test's patlog stands (the
    // receipts' upgrade only made its table, as where the visits come later).
    void KeepFirstTakings();
    // Every table made, rights answered from held.
    void UpgradeAndAnswerRights();
    // The host's head-office answer from *headOffice and branch names from domains.
    void AnswerBranches(const int32_t *headOffice);
    // A card module that takes the payment the cashier confirms: write runs
    // when the save stores it on its connection (false: the card refuses).
    void AnswerCardPayments(std::function<bool(CARD_PAYMENT &, IDbRecordset *)> write);
    // A new paid receipt of 10 of the client on 2026-03-10 as a desk's save
    // gets it (makeNumber: numbered automatically), saved with its log line
    // when writeLog is not given.
    static ChargeSaveInput NewReceiptInput(const QString &id, const QString &client, bool makeNumber);
    CChargeSave::Failure RunSave(ChargeSaveInput &input, const std::function<bool(IDbRecordset *)> &writeLog = {});
    // The module's code in this process (its windows run here), started
    // with the parameters set so far; reset() starts it again.
    CChargeModule &Module();

    std::unique_ptr<CChargeModule> module;
    CTestFakes fakes;
    QSet<int> &held = fakes.heldRights;

    CTestDatabase db;
    CTestBus &bus = CTestBus::Instance();
    std::vector<TABLE_DESC *> descriptors;
    QMap<QString, QString> params;
    QDateTime now;
    QString userId = QStringLiteral("0123456789abcdef0123456789abcdef");
    DOMAIN_LIST domains;
    bool hasDirectory = false;
};

// The same with every charge table made before the test.
class ChargeTablesTest : public ChargeDatabaseTest {
protected:
    void SetUp() override;
};
