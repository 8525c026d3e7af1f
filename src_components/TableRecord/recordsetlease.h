// The one way a module borrows a recordset from the database module: borrowed
// in the constructor, given back in the destructor, whichever way the step
// ends (return, early exit or exception). Module code never calls Release().
//
//   CRecordsetLease rs(busSend);
//   if (!rs)
//       return false;                       // no connection: nothing borrowed
//   if (rs.Query(QStringLiteral("select name from worker where id=%1").arg(SqlQuote(id))) > 0)
//       name = rs.Field("name");
//
// A function handed a borrowed IDbRecordset* uses the same UTF-8 calls as
// Recordset::Query / Execute / Field.
#pragma once

#include "bus.h"

#include <QString>

namespace Recordset {
// UTF-8 statements on a borrowed recordset. Row count with the first row current, or -1.
int Query(IDbRecordset *recordset, const QString &sql);
// Rows as the server sends them (IDbRecordset::QueryStream): false on failure.
bool QueryStream(IDbRecordset *recordset, const QString &sql);
bool Execute(IDbRecordset *recordset, const QString &sql);
QString Field(IDbRecordset *recordset, const char *column);
} // namespace Recordset

class CRecordsetLease {
public:
    CRecordsetLease() = default;   // holds nothing
    explicit CRecordsetLease(PFN_BUS_SEND busSend);
    // A connection to another database, named by its Config.xml group.
    CRecordsetLease(PFN_BUS_SEND busSend, const char *connection);
    ~CRecordsetLease();
    CRecordsetLease(const CRecordsetLease &) = delete;
    CRecordsetLease &operator=(const CRecordsetLease &) = delete;
    // A lease kept beyond one step (a connection held for later writes) moves;
    // assigning gives back what was held before.
    CRecordsetLease(CRecordsetLease &&other) noexcept;
    CRecordsetLease &operator=(CRecordsetLease &&other) noexcept;

    explicit operator bool() const { return m_recordset != nullptr; }
    IDbRecordset *operator->() const { return m_recordset; }
    IDbRecordset *Get() const { return m_recordset; }

    // UTF-8 statements. Row count with the first row current, or -1.
    int Query(const QString &sql);
    bool Execute(const QString &sql);
    QString Field(const char *column);

    // Borrows, runs one statement, gives back: false without a connection too.
    static bool ExecuteOne(PFN_BUS_SEND busSend, const QString &sql);

private:
    IDbRecordset *m_recordset = nullptr;
};
