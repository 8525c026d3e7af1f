// A new row id (32 hexadecimal digits) from the database module.
#pragma once

#include "bus.h"

#include <QString>

QString NewRowId(PFN_BUS_SEND busSend);
