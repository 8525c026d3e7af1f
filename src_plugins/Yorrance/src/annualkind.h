// A registered statistic kind as the registry keeps it: the texts copied,
// since the registering module's STAT_KIND holds them for the call only.
#pragma once

#include "bus.h"

#include <QString>

struct AnnualKind {
    int kindId = 0;
    MODULE_HANDLE owner = nullptr;
    QString title;
    QString xLabel;
    QString unit;
};
