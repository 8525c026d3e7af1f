// The receipt keys of the charge tables' last upgrade step, switched on or
// off between the benchmarks that compare both.
#pragma once

#include "testdatabase.h"

inline void SetReceiptKeys(CTestDatabase &db, bool &current, bool wanted)
{
    if (current == wanted)
        return;
    db.Exec(wanted ? "ALTER TABLE receipt ADD KEY client (Client, date), ADD KEY paid (ispayed, oper_time), "
                     "ADD KEY receiver (Receiver, oper_time)"
                   : "ALTER TABLE receipt DROP KEY client, DROP KEY paid, DROP KEY receiver");
    current = wanted;
}
