// The statements of the charge statistics windows: takings per staff member,
// per branch and per payment method over a range of days. Every end day is
// taken whole; amounts are read in the C locale.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace ChargeStatQueries {

// Receipt sums per staff member (and per branch at the head office).
struct StaffSumRequest {
    QDate begin, end;
    QString staffColumn;      // "server", "business" or "Receiver"
    QString branchCondition;  // from StatisticScope
    QString staffCondition;   // from StatisticScope
    bool byBranch = false;
    QStringList sumColumns;   // receipt columns, fixed by the window
};
struct StaffSumRow {
    QString section;
    QString staffId;
    QHash<QString, double> sums;
};
// The statement of those sums.
QString StaffSumStatement(const StaffSumRequest &request);
// Rows in branch order, not voided receipts only; false when it failed.
bool SumByStaff(IDbRecordset *rs, const StaffSumRequest &request, QList<StaffSumRow> &rows);

// One branch's day book.
struct BranchTakings {
    int visits = 0;
    int firstVisits = 0;
    int newPatients = 0;
    double due = 0;        // fee_need + payBefore
    double received = 0;   // fee_fact
    double firstVisitReceived = 0;
};
// Its four statements, each answering rows by section.
struct TakingsStatements {
    QString takings;            // fee_fact, fee_need, payBefore
    QString firstVisitTakings;  // first
    QString visits;             // bOrigin, number
    QString newPatients;        // number
};
TakingsStatements TakingsByBranchStatements(const QDate &begin, const QDate &end);
// Figures by branch id of paid, not voided receipts and of visits; the
// statements side by side, one on rs, the others on recordsets borrowed
// through busSend.
QHash<QString, BranchTakings> TakingsByBranch(PFN_BUS_SEND busSend, IDbRecordset *rs, const QDate &begin,
                                              const QDate &end);

// One row of the payment split.
struct PaymentRow {
    QString method;
    QString note;
    double amount = 0;
};
// Cash and member card always, bank card and each enabled method per note
// (rows of a zero amount left out); receipts of a branch database only,
// refunds and voided ones left out. cashierId empty: every cashier.
QList<PaymentRow> SplitByPayment(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                                 const QList<PAY_METHOD> &methods);

} // namespace ChargeStatQueries
