// The staff categories in the order the staff dialogs show them, and the
// names of the categories a worker belongs to.
#pragma once

#include "bus.h"

#include <QString>

#include <array>

struct WORKER_SORT_NAME {
    int bit;            // a WORKER_SORT bit
    const char *name;   // shown to users
};

const std::array<WORKER_SORT_NAME, 10> &GetWorkerSorts();

// The names of the categories whose bit is set, in display order, each
// followed by ";" ("医生;咨询师;").
QString GetWorkerSortNames(int mask);
