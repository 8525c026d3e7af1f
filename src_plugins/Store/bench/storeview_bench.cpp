// The stock query view over 20,000 items in 200 categories three levels deep,
// 40,000 batches, 200,000 ledger lines of two years (all seven types, mostly
// stock-in and stock-out) and 200 staff: opening, the stock list and its
// filters, a keystroke, the movement lists, both statistics and one announced
// balance, each with and without the ledger's date and item keys.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/StoreBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "cstoreform.h"
#include "stockcompute.h"
#include "storecache.h"
#include "storeschema.h"

#include "benchdatabase.h"
#include "gridctrl.h"
#include "nettleby.h"
#include "pindlow.h"
#include "testbus.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTabBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct World {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CStoreCache> cache;
    std::unique_ptr<CStoreForm> view;
    bool keys = true;
};

const char *const kFill[] = {
    "delete from store_term",
    "INSERT INTO store_term(id,code,name,parent,state) SELECT concat('c',seq), seq, concat('类别',seq), "
    "IF(seq<=10,'',IF(seq<=50,concat('c',1+seq%10),concat('c',11+seq%40))), 0 FROM seq_1_to_200",
    "INSERT INTO resCode(id,sNumber,name,size,class,quantity,price,price_in,min,bShow,plant,note) SELECT concat('i',seq), "
    "seq, concat(elt(1+seq%4,'棉签','药片','纱布','针剂'),seq), concat(seq%7,'ml'), concat('c',51+seq%150), seq%50, 1.5, 2, "
    "seq%20, 1, '厂', '' FROM seq_1_to_20000",
    "INSERT INTO rescode_mx(id,resid,no,quantity,section) SELECT concat('b',seq), concat('i',1+seq%20000), concat('B',seq), "
    "seq%30, '' FROM seq_1_to_40000",
    "INSERT INTO resInfo(id,res,name,size,type,quantity,price,price_out,gift,date,operator,receiver,provider,batch) "
    // Each item's ten lines take the ten types in turn.
    "SELECT concat('l',seq), concat('i',1+seq%20000), concat(elt(1+(1+seq%20000)%4,'棉签','药片','纱布','针剂'),1+seq%20000), "
    "concat((1+seq%20000)%7,'ml'), elt(1+(seq div 20000)%10,1,2,2,1,2,3,4,5,6,7), 1+seq%5, 2, 3, 0, "
    "date_format(date_sub('2026-03-10', interval seq%730 day),'%Y%m%d'), concat('w',seq%200), concat('w',seq%200), 's1', "
    "concat('B',seq%40000) FROM seq_1_to_200000",
};

World *TheWorld()
{
    static World *world = [] {
        auto *w = new World;
        w->db = BenchDatabase::Open(QStringLiteral("q8_bench_storeview"));
        if (!w->db)
            return static_cast<World *>(nullptr);
        CTestBus &bus = CTestBus::Instance();
        bus.AddHandler(PM_SETTING_GET, [](intptr_t a, intptr_t b) {
            if (qstrcmp(reinterpret_cast<const char *>(a), "StorePrecision") == 0)
                *reinterpret_cast<QString *>(b) = QStringLiteral("2");
        });
        bus.AddHandler(PM_RIGHT_CHECK, [](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = 1; });
        bus.AddHandler(PM_STAFF_GET_NAME, [](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = QStringLiteral("员工") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            for (int i = 0; i < 200; ++i)
                reinterpret_cast<WORKER_LIST *>(b)->push_back({QStringLiteral("w%1").arg(i), QStringLiteral("员工w%1").arg(i)});
        });
        bus.AddHandler(PM_ORG_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("康华医疗"); });
        bus.RunHostInit();
        QStringList fills;
        for (const char *fill : kFill)
            fills << QString::fromUtf8(fill);
        if (!BenchDatabase::Fill(*w->db, [](IDbRecordset *rs, const char *table) { StoreSchema::Upgrade(rs, table, 0); },
                                 {"resCode", "resInfo", "rescode_mx", "store_term"}, fills))
            return static_cast<World *>(nullptr);
        w->cache = std::make_unique<CStoreCache>(&CTestBus::BusSend);
        w->view = std::make_unique<CStoreForm>(StoreContext{&CTestBus::BusSend, *w->cache, nullptr});
        w->view->resize(1200, 700);
        w->view->OnInitialUpdate();
        std::printf("stock list of %d rows\n", w->view->Grid()->GetRowCount() - 2);
        return w;
    }();
    return world;
}

