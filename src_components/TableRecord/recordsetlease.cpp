// Borrowing and giving back a recordset, with UTF-8 statements.
#include "recordsetlease.h"

CRecordsetLease::CRecordsetLease(PFN_BUS_SEND busSend)
{
    if (busSend)
        busSend(PM_DB_GET_RECORDSET, 0, reinterpret_cast<intptr_t>(&m_recordset));
}

CRecordsetLease::~CRecordsetLease()
{
    if (m_recordset)
        m_recordset->Release();
}

int CRecordsetLease::Query(const QString &sql)
{
    return m_recordset->Query(sql.toUtf8().constData());
}

bool CRecordsetLease::Execute(const QString &sql)
{
    return m_recordset->Execute(sql.toUtf8().constData());
}

QString CRecordsetLease::Field(const char *column)
{
    return QString::fromUtf8(m_recordset->GetField(column));
}
