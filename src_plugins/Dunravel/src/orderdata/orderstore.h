// The order editor's writes to table task. A new order's row, its automatic
// number and its fee are one transaction; a save of a loaded order re-reads
// what its checks depend on under lock, so an order settled at another desk
// after loading is judged by what is stored.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CTaskRecord;

namespace OrderStore {

// Rule 1: today's date and the day's logged orders + 1 in two digits; rule 2:
// year and month and the month's count + 1 in three. Empty otherwise, and
// without a connection. Only a proposal: the save numbers again under lock.
QString ProposeNumber(PFN_BUS_SEND busSend, int rule, const QDateTime &now);

struct SaveRequest {
    bool autoNumber = false;   // a new order takes its row number, six digits
    bool writeFee = false;     // the user may set the fee (right 947)
    double fee = 0;
    // A new order whose number is still the proposal of this rule is
    // numbered again under the numbering lock, at the time now.
    int numberRule = 0;
    QString proposedNumber;
    QDateTime now;
    // Writes the order's log entry on the save's connection inside its
    // transaction (the numbering counts a new order's entries, the transfer
    // station carries what the log names): run under the lock before the
    // commit, so a save rolled back leaves no entry; false rolls it back.
    std::function<bool(CTaskRecord &, IDbRecordset *)> writeLog;
};

// PatientGone: the patient is gone or being deleted; WorkerGone: a worker the
// order names anew is gone or his rows are being moved to another.
enum class SaveOutcome { Saved, Failed, PatientGone, WorkerGone, ChangedElsewhere, SettledProduct, SettledQuantity, NumberTaken };

// A new order (empty id): on anything but Saved nothing is stored and the id
// is empty again, so the next save inserts once. An existing order writes
// only its changed columns; settled (2) it keeps product and quantity, and
// reconciled or settled (1, 2) it keeps its fee. The fee is written only
// when changed here, on condition it still is the fee loaded. A number
// another order holds is refused (NumberTaken).
SaveOutcome Save(PFN_BUS_SEND busSend, CTaskRecord &order, const SaveRequest &request);

// Another branch's order and its steps, in one transaction.
bool DeleteOtherBranchOrder(PFN_BUS_SEND busSend, const QString &orderId);

} // namespace OrderStore
