// Preparing the database of a benchmark.
#include "benchdatabase.h"

#include "recordsetlease.h"
#include "testbus.h"
#include "testdatabase.h"

#include <cstdio>

namespace BenchDatabase {

std::unique_ptr<CTestDatabase> Open(const QString &name)
{
    auto db = std::make_unique<CTestDatabase>(name);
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

} // namespace BenchDatabase
