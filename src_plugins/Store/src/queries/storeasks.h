// The questions the stock query windows ask other modules over the bus,
// each answered as a value.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>

namespace StoreAsks {

QString Parameter(PFN_BUS_SEND busSend, const char *name);   // "" when absent
bool BatchMode(PFN_BUS_SEND busSend);                         // StoreBatchMode non-zero
QString UserId(PFN_BUS_SEND busSend);
QString PatientName(PFN_BUS_SEND busSend, const QString &patientId);
QString PatientNumber(PFN_BUS_SEND busSend, const QString &patientId);
// A directory node's name; "" is this branch.
QString OrgName(PFN_BUS_SEND busSend, const QString &nodeId);

} // namespace StoreAsks
