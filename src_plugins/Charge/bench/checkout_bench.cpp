// The checkout desk's lists among 300,000 receipts (2,000 unpaid, 500 paid
// today, the rest paid on earlier days): a full load of both lists and one
// announced receipt, each with and without the receipt keys of the charge
// tables' last upgrade step.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "cformcheckout.h"
#include "chargebench.h"
#include "chargemodule.h"

#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kReceipts = 300000;
constexpr int kUnpaid = 2000;
constexpr int kPaidToday = 500;

using World = ChargeBenchWorld<CFormCheckout>;

World *TheWorld()
{
    static World *world = [] {
        auto *w = new World;
        w->db = BenchDatabase::Open(QStringLiteral("q8_bench_checkout"));
        if (!w->db)
            return static_cast<World *>(nullptr);
        CTestBus &bus = CTestBus::Instance();
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2026, 3, 10), QTime(15, 0));
        });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "C1"; });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = "张三"; });
        // Unpaid first, then today's paid, then paid on the 2,000 days before.
        const bool filled = w->Start(
            {"receipt"},
            {QStringLiteral("INSERT INTO receipt(id,fid,Client,Server,Receiver,date,fee_need,fee_fact,ispayed,oper_time) "
                            "SELECT lpad(hex(seq),32,'0'), seq, lpad(hex(seq%5000),32,'0'), 'D1', 'C1', "
                            "date_format(date_sub('2026-03-10', interval seq%2000 day),'%Y%m%d'), 100, "
                            "IF(seq<=%1,0,100), seq>%1, IF(seq<=%1,'',IF(seq<=%2,'2026-03-10 10:00:00',"
                            "concat(date_sub('2026-03-10', interval 1+seq%2000 day),' 10:00:00'))) "
                            "FROM seq_1_to_%3")
                 .arg(kUnpaid)
                 .arg(kUnpaid + kPaidToday)
                 .arg(kReceipts)});
        if (!filled)
            return static_cast<World *>(nullptr);
        w->view = std::make_unique<CFormCheckout>();
        w->view->resize(1000, 600);
        w->view->OnInitialUpdate();
        std::printf("desk lists %d unpaid and %s paid today\n", w->view->Unpaid()->GetRowCount() - 1,
                    qPrintable(w->view->Text(5002)));
        return w;
    }();
    return world;
}

// The receipt keys on (range(0) = 1) or off.
World *Keys(benchmark::State &state)
{
    return WithReceiptKeys(state, TheWorld());
}

void BM_LoadLists(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    for (auto _ : state)
        w->view->LoadLists();
    state.counters["rows"] = w->view->Unpaid()->GetRowCount() + w->view->Paid()->GetRowCount() - 2;
}
BENCHMARK(BM_LoadLists)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnnouncedReceipt(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    QByteArray data(108, '\0');
    const QByteArray id = QByteArray::number(kUnpaid, 16).toUpper().rightJustified(32, '0');
    data.replace(0, id.size(), id);
    const NET_RECORD record{NET_CHARGE_RECEIPT_CHANGED, data.constData(), 108};
    for (auto _ : state)
        w->view->OnNetRecord(&record, 0);
}
BENCHMARK(BM_AnnouncedReceipt)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
