// At login, the kept summaries a kill or a restore left not known to equal
// their rows are rebuilt: on a worker behind the save wait, so the main
// window stays painted, with its status line saying what runs. A summary that
// could not be rebuilt stays marked, and the next login tries it again.
#pragma once

#include "bus.h"

#include <QStringList>

#include <initializer_list>

namespace KeptSummary {
struct Definition;
}

namespace SummaryRearm {

// The tables of the summaries that could not be rebuilt; empty when all stand.
QStringList AtLogin(PFN_BUS_SEND busSend, std::initializer_list<const KeptSummary::Definition *> summaries);

} // namespace SummaryRearm
