// The module's bus for the statistics views the host creates from their class.
#pragma once

#include "bus.h"

void SetLabViewBus(PFN_BUS_SEND busSend);
PFN_BUS_SEND LabViewBus();
