// Preparing the database of a benchmark.
#include "benchdatabase.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include "messagebox.h"
#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"
#include "trace.h"

#include <QApplication>

#include <cstdio>

namespace BenchDatabase {

int Run(int &argc, char **argv, const std::function<int()> &body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    QApplication app(argc, argv);        // the modules' dialogs need one
    SetTraceSink([](const QString &) {});
    SetMessageBoxAnswerer([](const MessageBoxRequest &box) {
        std::fprintf(stderr, "message: %s\n", box.text.toUtf8().constData());
        return QMessageBox::Ok;
    });
    const int result = body();
    // The modules end as the host ends them: threads of theirs still running
    // (the patients' text index) are joined, not left to the exit.
    CTestBus::Instance().Exit();
    return result;
}

int NoDatabase()
{
    std::fprintf(stderr, "no test database: set Q8_TEST_DB_SOCKET and Q8_TEST_DB_PORT_FILE\n");
    return 1;
}

std::unique_ptr<CTestDatabase> Open(const QString &name, bool keep)
{
    auto db = std::make_unique<CTestDatabase>(name, keep);
    if (!db->IsReady() || !db->UseForDatabaseModule() || !CTestBus::Instance().Load(CTestBus::ModulePath("MySQL")))
        return nullptr;
    return db;
}

bool Fill(CTestDatabase &db, const std::function<void(IDbRecordset *, const char *)> &upgrade,
          std::initializer_list<const char *> tables, const QStringList &statements)
{
    {
        CRecordsetLease rs(&CTestBus::BusSend);
        if (!rs) {
            std::printf("no recordset from the database module\n");
            return false;
        }
        for (const char *table : tables)
            upgrade(rs.Get(), table);
    }
    for (const QString &statement : statements) {
        if (!db.Exec(statement)) {
            std::printf("fill failed: %s\n", qPrintable(db.LastError()));
            return false;
        }
    }
    return true;
}

double MedianMs(int repeats, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

} // namespace BenchDatabase
