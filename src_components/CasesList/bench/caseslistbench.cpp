// A year of tracking in the cases list: 5,000 cards inserted, measured,
// folded and unfolded, and one screen painted.
#include "tarrow.h"

#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

// One row object serves all inserts: the texts are set once and the loop rewrites just the id and
// the month, so dates cycle from 2024-1-01 to 2024-12-01 whatever the count.
void Fill(CTarrow &list, int count)
{
    _DATA_ROW row;
    row.doctorName = QStringLiteral("李医生");
    row.caption[0] = QStringLiteral("主  诉");
    row.caption[5] = QStringLiteral("诊  断");
    row.caption[6] = QStringLiteral("治  疗");
    row.text[0] = QStringLiteral("右下后牙咬合痛三天，冷热刺激痛 *46*47");
    row.text[5] = QStringLiteral("*46 急性牙髓炎");
    row.text[6] = QStringLiteral("开髓引流，封药，*11*12*21 洁治，嘱一周后复诊");
    for (int i = 0; i < count; ++i) {
        row.id = QString::number(i);
        row.date = QStringLiteral("2024-%1-01").arg(i % 12 + 1);
        list.InsertRow(&row, i % 2 == 0);
    }
}

void BM_InsertAndRefresh(benchmark::State &state)
{
    // The list is built and destroyed inside the timed loop, so the result covers its construction
    // and teardown as well as the inserts.
    for (auto _ : state) {
        CTarrow list;
        list.resize(800, 600);
        Fill(list, 5000);
        list.Refresh();
    }
}

void BM_UnfoldAndFoldAll(benchmark::State &state)
{
    CTarrow list;
    list.resize(800, 600);
    Fill(list, 5000);
    list.Refresh();
    // Each pass ends with the cards folded, so the next one starts from the same state.
    for (auto _ : state) {
        list.SetAllFold(false);
        list.SetAllFold(true);
    }
}

void BM_PaintScreen(benchmark::State &state)
{
    CTarrow list;
    list.resize(800, 600);
    Fill(list, 5000);
    // Unfolded before timing starts, so the passes measure painting and not the fold change.
    list.SetAllFold(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.grab());
}

} // namespace

BENCHMARK(BM_InsertAndRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnfoldAndFoldAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond);
