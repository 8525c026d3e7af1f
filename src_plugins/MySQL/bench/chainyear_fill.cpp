// Fills a database that already exists on the test server with the busy
// chain's year of ChainYear, ending today (the desk's own section '' the
// first of its three branches). The tables are made as a Q8 start makes them
// (the table registry loaded, their versions recorded), so a Q8 started on
// the database afterwards takes them as they are. The clinic day's harness
// runs it on the day's database when Q8_CLINIC_DAY_YEAR names it.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChainYearFill DATABASE [LAST_DAY]
#include "benchdatabase.h"
#include "chainyear.h"

#include "testbus.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

int FillChainYear()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: ChainYearFill DATABASE [LAST_DAY yyyy-MM-dd]\n");
        return 2;
    }
    ChainYear::Options year;
    year.lastDay = arguments.size() > 2 ? QDate::fromString(arguments.at(2), Qt::ISODate) : QDate::currentDate();
    auto db = BenchDatabase::Open(arguments.at(1), true);
    if (!db)
        return BenchDatabase::NoDatabase();
    CTestBus &bus = CTestBus::Instance();
    if (!bus.Load(CTestBus::ModulePath("Varrick")) || !ChainYear::LoadOwners(ChainYear::All)) {
        std::printf("%s\n", qPrintable(bus.LastError()));
        return 1;
    }
    bus.RunHostInit();
    bus.Start();   // the registry makes every table of the loaded modules
    QElapsedTimer timer;
    timer.start();
    if (!ChainYear::Fill(*db, ChainYear::All, year, [](IDbRecordset *, const char *) {}))
        return 1;
    std::printf("the chain's year up to %s filled in %.1f s\n", qPrintable(year.lastDay.toString(Qt::ISODate)),
                timer.elapsed() / 1000.0);
    return bus.Exit() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &FillChainYear);
}
