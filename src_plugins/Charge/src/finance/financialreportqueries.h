// The statements of the financial report: visits, takings by way of payment,
// takings from first-visit patients, and the items charged and repaid, over
// a range of days, for every staff member or one of a staff column, in the
// branch condition of the report. Receipts count when paid and not voided.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace FinancialReportQueries {

struct Request {
    QDate begin, end;
    QString staffColumn;      // receipt column fixed by the report: Server, assist_server, receiver, Business
    bool allStaff = true;
    QString staffId;          // with allStaff false; empty: quick charges
    QString visitScope = QStringLiteral("1=1");     // on patlog.doctor
    QString receiptScope = QStringLiteral("1=1");   // on the receipt's staff column, qualified
    // The branch conditions of one choice on patlog.section and receipt.section.
    QString visitBranch = QStringLiteral("1=1");
    QString receiptBranch = QStringLiteral("1=1");
};

struct Visits {
    int first = 0;
    int returning = 0;
};
Visits CountVisits(IDbRecordset *rs, const Request &request);

struct Money {
    double received = 0;   // fee_fact
    double due = 0;        // fee_need
    double cash = 0;
    double bank = 0;
    double card = 0;
    double bonus = 0;
    double repaid = 0;     // payBefore
    double firstVisits = 0; // received from patients who came for the first time in the range
    QHash<QString, double> byColumn;   // the payment methods' columns asked for
};
// Every figure in one pass over the range's receipts.
Money SumMoney(IDbRecordset *rs, const Request &request, const QStringList &methodColumns);

struct ItemRow {
    QString category;
    QString name;
    QString quantity;   // as the server gives it
    double due = 0;     // discount_fee; repaid items: 0
    double paid = 0;    // fact_pay
};
// One row per item name, in category order.
QList<ItemRow> Items(IDbRecordset *rs, const Request &request);
QList<ItemRow> RepaidItems(IDbRecordset *rs, const Request &request);

// Every figure of the report, its statements run side by side (the items on
// rs); the repaid items only when asked.
struct Report {
    Visits visits;
    Money money;
    QList<ItemRow> items;
    QList<ItemRow> repaid;
};
Report ReadReport(PFN_BUS_SEND busSend, IDbRecordset *rs, const Request &request, const QStringList &methodColumns,
                  bool withRepaid);

} // namespace FinancialReportQueries
