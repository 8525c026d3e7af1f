// The choice lists the order view and the restoration dialog share: the
// phrases of a term class, the staff scope of a record, a lab's order types and an order type's products, each item with
// its catalogue id as data.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace LabChoices {

// The lab's own order types first, marked "*", then the common ones; none chosen.
void FillOrderTypes(QComboBox *types, const QString &labId);
// The products of the order type; none chosen.
void FillProducts(QComboBox *products, const QString &typeId);
// The filter lists of the statistics: "全部" (no id, chosen) first, then the
// order types common to all labs and those of the lab (every one for any
// lab), or the order type's products.
void FillFilterOrderTypes(QComboBox *types, const QString &labId, bool anyLab);
void FillFilterProducts(QComboBox *products, const QString &typeId);
// "全部" (no id, chosen) and the workers by name with their ids.
void FillFilterWorkers(QComboBox *box, const WORKER_LIST &workers);
// The phrase names of a term class, in the class's order.
QStringList TermNames(PFN_BUS_SEND busSend, int termClass);
// Whether the staff scope lets the user change a record of owner made on date.
bool StaffMayChange(PFN_BUS_SEND busSend, const QString &owner, const QString &date);
// The chosen item's id; empty when none is chosen.
QString ChosenId(const QComboBox *box);

} // namespace LabChoices
