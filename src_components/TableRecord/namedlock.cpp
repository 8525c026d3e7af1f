// A named lock of the server on one connection.
#include "namedlock.h"

CNamedLock::CNamedLock(IDbRecordset *recordset, const QString &nameExpression)
    : m_recordset(recordset)
    , m_name(nameExpression)
{
}

CNamedLock::~CNamedLock()
{
    Release();
}

bool CNamedLock::Acquire(int seconds)
{
    // A second call while held sends nothing, because the server counts repeated GET_LOCK calls on
    // one name and Release gives back only one.
    if (m_held)
        return true;
    const QString sql = QStringLiteral("select GET_LOCK(%1, %2) as got").arg(m_name).arg(seconds);
    m_answered = m_recordset->Query(sql.toUtf8().constData()) > 0;
    // GET_LOCK gives 1 when taken and 0 when the wait ran out, so a 0 leaves m_answered true and
    // m_held false.
    m_held = m_answered && QString::fromUtf8(m_recordset->GetField("got")) == QStringLiteral("1");
    return m_held;
}

void CNamedLock::Release()
{
    if (!m_held)
        return;
    const QString sql = QStringLiteral("select RELEASE_LOCK(%1) as released").arg(m_name);
    m_recordset->Query(sql.toUtf8().constData());
    m_held = false;
}
