// A test's stand-in for a lent recordset: every call goes to the real one,
// and a test overrides what it watches or changes (counting statements,
// holding still at a point, a connection killed halfway).
#pragma once

#include "bus.h"

class CForwardingRecordset : public IDbRecordset {
public:
    explicit CForwardingRecordset(IDbRecordset *real) : m_real(real) {}
    virtual ~CForwardingRecordset() = default;

    int32_t Query(const char *sql) override { return m_real->Query(sql); }
    bool Execute(const char *sql) override { return m_real->Execute(sql); }
    bool QueryStream(const char *sql) override { return m_real->QueryStream(sql); }
    const char *GetField(const char *column) override { return m_real->GetField(column); }
    bool IsEOF() override { return m_real->IsEOF(); }
    void MoveNext() override { m_real->MoveNext(); }
    void MovePrev() override { m_real->MovePrev(); }
    void MoveFirst() override { m_real->MoveFirst(); }
    void Release() override {}   // the lease gives the real one back
    uint32_t GetAffectedRows() override { return m_real->GetAffectedRows(); }
    uint32_t LastErrorNumber() override { return m_real->LastErrorNumber(); }
    void ExpectFailures(bool expected) override { m_real->ExpectFailures(expected); }

protected:
    IDbRecordset *Real() const { return m_real; }

private:
    IDbRecordset *m_real;
};
