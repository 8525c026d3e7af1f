// The order editor's writes to table task. A new order's row, its automatic
// number and its fee are one transaction; a save of a loaded order re-reads
// what its checks depend on under lock, so an order settled at another desk
// after loading is judged by what is stored.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>

class CTaskRecord;

namespace OrderStore {

// Rule 1: today's date and the day's logged orders + 1 in two digits; rule 2:
// year and month and the month's count + 1 in three. Empty otherwise, and
// without a connection.
QString ProposeNumber(PFN_BUS_SEND busSend, int rule, const QDateTime &now);

struct SaveRequest {
    bool autoNumber = false;   // a new order takes its row number, six digits
    bool writeFee = false;     // the user may set the fee (right 947)
    double fee = 0;
};

enum class SaveOutcome { Saved, Failed, ChangedElsewhere, SettledProduct, SettledQuantity };

// A new order (empty id): on anything but Saved nothing is stored and the id
// is empty again, so the next save inserts once. An existing order writes
// only its changed columns; settled (2) it keeps product and quantity, and
// reconciled or settled (1, 2) it keeps its fee.
SaveOutcome Save(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request);

// Another branch's order and its steps, in one transaction.
bool DeleteOtherBranchOrder(PFN_BUS_SEND busSend, const QString &orderId);

} // namespace OrderStore
