// The name of a staff member as every module shows it: asked of the staff
// register over the bus, answered from its cache.
#pragma once

#include "bus.h"

#include <QString>

// The worker's name; empty for a null or unknown id (a null id is not sent).
QString GetWorkerName(PFN_BUS_SEND busSend, const char *workerId);
QString GetWorkerName(PFN_BUS_SEND busSend, const QString &workerId);
