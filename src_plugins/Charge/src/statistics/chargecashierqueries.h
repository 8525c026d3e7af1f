// The statements of the cashier statistics, the discount statistics and the
// quick statistics pane: per cashier and day the receipts' takings by way of
// payment and the member-card operations, per cashier the discounts by
// their description, and one user's takings of a day in each of his roles.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace ChargeCashierQueries {

// One cashier's discounts under one description.
struct DiscountRow {
    QString receiver, plan;
    double sum = 0;
    QString count;   // as the server gave it
};
// Paid, not voided, not refund receipts of the branch database by cashier
// and description; cashierId empty: every cashier. False when it failed.
bool DiscountsByCashier(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                        QList<DiscountRow> &rows);

// One cashier's figures of one day, by field name ("charge_cash", "fill_bank"...).
struct CashierDay {
    QString receiver, date;
    int operType = 0;   // card operations: 1, 2, or 10 (a refund)
    QHash<QString, double> figures;
};
// Not voided receipts of the branch database, by cashier and day.
bool ReceiptDays(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
                 QList<CashierDay> &rows);
// Member-card openings, top-ups and refunds, by cashier, day and kind.
bool CardDays(IDbRecordset *rs, const QDate &begin, const QDate &end, const QString &cashierId,
              QList<CashierDay> &rows);

// What a user took on a day as doctor, nurse, assistant doctor (received)
// and cashier (in cash), for the roles of sortBits; voided receipts left out.
struct OwnDay {
    double doctor = 0, nurse = 0, assistant = 0, cashier = 0;
};
OwnDay OwnTakings(IDbRecordset *rs, const QDate &day, const QString &userId, int32_t sortBits);

} // namespace ChargeCashierQueries
