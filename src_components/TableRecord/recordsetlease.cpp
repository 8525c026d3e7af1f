// Borrowing and giving back a recordset, with UTF-8 statements.
#include "recordsetlease.h"

#include <utility>

CRecordsetLease::CRecordsetLease(PFN_BUS_SEND busSend)
{
    // The recordset comes back through the pointer passed here. Without a bus m_recordset keeps
    // its null, and the lease tests false.
    if (busSend)
        BusSend<PM_DB_GET_RECORDSET>(busSend, 0, &m_recordset);
}

CRecordsetLease::CRecordsetLease(PFN_BUS_SEND busSend, const char *connection)
{
    if (busSend && connection)
        BusSend<PM_DB_GET_NAMED_RECORDSET>(busSend, connection, &m_recordset);
}

CRecordsetLease::~CRecordsetLease()
{
    // Null after a failed borrow or a move, so a recordset is given back by one lease only.
    if (m_recordset)
        m_recordset->Release();
}

CRecordsetLease::CRecordsetLease(CRecordsetLease &&other) noexcept
    : m_recordset(std::exchange(other.m_recordset, nullptr))
{
}

CRecordsetLease &CRecordsetLease::operator=(CRecordsetLease &&other) noexcept
{
    // Assigning a lease to itself would otherwise give its recordset back and go on pointing at
    // it.
    if (this != &other) {
        if (m_recordset)
            m_recordset->Release();
        m_recordset = std::exchange(other.m_recordset, nullptr);
    }
    return *this;
}

int Recordset::Query(IDbRecordset *recordset, const QString &sql)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement, so the pointer
    // holds for the whole call.
    return recordset->Query(sql.toUtf8().constData());
}

bool Recordset::QueryStream(IDbRecordset *recordset, const QString &sql)
{
    return recordset->QueryStream(sql.toUtf8().constData());
}

bool Recordset::Execute(IDbRecordset *recordset, const QString &sql)
{
    return recordset->Execute(sql.toUtf8().constData());
}

QString Recordset::Field(IDbRecordset *recordset, const char *column)
{
    return QString::fromUtf8(recordset->GetField(column));
}

int CRecordsetLease::Query(const QString &sql)
{
    // The pointer goes on unchecked: test the lease before calling this, Execute or Field.
    return Recordset::Query(m_recordset, sql);
}

bool CRecordsetLease::Execute(const QString &sql)
{
    return Recordset::Execute(m_recordset, sql);
}

QString CRecordsetLease::Field(const char *column)
{
    return Recordset::Field(m_recordset, column);
}

bool CRecordsetLease::ExecuteOne(PFN_BUS_SEND busSend, const QString &sql)
{
    CRecordsetLease lease(busSend);
    // An empty lease stops at the first operand, so Execute never runs on null.
    return lease && lease.Execute(sql);
}
