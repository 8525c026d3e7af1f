// The memory a large export takes: a sheet shaped as the charge log (two
// heading rows with merged blocks, then rows of texts, dates and amounts)
// written in a child process, whose peak resident size is reported as
// peak_mb, for a book written row by row and, smaller, for one held whole.
#include "xlsxbook.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kColumns = 28;

bool WriteLog(const QString &path, CXlsxBook::Mode mode, int rows)
{
    CXlsxBook book(path, mode);
    if (!book.AddSheet(QStringLiteral("收费日志")))
        return false;
    const int heading = book.AddFormat({book.AddFont(CXlsxBook::kBlack, true), CXlsxBook::Align::Centre,
                                        CXlsxBook::Align::Centre, QString(), true, -1});
    const int money = book.AddFormat({-1, CXlsxBook::Align::General, CXlsxBook::Align::Right, QStringLiteral("0.00"),
                                      true, -1});
    const int day = book.AddFormat({-1, CXlsxBook::Align::General, CXlsxBook::Align::General,
                                    QStringLiteral("yyyy-mm-dd"), true, -1});
    for (int col = 0; col < 12; ++col)
        book.Merge(0, 1, col, col, QStringLiteral("标题%1").arg(col), heading);
    book.Merge(0, 0, 12, kColumns - 1, QStringLiteral("本单实收"), heading);
    for (int col = 12; col < kColumns; ++col)
        book.WriteText(1, col, QStringLiteral("方式%1").arg(col), heading);
    const QDateTime first(QDate(2025, 1, 1), QTime(9, 0));
    for (int row = 2; row < rows + 2 && !book.Failed(); ++row) {
        book.WriteNumber(row, 0, row - 1);
        for (int col = 1; col < 8; ++col)
            book.WriteText(row, col, QStringLiteral("文本%1-%2").arg(row % 997).arg(col));
        book.WriteDate(row, 8, first.addSecs(qint64(row) * 97), day);
        book.WriteDate(row, 9, first.addSecs(qint64(row) * 97 + 600), day);
        for (int col = 10; col < kColumns; ++col)
            book.WriteNumber(row, col, (row * 37 + col) % 100000 / 100.0, money);
    }
    return book.Save();
}

void BM_ExportPeakMemory(benchmark::State &state)
{
    const auto mode = state.range(0) ? CXlsxBook::Mode::RowByRow : CXlsxBook::Mode::Normal;
    const int rows = int(state.range(1));
    QTemporaryDir dir;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(WriteLog(dir.filePath(QStringLiteral("log.xlsx")), mode, rows) ? 0 : 1);
        int status = 0;
        struct rusage usage {};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        state.counters["peak_mb"] = double(usage.ru_maxrss) / 1024.0;
    }
    state.counters["rows"] = rows;
}

} // namespace

// Arguments: row by row (1) or whole (0), rows.
BENCHMARK(BM_ExportPeakMemory)->Args({1, 300000})->Args({0, 50000})->Args({1, 50000})->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
