// Reading and writing system parameters (table parameter, type 1) through
// the settings service, as the charge module's settings pages do.
#pragma once

#include "bus.h"

#include <QString>

namespace SystemParameter {

QString Read(PFN_BUS_SEND busSend, const char *name);   // "" when absent
void Write(PFN_BUS_SEND busSend, const char *name, const QString &value);
// Writes only a value that differs from the stored text.
void WriteChanged(PFN_BUS_SEND busSend, const char *name, const QString &value);

} // namespace SystemParameter
