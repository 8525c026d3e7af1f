// The order view's reads of table task and its steps (task_work), and of the
// files of an order's pictures. No widget: they may run off the interface thread.
#pragma once

#include "bus.h"
#include "taskrecord.h"
#include "taskworkrecord.h"

#include <QHash>
#include <QList>
#include <QString>

namespace OrderRead {

// A patient's orders in number order, each with its steps in begin order
// and the files of its pictures, so whichever order the view shows first
// needs no second read.
struct PatientOrders {
    QList<CTaskRecord> orders;
    QHash<QString, QList<CTaskWorkRecord>> steps;   // by order id
    QHash<QString, PICTURE_FILES> pictures;         // by picture id, as the archive gave them
};

// otherBranches: the orders other branches entered for him too. False when
// the server could not be asked.
bool OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool otherBranches, PatientOrders &read);
// The files of the orders' pictures, asked of the picture archive.
void AskPictures(PFN_BUS_SEND busSend, PatientOrders &read);

enum class Outcome { Read, Gone, Failed };
// One order and its steps, taken as loaded.
Outcome Order(PFN_BUS_SEND busSend, const QString &orderId, CTaskRecord &order, QList<CTaskWorkRecord> &steps);

} // namespace OrderRead
