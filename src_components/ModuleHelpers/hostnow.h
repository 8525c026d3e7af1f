// The clinic's "now" as every module reads it: the host keeps the database
// server's clock, so dates written by two workstations agree.
#pragma once

#include "bus.h"

#include <QDateTime>

// The host's time; the local clock when no host answers (tests, a null bus).
QDateTime HostNow(PFN_BUS_SEND busSend);
