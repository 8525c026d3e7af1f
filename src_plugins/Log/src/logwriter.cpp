#include "logwriter.h"

#include "operlogrecord.h"

#include <utility>

CLogWriter::CLogWriter(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

bool CLogWriter::Write(const LogEntry &entry)
{
    bool lent = false;
    CRecordsetLease recordset = TakeKept(lent);
    bool written = false;
    for (int attempt = 0; attempt < kTries && !written; ++attempt) {
        if (!recordset)
            recordset = CRecordsetLease(m_busSend);
        if (!recordset)
            continue;
        written = Insert(recordset.Get(), entry);
        if (!written)
            recordset = CRecordsetLease();   // possibly a dead connection: the next try asks the pool again
    }
    GiveBack(std::move(recordset), lent);
    return written;
}

bool CLogWriter::WriteOn(IDbRecordset *connection, const LogEntry &entry)
{
    return connection && Insert(connection, entry);
}

void CLogWriter::Close()
{
    CRecordsetLease kept;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        if (!m_keptLent)
            kept = std::move(m_kept);
    }
}   // given back outside the lock

// The kept connection (possibly none yet) when no other writer holds it;
// lent tells whether this writer now holds it.
CRecordsetLease CLogWriter::TakeKept(bool &lent)
{
    std::lock_guard lock(m_mutex);
    lent = !m_keptLent;
    if (!lent)
        return {};
    m_keptLent = true;
    return std::move(m_kept);
}

// Kept for the next write unless closed meanwhile; otherwise given back here.
void CLogWriter::GiveBack(CRecordsetLease recordset, bool lent)
{
    if (!lent)
        return;
    std::lock_guard lock(m_mutex);
    m_keptLent = false;
    if (!m_closed)
        m_kept = std::move(recordset);
}

bool CLogWriter::Insert(IDbRecordset *recordset, const LogEntry &entry)
{
    COperlogRecord record(recordset);
    record.SetClient(entry.client);
    record.SetDate(entry.date);
    record.SetOper(entry.oper);
    record.SetObj(entry.obj);
    if (entry.objId)
        record.SetObjId(*entry.objId);
    record.SetNote(entry.note);
    record.SetToken(entry.token);
    if (entry.domain)
        record.SetDomain(*entry.domain);
    return record.Insert();
}