// The ledger's date and item keys on (range(0) = 1) or off.
World *Keys(benchmark::State &state)
{
    World *w = TheWorld();
    if (!w) {
        state.SkipWithError("no fixture server");
        return nullptr;
    }
    const bool wanted = state.range(0) != 0;
    if (w->keys != wanted) {
        w->db->Exec(wanted ? QStringLiteral("ALTER TABLE resInfo ADD INDEX idx_res_batch (res, batch), ADD INDEX idx_date (date)")
                           : QStringLiteral("ALTER TABLE resInfo DROP INDEX idx_res_batch, DROP INDEX idx_date"));
        w->keys = wanted;
    }
    return w;
}

void ShowTab(CStoreForm &view, int type, QDate start, QDate end)
{
    view.StartDate()->setDate(start);
    view.EndDate()->setDate(end);
    for (int i = 0; i < view.Tabs()->count(); ++i) {
        if (view.Tabs()->tabData(i).toInt() == type && view.Tabs()->currentIndex() != i)
            view.Tabs()->setCurrentIndex(i);
    }
}

void BM_Open(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    for (auto _ : state) {
        CStoreCache cache(&CTestBus::BusSend);
        CStoreForm view(StoreContext{&CTestBus::BusSend, cache, nullptr});
        view.OnInitialUpdate();
    }
}
BENCHMARK(BM_Open)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// range(1): 0 all, 1 a top category, 2 low stock only.
void BM_StockList(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CStoreForm &view = *w->view;
    ShowTab(view, 0, QDate(2026, 3, 1), QDate(2026, 3, 10));
    view.LowStock()->setCurrentIndex(state.range(1) == 2 ? 1 : 0);
    view.Categories()->SelectString(state.range(1) == 1 ? QStringLiteral("全部/类别1") : QString::fromUtf8(Nettleby::RootString));
    view.OnCategoryPicked();
    for (auto _ : state)
        view.Refresh();
    state.counters["rows"] = view.Grid()->GetRowCount() - 2;
    view.LowStock()->setCurrentIndex(0);
}
BENCHMARK(BM_StockList)->Args({1, 0})->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond)->Iterations(5);

// range(1): 0 a common text, 1 a rare one.
void BM_FuzzySearch(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CStoreForm &view = *w->view;
    ShowTab(view, 0, QDate(2026, 3, 1), QDate(2026, 3, 10));
    for (auto _ : state) {
        view.SearchEdit()->blockSignals(true);
        view.SearchEdit()->setText(state.range(1) == 0 ? QStringLiteral("棉签") : QStringLiteral("针剂1999"));
        view.SearchEdit()->blockSignals(false);
        view.OnFuzzySearch();
    }
    state.counters["rows"] = view.Grid()->GetRowCount() - 2;
}
BENCHMARK(BM_FuzzySearch)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Keystroke(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CPindlow *search = w->view->SearchEdit();
    for (auto _ : state) {
        state.PauseTiming();
        search->blockSignals(true);
        search->clear();
        search->blockSignals(false);
        state.ResumeTiming();
        search->OnChar(QStringLiteral("m"));
    }
    search->HideListBox();
}
BENCHMARK(BM_Keystroke)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// range(1): 0 tab 2 over a month, 1 tab 2 over a year with a category,
// 2 and 3 the period statistic over a year in its two modes, 4 tab 13.
void BM_Ledger(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CStoreForm &view = *w->view;
    const int which = int(state.range(1));
    view.Categories()->SelectString(which == 1 ? QStringLiteral("全部/类别1") : QString::fromUtf8(Nettleby::RootString));
    view.SearchEdit()->blockSignals(true);
    view.SearchEdit()->clear();
    view.SearchEdit()->blockSignals(false);
    view.OnCategoryPicked();
    const int types[] = {2, 2, 12, 12, 13};
    view.StatisticMode()->setCurrentIndex(which == 3 ? 1 : 0);
    ShowTab(view, types[which], which == 0 ? QDate(2026, 2, 1) : QDate(2025, 3, 10), which == 0 ? QDate(2026, 2, 28) : QDate(2026, 3, 10));
    for (auto _ : state)
        view.Refresh();
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_Ledger)
    ->ArgsProduct({{1, 0}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_AnnouncedBalance(benchmark::State &state)
{
    World *w = Keys(state);
    if (!w)
        return;
    CStoreForm &view = *w->view;
    view.Categories()->SelectString(QString::fromUtf8(Nettleby::RootString));
    view.OnCategoryPicked();
    ShowTab(view, 0, QDate(2026, 3, 1), QDate(2026, 3, 10));
    const ITEM_BALANCE_DATA balance = StockCompute::MakeBalance(QStringLiteral("i19999"), 7, 2);
    w->cache->SetItemBalance(QStringLiteral("i19999"), 7, 2);
    const NET_RECORD record{NET_STOCK_ITEM_BALANCE, &balance, sizeof balance};
    for (auto _ : state)
        view.OnNetRecord(record);
}
BENCHMARK(BM_AnnouncedBalance)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
