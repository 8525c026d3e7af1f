#include "logwriter.h"

#include "operlogrecord.h"

CLogWriter::CLogWriter(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

bool CLogWriter::Write(const LogEntry &entry)
{
    bool lent = false;
    IDbRecordset *recordset = TakeKept(lent);
    bool written = false;
    for (int attempt = 0; attempt < kTries && !written; ++attempt) {
        if (!recordset)
            recordset = Borrow();
        if (!recordset)
            continue;
        written = Insert(recordset, entry);
        if (!written) {
            // Possibly a dead connection: the next try asks the pool again.
            recordset->Release();
            recordset = nullptr;
        }
    }
    GiveBack(recordset, lent);
    return written;
}

void CLogWriter::Close()
{
    IDbRecordset *kept = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        if (!m_keptLent)
            std::swap(kept, m_kept);
    }
    if (kept)
        kept->Release();
}

// The kept connection (possibly none yet) when no other writer holds it;
// lent tells whether this writer now holds it.
IDbRecordset *CLogWriter::TakeKept(bool &lent)
{
    std::lock_guard lock(m_mutex);
    lent = !m_keptLent;
    if (!lent)
        return nullptr;
    m_keptLent = true;
    return m_kept;
}

void CLogWriter::GiveBack(IDbRecordset *recordset, bool lent)
{
    if (lent) {
        std::lock_guard lock(m_mutex);
        m_keptLent = false;
        m_kept = m_closed ? nullptr : recordset;
        if (m_kept)
            return;
    }
    if (recordset)
        recordset->Release();
}

IDbRecordset *CLogWriter::Borrow()
{
    IDbRecordset *recordset = nullptr;
    if (m_busSend)
        m_busSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&recordset));
    return recordset;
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
