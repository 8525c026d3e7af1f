// The appointment list view "预约排班" over 30 doctors and a month of 300
// appointments a day (9,000, half before today, half after): opening it
// (the chart loads its days inside its first paint), showing the next day
// and one poll for changes of other workstations.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/BookingBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "bookingmodule.h"
#include "cformbookinglist.h"

#include "gridctrl.h"
#include "lurovin.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDoctors = 30;

// Each doctor has ten half hours a day from 8:00; the days run from 15
// days ago to 14 days ahead.
const char kFill[] =
    "INSERT INTO booking(id,patient,name,mobile,doctor,date,begin,end,aim,note,operator,time_mark,missed,section,state) "
    "SELECT concat('b',seq), concat('p',seq%3000), concat('患者',seq%3000), '13800000000', concat('d',1+seq%30), "
    "date_format(date_add(curdate(), interval cast(seq div 300 as signed) - 15 day),'%Y-%m-%d'), "
    "date_format(date_add(date_add(curdate(), interval cast(seq div 300 as signed) - 15 day), interval 480 + 60*((seq div 30)%10) minute),'%Y-%m-%d %H:%i:%s'), "
    "date_format(date_add(date_add(curdate(), interval cast(seq div 300 as signed) - 15 day), interval 510 + 60*((seq div 30)%10) minute),'%Y-%m-%d %H:%i:%s'), "
    "'01;', '', 'd1', '2026-01-01 00:00:00', 1, '', 0 FROM seq_0_to_8999";

struct World {
    std::unique_ptr<CTestDatabase> db;
    CTestFakes fakes;
    std::vector<TABLE_DESC *> descriptors;
    std::unique_ptr<CBookingModule> module;
};

World *TheWorld()
{
    static World *world = [] {
        auto *w = new World;
        w->db = std::make_unique<CTestDatabase>(QStringLiteral("q8_bench_bookinglist"));
        CTestBus &bus = CTestBus::Instance();
        if (!w->db->IsReady() || !w->db->UseForDatabaseModule() || !bus.Load(CTestBus::ModulePath("MySQL"))
            || !bus.Load(CTestBus::ModulePath("Booking")))
            return static_cast<World *>(nullptr);
        bus.AddHandler(PM_TABLE_REGISTER, [w](intptr_t a, intptr_t) { w->descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
        w->fakes.heldRights = {800, 801, 802, 804, 805, 806}; // not 807: every doctor's appointments
        w->fakes.Install(bus);
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            for (int i = 1; i <= kDoctors; ++i)
                BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QStringLiteral("d%1").arg(i), QStringLiteral("医生%1").arg(i)});
        });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("d1"); });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("名") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.RunHostInit();
        for (const char *table : {"booking", "BOOKING_ITEM", "schedule"}) {
            int version = 0;
            bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
        }
        if (!w->db->Exec(QString::fromUtf8(kFill))) {
            std::printf("fill failed: %s\n", qPrintable(w->db->LastError()));
            return static_cast<World *>(nullptr);
        }
        w->module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
        return w;
    }();
    return world;
}

void Paint(CFormBookingList &view)
{
    QPixmap pixmap(view.Chart()->size());
    QPainter painter(&pixmap);
    view.Chart()->Render(painter);
}

std::unique_ptr<CFormBookingList> Open(World &w)
{
    auto view = std::make_unique<CFormBookingList>(*w.module, nullptr);
    view->resize(1200, 800);
    Paint(*view);
    return view;
}

void BM_Open(benchmark::State &state)
{
    World *w = TheWorld();
    if (!w) {
        state.SkipWithError("no fixture server");
        return;
    }
    int rows = 0;
    for (auto _ : state)
        rows = Open(*w)->Grid()->GetRowCount() - 1;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NextDay(benchmark::State &state)
{
    World *w = TheWorld();
    if (!w) {
        state.SkipWithError("no fixture server");
        return;
    }
    const auto view = Open(*w);
    for (auto _ : state) {
        view->OnNextDay();
        Paint(*view);
    }
    state.counters["rows"] = view->Grid()->GetRowCount() - 1;
}
BENCHMARK(BM_NextDay)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Poll(benchmark::State &state)
{
    World *w = TheWorld();
    if (!w) {
        state.SkipWithError("no fixture server");
        return;
    }
    const auto view = Open(*w);
    // Another workstation changed one doctor's ten appointments of today:
    // stamped ahead, every poll finds them.
    w->db->Exec(QStringLiteral("UPDATE booking SET time_mark = date_format(now() + interval 1 hour, '%Y-%m-%d %H:%i:%s') "
                               "WHERE date = date_format(curdate(), '%Y-%m-%d') AND doctor = 'd1'"));
    for (auto _ : state) {
        view->OnTimer();
        while (view->PollUnderWay())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
BENCHMARK(BM_Poll)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
