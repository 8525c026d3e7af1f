// The logged-in role's rights, loaded at login and changed by the role editor.
#include "rightslist.h"

#include "sqlquote.h"

#include <QMutexLocker>

bool CRightsList::Holds(int right) const
{
    QMutexLocker lock(&m_mutex);
    return m_rights.contains(right);
}

bool CRightsList::LoadForRole(IDbRecordset *recordset, const QString &roleId)
{
    // Emptied before anything can fail, so the rights of a former role do not outlive a failed
    // query.
    Clear();
    if (roleId.isEmpty())
        return true;
    if (!recordset)
        return false;
    const QString sql = QStringLiteral("select id_module from _SAFE_AUTHORITY where id_role=%1").arg(SqlQuote(roleId));
    if (recordset->Query(sql.toUtf8().constData()) < 0)
        return false;
    // Rows are gathered without the lock, so checks from other threads do not wait for the
    // database. The lock is taken only after Clear has released it, since a QMutex is not
    // recursive.
    QList<int> rights;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        rights.append(QByteArray(recordset->GetField("id_module")).trimmed().toInt());
    QMutexLocker lock(&m_mutex);
    m_rights = rights;
    return true;
}

void CRightsList::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_rights.clear();
}

void CRightsList::Grant(int right)
{
    QMutexLocker lock(&m_mutex);
    if (!m_rights.contains(right))
        m_rights.append(right);
}

void CRightsList::Revoke(int right)
{
    QMutexLocker lock(&m_mutex);
    m_rights.removeOne(right);
}

QList<int> CRightsList::Snapshot() const
{
    // The caller gets its own copy and can walk through it without the lock.
    QMutexLocker lock(&m_mutex);
    return m_rights;
}
