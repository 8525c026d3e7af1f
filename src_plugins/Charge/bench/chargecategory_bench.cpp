// The category statistics on the year of a busy chain (yearviews.h):
// 大类统计 (both families, amounts received) at a branch database and at the
// head office over the year, and 分类统计 with 40 doctors and 20 chosen items
// (one grouped statement for every doctor, two with repayments) over a month
// and the year.
// Each one run, without and with a key on
// receipt(Server, oper_time). Target: the year under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeCategoryBench
#include "yearviews.h"

#include "cformfee.h"
#include "cformstatcategory.h"
#include "chformstatcategory.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

constexpr int kCategoryRepeats = 1;   // a year run takes seconds on a loaded machine

template <class View>
void SetCategoryRange(View &view, QDate begin, QDate end)
{
    static_cast<QDateEdit *>(view.Control(1142))->setDate(begin);
    static_cast<QDateEdit *>(view.Control(1148))->setDate(end);
}

template <class View>
void TimeCategoryView(const char *what, View &view, QDate begin, QDate end)
{
    SetCategoryRange(view, begin, end);
    const double ms = BenchDatabase::MedianMs(kCategoryRepeats, [&] { view.OnStatistics(); });
    std::printf("%-36s %4d rows  %8.1f ms\n", what, view.Grid()->GetRowCount(), ms);
}

void TimeCategoryAll(YearViewsWorld &w)
{
    const QDate first(2026, 1, 1), last(2026, 12, 31);
    for (int family : {0, 1}) {
        w.headOffice = 0;
        CFormStatCategory branch;
        static_cast<QComboBox *>(branch.Control(2088))->setCurrentIndex(family);
        TimeCategoryView(family ? "大类统计 branch, finance, year" : "大类统计 branch, charge, year", branch, first, last);
        w.headOffice = 1;
        CHFormStatCategory head;
        static_cast<QComboBox *>(head.Control(2088))->setCurrentIndex(family);
        TimeCategoryView(family ? "大类统计 head office, finance, year" : "大类统计 head office, charge, year", head,
                         first, last);
    }
    CFormFee items;
    TimeCategoryView("分类统计 40 doctors, June", items, QDate(2026, 6, 1), QDate(2026, 6, 30));
    TimeCategoryView("分类统计 40 doctors, year", items, first, last);
}

int MeasureCategoryStatistics()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new YearViewsWorld;
    if (!world.Prepare(QStringLiteral("q8_bench_chargecategory")))
        return BenchDatabase::NoDatabase();
    world.module->Parameters().compact = 1;
    world.SetServerKey(false);
    std::printf("-- without a key on receipt(Server, oper_time)\n");
    TimeCategoryAll(world);
    world.SetServerKey(true);
    std::printf("-- with a key on receipt(Server, oper_time)\n");
    TimeCategoryAll(world);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureCategoryStatistics);
}
