// The one way a module borrows a recordset from the database module: borrowed
// in the constructor, given back in the destructor, whichever way the step
// ends (return, early exit or exception). Module code never calls Release().
//
//   CRecordsetLease rs(busSend);
//   if (!rs)
//       return false;                       // no connection: nothing borrowed
//   if (rs.Query(QStringLiteral("select name from worker where id=%1").arg(SqlQuote(id))) > 0)
//       name = rs.Field("name");
#pragma once

#include "bus.h"

#include <QString>

class CRecordsetLease {
public:
    explicit CRecordsetLease(PFN_BUS_SEND busSend);
    ~CRecordsetLease();
    CRecordsetLease(const CRecordsetLease &) = delete;
    CRecordsetLease &operator=(const CRecordsetLease &) = delete;

    explicit operator bool() const { return m_recordset != nullptr; }
    IDbRecordset *operator->() const { return m_recordset; }
    IDbRecordset *Get() const { return m_recordset; }

    // UTF-8 statements. Row count with the first row current, or -1.
    int Query(const QString &sql);
    bool Execute(const QString &sql);
    QString Field(const char *column);

private:
    IDbRecordset *m_recordset = nullptr;
};
