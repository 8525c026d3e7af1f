// The charge history tab switching to a patient with 40 receipts among
// 300,000 (7,500 patients, each with his charge_total row): the whole
// reload, and its three reads apart — the patient's receipts, recomputing
// his charge total and reading it back — with and without the receipt keys
// of the charge tables' last upgrade step and a key on charge_total.client.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeHistoryBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "cformcharge.h"
#include "chargebench.h"
#include "chargemodule.h"
#include "chargesave.h"
#include "historyqueries.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kReceipts = 300000;
constexpr int kPatients = 7500;
const QString kPatient = QStringLiteral("%1").arg(QString::number(1234, 16).toUpper(), 32, QLatin1Char('0'));

using World = ChargeBenchWorld<CFormCharge>;

World *TheWorld()
{
    static World *world = [] {
        auto *w = new World;
        w->db = BenchDatabase::Open(QStringLiteral("q8_bench_history"));
        if (!w->db)
            return static_cast<World *>(nullptr);
        CTestBus &bus = CTestBus::Instance();
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [](intptr_t, intptr_t b) {
            *reinterpret_cast<PATIENT_ID_NAME *>(b) = PATIENT_ID_NAME{kPatient, QStringLiteral("张三")};
        });
        bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) {
            static int next = 0;
            *reinterpret_cast<QString *>(b) = QStringLiteral("N%1").arg(++next);
        });
        const QString patients = QString::number(kPatients);
        const bool filled = w->Start(
            {"receipt", "charge_total"},
            {QStringLiteral("INSERT INTO receipt(id,fid,Client,Server,Receiver,date,fee_need,fee_fact,ispayed,"
                            "oper_time) SELECT lpad(hex(seq),32,'0'), seq, lpad(hex(seq MOD ")
                 + patients
                 + QStringLiteral("),32,'0'), 'D1', 'C1', date_format(date_sub('2026-03-10', interval seq MOD 2000 "
                                  "day),'%Y%m%d'), 100, 90, 1, '2026-03-10 10:00:00' FROM seq_1_to_")
                 + QString::number(kReceipts),
             QStringLiteral("INSERT INTO charge_total(id,client,balance,sum) SELECT lpad(hex(seq),32,'0'), "
                            "lpad(hex(seq),32,'0'), -400, 3600 FROM seq_0_to_")
                 + QString::number(kPatients - 1)});
        if (!filled)
            return static_cast<World *>(nullptr);
        w->view = std::make_unique<CFormCharge>();
        w->view->resize(1000, 600);
        w->view->OnInitialUpdate();
        std::printf("the patient has %d receipts\n", w->view->Grid()->GetRowCount() - 2);
        return w;
    }();
    return world;
}

// The keys on (range(0) = 1) or off.
World *Keys(benchmark::State &state)
{
    return WithReceiptKeys(state, TheWorld());
}

// A key on charge_total.client (range(1) = 1) or none.
void TotalKey(World *w, benchmark::State &state)
{
    w->db->Exec(state.range(1) != 0 ? "ALTER TABLE charge_total ADD KEY IF NOT EXISTS client (client)"
                                    : "ALTER TABLE charge_total DROP KEY IF EXISTS client");
}

void BM_SwitchPatient(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    TotalKey(w, state);
    for (auto _ : state)
        w->view->LoadReceipts();
    state.counters["rows"] = w->view->Grid()->GetRowCount() - 2;
}
BENCHMARK(BM_SwitchPatient)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PatientReceipts(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CRecordsetLease rs(&CTestBus::BusSend);
    for (auto _ : state) {
        CRecordCache<CReceiptRecord> receipts;
        HistoryQueries::PatientReceipts(rs.Get(), kPatient, false, false, false, receipts);
        benchmark::DoNotOptimize(receipts.List().size());
    }
}
BENCHMARK(BM_PatientReceipts)->Args({1, 0})->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UpdateChargeTotal(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    TotalKey(w, state);
    CRecordsetLease rs(&CTestBus::BusSend);
    for (auto _ : state)
        UpdateChargeTotal(rs.Get(), kPatient, &CTestBus::BusSend);
}
BENCHMARK(BM_UpdateChargeTotal)->Args({1, 0})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StoredBalance(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    TotalKey(w, state);
    CRecordsetLease rs(&CTestBus::BusSend);
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryQueries::StoredBalance(rs.Get(), kPatient));
}
BENCHMARK(BM_StoredBalance)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
