// One recordset borrowed from the database module for one step and given
// back when the step ends, whichever way it ends.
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

    // Row count with the first row current, or -1.
    int Query(const QString &sql);
    bool Execute(const QString &sql);
    QString Field(const char *column);

private:
    IDbRecordset *m_recordset = nullptr;
};
