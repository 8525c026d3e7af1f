// The statements of the category statistics: figures per staff member (or
// branch and doctor) and category, and a doctor's figures per charged item.
// A figure is an amount, a count of lines or a quantity; amounts received
// include the later repayments. Every end day is taken whole.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace CategoryStatQueries {

// The statistic kinds, as the windows' lists offer them.
enum Kind { kAmount = 0, kLines = 1, kQuantity = 2 };

struct Request {
    QDate begin, end;
    int kind = kAmount;
    bool received = true;          // amounts: paid (fact_pay) instead of due (discount_fee)
    bool finance = false;          // finance categories (finance2) instead of charge categories
    QString staffColumn;           // receipt column fixed by the window: Server, receiver, ...
    QString condition = QStringLiteral("1=1");   // branch and scope conditions on receipt, never input
    bool ownBranch = false;        // the condition holds receipt.section='': its key leads
};

struct Entry {
    QString branch;     // receipt.section
    QString staff;
    QString category;   // category id, or the finance name
    double sum = 0;
};

// Paid, not voided receipts of this branch database, per staff member and
// category: the lines, then (amounts received) the repayments.
QList<Entry> ByStaff(IDbRecordset *rs, const Request &request);
// The same receipts of every branch, per branch, doctor and category, in
// branch order; a branch's repayments follow its lines.
QList<Entry> ByBranch(IDbRecordset *rs, const Request &request);

struct ItemFigure {
    QString category;   // the top-level category id, "0" for medicine
    QString name;
    double sum = 0;
};
// Every doctor's figures per charged item, by doctor id, in one statement
// per table: a doctor's lines, then (amounts received) his repayments.
QHash<QString, QList<ItemFigure>> DoctorItems(IDbRecordset *rs, const Request &request);

} // namespace CategoryStatQueries
