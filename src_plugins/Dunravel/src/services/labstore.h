// The module's own changes to the order tables on behalf of other modules:
// a removed patient's or one deleted order with its steps, replaced staff,
// missing patient names, and the yearly lab fees by month.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

namespace LabStore {

// A removed patient's orders with their steps and the log lines of this
// branch's orders, all in one transaction or none (database work only);
// announce: the orders to announce after, with AnnounceDeletedOrders.
bool DeletePatientOrders(PFN_BUS_SEND busSend, const QString &patientId, QStringList &announce);
void AnnounceDeletedOrders(PFN_BUS_SEND busSend, const QStringList &ids);
// One order with its steps, logged in the same transaction; the caller
// announces it once deleted. Gone: another desk deleted it first.
enum class OrderRemoval { Deleted, Gone, Failed };
OrderRemoval DeleteOrder(PFN_BUS_SEND busSend, const QString &orderId);
// False when nothing was changed (all five updates or none).
bool ReplaceStaff(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);
// Fee sums of the months of a year, whole yuan; false without a connection.
bool SumYearFees(PFN_BUS_SEND busSend, int year, int (&months)[12]);
// Orders of this branch without a patient name get it from the patient
// table; on the data manager's thread, with recordsets of its own.
void FillPatientNames(PFN_BUS_SEND busSend);

} // namespace LabStore
