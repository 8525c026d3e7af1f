// A new clinic's first start on an empty database: every module that owns
// tables loaded in the host's order and the start message sent, so the table
// registry makes every table through its owner's upgrade steps; held against
// the plainest tool, the mariadb client making the same tables from their
// CREATE TABLE statements in one run. A second start on the made tables
// follows. For each it counts the failed-statement lines of the default log.
// At the end the same tables are made step by step, as an older database's
// upgrade makes them, and compared with what the first start made.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/FirstStartBench [REPEATS]
#include "benchdatabase.h"
#include "clientbaseline.h"
#include "sqlquote.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Plugin.ini's order, without the modules that make no tables (and without
// the network module: nothing leaves the machine).
const char *const kOwners[] = {"Setting", "Varrick", "Safe", "Log", "Ralliste", "Ebbisham", "Corvalle", "Brenmoor",
                               "Stavenor", "Charge", "Halvick", "Booking", "Store", "Tessimor", "Review", "Consult",
                               "Wendric", "Imbrasel", "Account", "Dunravel", "SMS"};

struct StartRun {
    double ms = -1;
    int failedLines = 0;
};

// One start: the modules loaded on the bus (the database module by Open),
// the start message with the login refused beforehand, the modules freed.
StartRun Start(CTestBus &bus)
{
    for (const char *owner : kOwners) {
        if (!bus.Load(CTestBus::ModulePath(owner))) {
            std::printf("%s\n", qPrintable(bus.LastError()));
            return {};
        }
    }
    bus.RunHostInit();
    CTestCapture capture;
    int32_t proceed = 0;   // no login dialog: the users module starts nothing then
    QElapsedTimer timer;
    timer.start();
    bus.Send(PM_HOST_START, 0, reinterpret_cast<intptr_t>(&proceed));
    StartRun run{timer.nsecsElapsed() / 1e6,
                 static_cast<int>(capture.Lines().filter(QStringLiteral("statement failed")).size())};
    for (const QString &line : capture.Lines().filter(QStringLiteral("statement failed")))
        std::printf("  logged: %s", qPrintable(line));
    bus.Exit();
    return run;
}

QStringList CreateStatements(CTestDatabase &db)
{
    QStringList statements;
    for (const QStringList &table : db.Rows(QStringLiteral("SHOW TABLES"))) {
        const QList<QStringList> created = db.Rows(QStringLiteral("SHOW CREATE TABLE %1").arg(SqlQuoteName(table.value(0))));
        if (!created.isEmpty())
            statements << created.first().value(1);
    }
    return statements;
}

// Every table's form and row count, by name.
QMap<QString, QString> TableForms(CTestDatabase &db)
{
    QMap<QString, QString> forms;
    for (const QStringList &table : db.Rows(QStringLiteral("SHOW TABLES"))) {
        const QString name = SqlQuoteName(table.value(0));
        forms.insert(table.value(0), db.Rows(QStringLiteral("SHOW CREATE TABLE %1").arg(name)).value(0).value(1)
                                         + QStringLiteral("\nrows: ")
                                         + db.Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)));
    }
    return forms;
}

// The same tables made as an older database's upgrade makes them, each
// statement on its own with its resume mark (every table given version 0
// beforehand): the fresh start's joined form must be the same. Returns the
// tables that differ.
QStringList StepwiseDiffers(CTestBus &bus, const QMap<QString, QString> &made)
{
    auto db = BenchDatabase::Open(QStringLiteral("q8_bench_first_start_steps"));
    if (!db)
        return {QStringLiteral("(no database)")};
    db->Exec(made.value(QStringLiteral("parameter")).section(QStringLiteral("\nrows: "), 0, 0));
    for (const QString &table : made.keys()) {
        if (table != QLatin1String("parameter"))
            db->Exec(QStringLiteral("insert into parameter(id,name,intValue,type) values(%1,%1,0,0)").arg(SqlQuote(table)));
    }
    Start(bus);
    const QMap<QString, QString> stepwise = TableForms(*db);
    QStringList differ;
    for (auto table = made.cbegin(); table != made.cend(); ++table) {
        if (table.key() != QLatin1String("parameter") && stepwise.value(table.key()) != table.value()) {
            differ << table.key();
            std::printf("  %s joined:\n%s\n  step by step:\n%s\n", qPrintable(table.key()), qPrintable(table.value()),
                        qPrintable(stepwise.value(table.key())));
        }
    }
    return differ;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int FirstStarts()
{
    const QStringList arguments = QCoreApplication::arguments();
    const int repeats = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 3;
    CTestBus &bus = CTestBus::Instance();
    std::vector<double> first, second, client;
    QMap<QString, QString> forms;
    for (int i = 0; i < repeats; ++i) {
        QStringList statements;
        {
            auto db = BenchDatabase::Open(QStringLiteral("q8_bench_first_start"));
            if (!db)
                return BenchDatabase::NoDatabase();
            const StartRun made = Start(bus);
            statements = CreateStatements(*db);
            forms = TableForms(*db);
            auto again = BenchDatabase::Open(QStringLiteral("q8_bench_first_start"), true);
            const StartRun later = Start(bus);
            std::printf("first start %8.1f ms (%lld tables, %d failed-statement lines); second start %6.1f ms "
                        "(%d lines)\n",
                        made.ms, static_cast<long long>(statements.size()), made.failedLines, later.ms,
                        later.failedLines);
            first.push_back(made.ms);
            second.push_back(later.ms);
        }
        CTestDatabase plain(QStringLiteral("q8_bench_first_start_client"));
        client.push_back(ClientBaseline::TimeIntoFile(plain, "same CREATE TABLEs", statements));
    }
    std::printf("median of %d: first start %.1f ms, mariadb client %.1f ms, second start %.1f ms\n", repeats,
                Median(first), Median(client), Median(second));
    const QStringList differ = StepwiseDiffers(bus, forms);
    std::printf("tables made step by step as the first start made them: %lld of %lld%s%s\n",
                static_cast<long long>(forms.size() - differ.size()), static_cast<long long>(forms.size()),
                differ.isEmpty() ? "" : "; differ: ", qPrintable(differ.join(QStringLiteral(", "))));
    return differ.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &FirstStarts);
}
