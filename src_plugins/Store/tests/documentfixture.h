// The world of the stock document tests (requisitions, purchase orders): the
// stock tables, two nurses who may claim goods, a category tree with items,
// the user's id, the log entries and the scope condition the staff register
// would give.
#pragma once

#include "storefixture.h"

#include "storecache.h"

class StoreDocumentTest : public StoreDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddRequisition(const QString &id, const QString &number, int state, const QString &date,
                        const QString &claimant = QStringLiteral("n1"));
    void AddDetail(const QString &id, const QString &requisition, const QString &item, double quantity);
    void AddPurchase(const QString &id, const QString &number, int state, const QString &date,
                     const QString &claimant = QStringLiteral("n1"));
    void AddPurchaseLine(const QString &id, const QString &purchase, const QString &item, double price, double quantity);

    CStoreCache cache{&CTestBus::BusSend};
    QStringList logs;       // "oper obj note"
    bool refuseLogs = false;   // the log module fails every write
    QString userId = QStringLiteral("u1");
    QString scope;          // PM_STAFF_GET_SCOPE_CONDITION's answer
};
