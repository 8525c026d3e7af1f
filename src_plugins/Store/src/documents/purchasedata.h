// The reads and writes of purchase orders: the order with its lines for the
// editor and the review, the list of a period, the save of an order with its
// lines, the decisions of the review, the deletion and the item totals of
// several orders. Each borrows a recordset and gives it back; a save runs in
// one transaction after a locked read of the stored state, and every state
// change names the states it may start from, so an order decided meanwhile
// on another workstation is never changed, decided again or deleted.
#pragma once

#include "bus.h"
#include "purchaserecord.h"
#include "storedocument.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace PurchaseData {

enum State { kNew = StoreDocument::kNew, kApproved = 1, kRejected = 2, kStockedIn = 3, kShipped = 4, kAtHeadOffice = 5 };

using StoreDocument::Deleted;
using StoreDocument::Read;
using StoreDocument::Saved;

// An order as the list shows it.
struct Purchase {
    QString id, number, claimant, checker, checktime, date, lastdate, note, section;
    int state = 0;
    double sum = 0;
};
Purchase FromRecord(CPurchaseRecord &record);

// A line; id empty for one not yet stored.
struct Line {
    QString id, itemId, name, size, unit, note;
    double price = 0, quantity = 0;
};

// The stored order into the record, detached, and its lines.
Read Load(PFN_BUS_SEND busSend, const QString &id, CPurchaseRecord &record, QList<Line> *lines);
Read Find(PFN_BUS_SEND busSend, const QString &id, Purchase *purchase);

// Orders dated in the days from..to ("yyyy-MM-dd"), newest first; state -1
// for every state; scope an SQL condition on claimant (empty: everyone).
// False without a connection.
bool List(PFN_BUS_SEND busSend, const QString &from, const QString &to, int state, const QString &scope,
          QList<Purchase> *purchases);

// A new order (record without id: it gets an id and a number; the caller set
// claimant, date and lastdate) is inserted; a stored one gets its note and
// lastdate, and only while it is still new. Lines: a quantity of zero deletes
// the stored line (its id is then forgotten), others are inserted or
// updated, their ids filled in. The order's sum follows its stored lines.
// All or nothing; on success the record holds its id, number and sum.
Saved Save(PFN_BUS_SEND busSend, CPurchaseRecord &record, QList<Line> &lines);

// Approve (from new to 1), reject (to 2) or report to the head office (from
// new or approved to 5): the state, checker and lastdate; checktime too when
// stampCheckTime. Reviewed when the order is no longer in a state from.
Saved Decide(PFN_BUS_SEND busSend, const QString &id, const QList<int> &from, int to, const QString &checker,
             const QString &time, bool stampCheckTime);

// The order with its lines, only while it is still new.
Deleted Delete(PFN_BUS_SEND busSend, const QString &id);

// What a remote refresh of the order asks the head office to bring up to date.
QString RefreshStatement(const QString &id);

// The quantities of the orders' lines summed by item id; false without a connection.
bool ItemTotals(PFN_BUS_SEND busSend, const QStringList &ids, QMap<QString, double> *totals);

} // namespace PurchaseData
