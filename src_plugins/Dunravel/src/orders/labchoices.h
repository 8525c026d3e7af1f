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
// The phrase names of a term class, in the class's order.
QStringList TermNames(PFN_BUS_SEND busSend, int termClass);
// Whether the staff scope lets the user change a record of owner made on date.
bool StaffMayChange(PFN_BUS_SEND busSend, const QString &owner, const QString &date);
// The chosen item's id; empty when none is chosen.
QString ChosenId(const QComboBox *box);

} // namespace LabChoices
