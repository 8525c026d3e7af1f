// Initials of 200,000 generated names (two or three GB2312 characters, some
// with a Latin or digit part), as a form batch or a table repair would do.
#include "olbrecht.h"

#include <QStringDecoder>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

QStringList MakeNames(int count)
{
    QStringDecoder gb("GB18030");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(0xB0, 0xD7), cell(0xA1, 0xF9), length(2, 3), extra(0, 9);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        for (int n = length(random); n > 0; --n)
            bytes.append(char(row(random))).append(char(cell(random)));
        QString name = gb.decode(bytes);
        if (extra(random) == 0)
            name += QStringLiteral("A%1").arg(i % 100);
        names << name;
    }
    return names;
}

void BM_C2EOver200000Names(benchmark::State &state)
{
    const QStringList names = MakeNames(200000);
    COlbrecht::LoadDict();
    for (auto _ : state) {
        qsizetype letters = 0;
        for (const QString &name : names)
            letters += COlbrecht::C2E(name).size();
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_C2EOver200000Names)->Unit(benchmark::kMillisecond);

} // namespace
