// Fills a database that already exists on the test server with the busy
// chain's year of ChainYear, ending today (the desk's own section '' the
// first of its three branches). The tables are made as a Q8 start makes them
// (the table registry loaded, their versions recorded), so a Q8 started on
// the database afterwards takes them as they are. The clinic day's harness
// runs it on the day's database when Q8_CLINIC_DAY_YEAR names it.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChainYearFill DATABASE [LAST_DAY]
// With --from KEPT it moves the tables of a year filled before into KEPT
// into DATABASE instead (a rename: instant, where a fill takes ten minutes);
// KEPT is left empty.
//   ... build/bench/ChainYearFill --from KEPT DATABASE
#include "benchdatabase.h"
#include "chainyear.h"
#include "sqlquote.h"

#include "testbus.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Every table of kept renamed into the database, in one statement.
int MoveKeptYear(const QString &kept, const QString &database)
{
    CTestDatabase db(database, true);
    const QList<QStringList> tables = db.Rows(QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = %1").arg(SqlQuote(kept)));
    QStringList renames;
    for (const QStringList &table : tables)
        renames << QStringLiteral("%1.%2 TO %3.%2").arg(SqlQuoteName(kept), SqlQuoteName(table.value(0)), SqlQuoteName(database));
    if (!db.IsReady() || renames.isEmpty() || !db.Exec(QStringLiteral("RENAME TABLE ") + renames.join(QStringLiteral(", ")))) {
        std::fprintf(stderr, "no year moved from %s: %s\n", qPrintable(kept),
                     qPrintable(renames.isEmpty() ? QStringLiteral("it holds no table") : db.LastError()));
        return 1;
    }
    std::printf("the chain's year kept in %s moved into %s (%lld tables)\n", qPrintable(kept), qPrintable(database),
                static_cast<long long>(renames.size()));
    return 0;
}

int FillChainYear()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--from"))
        return MoveKeptYear(arguments.at(2), arguments.at(3));
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: ChainYearFill DATABASE [LAST_DAY yyyy-MM-dd] | --from KEPT DATABASE\n");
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
