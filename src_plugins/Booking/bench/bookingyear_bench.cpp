// "查询" of "预约排班" with every appointment of a busy chain's year (the
// shared generator's 200,000 at scale 1, chainyear.h): when the call returns,
// when the first rows show, when the count does, when the last is in the list and the longest the window
// was held meanwhile, beside the mariadb client running the search's count
// and all its rows into a file in the same run.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BookingYearBench
#include "bookingmodule.h"
#include "bookingqueries.h"
#include "cformbookinglist.h"

#include "benchdatabase.h"
#include "chainyear.h"
#include "clientbaseline.h"
#include "gridctrl.h"
#include "readwait.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <memory>

namespace {

constexpr unsigned kYearParts = ChainYear::Bookings;

struct YearWorld {
    std::unique_ptr<CTestDatabase> db;
    CTestFakes fakes;
    std::unique_ptr<CBookingModule> module;
};

bool PrepareBookingYear(YearWorld &w)
{
    w.db = BenchDatabase::Open(QStringLiteral("q8_bench_bookingyear"));
    if (!w.db || !ChainYear::LoadOwners(kYearParts))
        return false;
    CTestBus &bus = CTestBus::Instance();
    w.fakes.heldRights = {800, 801, 802, 804, 805, 806, 807};
    w.fakes.Install(bus);
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("D00"); });
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("名") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
    });
    bus.RunHostInit();
    if (!ChainYear::Fill(*w.db, kYearParts))
        return false;
    // The view's day reads these beside the year's appointments.
    for (const char *table : {"BOOKING_ITEM", "schedule"}) {
        int version = 0;
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    }
    w.module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
    return true;
}

void TimeSearch(YearWorld &w)
{
    CFormBookingList view(*w.module, nullptr);
    view.resize(1600, 900);
    QApplication::processEvents();
    const QLabel *count = view.findChild<QLabel *>(QStringLiteral("count"));
    CFillWatch watch([&] { return view.Grid()->GetRowCount() > 1; });
    qint64 counted = -1;
    watch.Start();
    view.Search(BookingQueries::SearchScope{});
    watch.Returned();
    while (view.SearchUnderWay()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (counted < 0 && count && !count->text().contains(QStringLiteral("查询中")))
            counted = watch.Elapsed();
    }
    watch.Stop();
    std::printf("查询 of every appointment: returned after %lld ms, first rows after %lld ms, the count (%s) after "
                "%lld ms, all %d after %lld ms, the window held at most %lld ms (%.1f ms of its processor time)\n",
                static_cast<long long>(watch.returned), static_cast<long long>(watch.firstShown),
                count ? qPrintable(count->text()) : "?", static_cast<long long>(counted),
                view.Grid()->GetRowCount() - 1, static_cast<long long>(watch.filled),
                static_cast<long long>(watch.longestGap), watch.longestGapCpuUs / 1000.0);
    const BookingQueries::SearchScope all;
    ClientBaseline::TimeIntoFile(*w.db, "  the same",
                                 {BookingQueries::SearchCountStatement(all),
                                  BookingQueries::SearchPageStatement(all, QString(), QString(), 0)});
}

} // namespace

static int MeasureBookingYear()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new YearWorld;
    if (!PrepareBookingYear(world))
        return BenchDatabase::NoDatabase();
    for (int run = 0; run < 3; ++run)
        TimeSearch(world);
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureBookingYear);
}
