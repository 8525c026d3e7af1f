// The category statistics on the year of a busy chain (yearviews.h):
// 大类统计 (both families, amounts received) at a branch database and at the
// head office, and 分类统计 with 40 doctors and 20 chosen items (one grouped
// statement for every doctor, two with repayments), each over a day, a month
// and the year, beside the mariadb client running the window's statements of
// the last round into a file in the same run. Target: the year under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeCategoryBench
#include "yearviews.h"

#include "clientbaseline.h"

#include "cformfee.h"
#include "cformstatcategory.h"
#include "chformstatcategory.h"

#include "gridctrl.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

constexpr int kCategoryRepeats = 1;   // a year run takes seconds on a loaded machine

struct CategoryRange {
    const char *name;
    QDate begin, end;
};
const CategoryRange kCategoryRanges[] = {{"day", QDate(2026, 6, 15), QDate(2026, 6, 15)},
                                         {"month", QDate(2026, 6, 1), QDate(2026, 6, 30)},
                                         {"year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};

template <class View>
void TimeCategoryView(const QString &what, View &view, const CategoryRange &range)
{
    static_cast<QDateEdit *>(view.Control(1142))->setDate(range.begin);
    static_cast<QDateEdit *>(view.Control(1148))->setDate(range.end);
    const double ms = BenchDatabase::MedianMs(kCategoryRepeats, [&] { view.OnStatistics(); });
    std::printf("%-40s %-5s %4d rows  %8.1f ms\n", qPrintable(what), range.name, view.Grid()->GetRowCount(), ms);
}

// The lines and repayments of the paid receipts of the range, joined as the
// windows joined them, on the tables with CHAR text columns (old_receipt,
// old_detail).
QString OldCategoryJoin(const QString &lines, const CategoryRange &range)
{
    if (lines == QLatin1String("detail") && range.begin.daysTo(range.end) >= 92)
        return QStringLiteral("old_detail as detail FORCE INDEX (figures) STRAIGHT_JOIN old_receipt as receipt IGNORE "
                              "INDEX (paid) on receipt.id=detail.receipt");
    const QString table = lines == QLatin1String("detail") ? QStringLiteral("old_detail") : lines;
    return QStringLiteral("old_receipt as receipt IGNORE INDEX (paid) STRAIGHT_JOIN %1 as %2 on receipt.id=%2.receipt")
        .arg(table, lines);
}

QString OldCategoryWhere(const CategoryRange &range)
{
    return QStringLiteral("receipt.iscancel=0 and receipt.ispayed=1 and receipt.oper_time>='%1' and "
                          "receipt.oper_time<='%2}'")
        .arg(range.begin.toString(QStringLiteral("yyyy-MM-dd")), range.end.toString(QStringLiteral("yyyy-MM-dd")));
}

// select, where and group of one window; the client runs it on the lines and on the repayments.
void TimeOldCategory(YearViewsWorld &w, const CategoryRange &range, const QString &select, const QString &where,
                     const QString &group)
{
    QStringList statements;
    for (const QString &lines : {QStringLiteral("detail"), QStringLiteral("repayment")})
        statements << QStringLiteral("select %1 as sum from %2 where %3 and %4 group by %5")
                          .arg(QString(select).replace(QLatin1String("{t}"), lines), OldCategoryJoin(lines, range),
                               OldCategoryWhere(range), where, QString(group).replace(QLatin1String("{t}"), lines));
    ClientBaseline::TimeIntoFile(*w.db, "  the old statements", statements);
}

void TimeCategoryAll(YearViewsWorld &w)
{
    for (const CategoryRange &range : kCategoryRanges) {
        for (int family : {0, 1}) {
            const QString column = family ? QStringLiteral("{t}.finance2") : QStringLiteral("{t}.category");
            const QString label = family ? QStringLiteral("finance") : QStringLiteral("charge");
            w.headOffice = 0;
            CFormStatCategory branch;
            static_cast<QComboBox *>(branch.Control(2088))->setCurrentIndex(family);
            TimeCategoryView(QStringLiteral("大类统计 branch, ") + label, branch, range);
            TimeOldCategory(w, range, column + QStringLiteral(",receipt.Server,sum({t}.fact_pay)"),
                            QStringLiteral("receipt.section=''"), QStringLiteral("receipt.Server,") + column);
            w.headOffice = 1;
            CHFormStatCategory head;
            static_cast<QComboBox *>(head.Control(2088))->setCurrentIndex(family);
            TimeCategoryView(QStringLiteral("大类统计 head office, ") + label, head, range);
            TimeOldCategory(w, range, QStringLiteral("receipt.section,receipt.Server,") + column
                                          + QStringLiteral(",sum({t}.fact_pay)"),
                            QStringLiteral("1=1"), QStringLiteral("receipt.section,receipt.Server,") + column);
        }
        CFormFee items;
        TimeCategoryView(QStringLiteral("分类统计 40 doctors"), items, range);
        TimeOldCategory(w, range, QStringLiteral("receipt.Server,{t}.category,{t}.name,sum({t}.fact_pay)"),
                        QStringLiteral("1=1"), QStringLiteral("receipt.Server,{t}.category,{t}.name"));
    }
}

int MeasureCategoryStatistics()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new YearViewsWorld;
    if (!world.Prepare(QStringLiteral("q8_bench_chargecategory")))
        return BenchDatabase::NoDatabase();
    world.module->Parameters().compact = 1;
    if (!world.CopyOldTables())
        return 1;
    std::printf("-- the tables as filled\n");
    TimeCategoryAll(world);
    if (!world.RebuildTables())
        return 1;
    std::printf("-- the tables rebuilt, as the upgrade leaves them\n");
    TimeCategoryAll(world);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureCategoryStatistics);
}
