// The row's id is its name: when two workstations make a key at the same
// time only the first insert succeeds and both read that one.
#include "installationkey.h"

#include "credentialcodec.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

const char kKeyName[] = "SafeCardKey";

} // namespace

QByteArray CInstallationKey::Get()
{
    if (!m_key.isEmpty())
        return m_key;
    m_key = Read();
    if (!m_key.isEmpty())
        return m_key;
    const QByteArray fresh = CCredentialCodec::NewKey();
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return QByteArray();
        const QString name = SqlQuote(QString::fromLatin1(kKeyName));
        rs.Execute(QStringLiteral("INSERT INTO parameter(type,id,name,strValue) VALUES(1,%1,%1,%2)")
                       .arg(name, SqlQuote(QString::fromLatin1(fresh.toBase64()))));
    }
    m_key = Read();
    return m_key;
}

QByteArray CInstallationKey::Read()
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return QByteArray();
    const QString sql = QStringLiteral("select strValue from parameter where type=1 and id=%1")
                            .arg(SqlQuote(QString::fromLatin1(kKeyName)));
    if (rs.Query(sql) <= 0)
        return QByteArray();
    return QByteArray::fromBase64(rs.Field("strValue").toLatin1());
}
