// The order view's reads of table task and its steps (task_work). Database
// work only, no widget: they may run off the interface thread.
#pragma once

#include "bus.h"
#include "taskrecord.h"
#include "taskworkrecord.h"

#include <QHash>
#include <QList>
#include <QString>

namespace OrderRead {

// A patient's orders in number order, each with its steps in begin order,
// so whichever order the view shows first needs no second read.
struct PatientOrders {
    QList<CTaskRecord> orders;
    QHash<QString, QList<CTaskWorkRecord>> steps;   // by order id
};

// otherBranches: the orders other branches entered for him too. False when
// the server could not be asked.
bool OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool otherBranches, PatientOrders &read);

enum class Outcome { Read, Gone, Failed };
// One order and its steps, taken as loaded.
Outcome Order(PFN_BUS_SEND busSend, const QString &orderId, CTaskRecord &order, QList<CTaskWorkRecord> &steps);

} // namespace OrderRead
