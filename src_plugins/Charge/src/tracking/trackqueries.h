// The charge tracking view's query: receipts of a day range (voided ones
// left out, unpaid ones kept) of the chosen doctors, nurses and cashiers
// within the user's staff scope, one row per receipt with its items' names;
// with items chosen, only receipts that hold one of them.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace TrackQueries {

struct Conditions {
    QString from, to;                      // "yyyy-MM-dd", both days included
    QStringList doctors, nurses, cashiers; // ids; empty: no condition
    QStringList items;                     // item names; empty: every receipt
};

struct TRACK_RECEIPT {
    QString id, fid, client, server, receiver, operTime;
    QString items;   // each item's name followed by ";", in query order
    double feeFact = 0;
};

QList<TRACK_RECEIPT> FindReceipts(PFN_BUS_SEND busSend, const Conditions &conditions);
// The one statement FindReceipts runs: a receipt's lines with its columns,
// in no set order (FindReceipts orders the receipts by day and id).
QString ReceiptLinesStatement(PFN_BUS_SEND busSend, const Conditions &conditions);

// Whether the ";"-separated list holds an entry equal to name.
bool ItemInList(const QString &name, const QString &list);
// A number of five characters or fewer as its value with six digits.
QString ReceiptNumberText(const QString &fid);

} // namespace TrackQueries
