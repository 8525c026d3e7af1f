// The warranty card of a lab order (print kind "加工质保卡"): its fields from
// the order as last loaded or saved, written into a print data file and
// printed by the form printer.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

class CTaskRecord;

namespace WarrantyCard {

constexpr char kPrintKind[] = "加工质保卡";

struct Field {
    const char *key;
    QString value;
};

// In the order the data file lists them; period is the warranty box's text.
QList<Field> Fields(PFN_BUS_SEND busSend, CTaskRecord &order, const QString &period);
// The data file made and handed to the print service; false when none could be written.
bool Print(PFN_BUS_SEND busSend, const QList<Field> &fields);

} // namespace WarrantyCard
