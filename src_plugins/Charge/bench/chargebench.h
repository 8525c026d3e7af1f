// What the charge benchmarks share: the world they run on (the database, the
// module started on the test bus, the view measured) and the receipt keys of
// the charge tables' last upgrade step, switched on or off between the
// benchmarks that compare both.
#pragma once

#include "chargemodule.h"
#include "chargeschema.h"

#include "benchdatabase.h"
#include "testbus.h"
#include "testdatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

inline void SetReceiptKeys(CTestDatabase &db, bool &current, bool wanted)
{
    if (current == wanted)
        return;
    db.Exec(wanted ? "ALTER TABLE receipt ADD KEY client (Client, date), ADD KEY paid (ispayed, oper_time), "
                     "ADD KEY receiver (Receiver, oper_time)"
                   : "ALTER TABLE receipt DROP KEY client, DROP KEY paid, DROP KEY receiver");
    current = wanted;
}

template <typename View>
struct ChargeBenchWorld {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CChargeModule> module;
    std::unique_ptr<View> view;
    bool keys = true;

    // The host's start-up (its handlers added before), the module's, then
    // the tables brought up and filled.
    bool Start(std::initializer_list<const char *> tables, const QStringList &fills)
    {
        CTestBus::Instance().RunHostInit();
        module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
        uint8_t proceed = 1;
        module->OnHostInit(&proceed);
        return BenchDatabase::Fill(
            *db, [](IDbRecordset *rs, const char *table) { ChargeSchema::Upgrade(rs, table, 0); }, tables, fills);
    }
};

// The world with the receipt keys on (range(0) = 1) or off; null, and the
// run skipped, without a fixture server.
template <typename World>
World *WithReceiptKeys(benchmark::State &state, World *w)
{
    if (!w) {
        state.SkipWithError("no fixture server");
        return nullptr;
    }
    SetReceiptKeys(*w->db, w->keys, state.range(0) != 0);
    return w;
}
