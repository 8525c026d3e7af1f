// One information_schema query per table; the answers are shared by every
// thread of the process.
#include "columnlimits.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

using Lengths = QHash<QString, int>;   // lower-case column -> characters

QMutex &LimitsMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Lengths> &Tables()
{
    static QHash<QString, Lengths> tables;
    return tables;
}

// The cache outlives whoever named the table (a module's literal goes with
// the module when it is unloaded): its keys are copies of their own.
QString OwnKey(const QString &table)
{
    QString key = table.toLower();
    key.detach();
    return key;
}

bool ReadLengths(IDbRecordset *recordset, const QString &table, Lengths &lengths)
{
    // A text column holds bytes, not characters: it takes as many characters
    // as fit at four bytes each, so whatever is typed is stored.
    const QString sql = QStringLiteral("SELECT COLUMN_NAME AS c, IF(DATA_TYPE IN ('char','varchar'), "
                                       "CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH DIV 4) AS n "
                                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                                       "AND TABLE_NAME=%1 AND DATA_TYPE IN ('char','varchar','tinytext','text')")
                            .arg(SqlQuote(table.toLower()));
    if (recordset->Query(sql.toUtf8().constData()) < 0)
        return false;
    for (; !recordset->IsEOF(); recordset->MoveNext())
        lengths.insert(QString::fromUtf8(recordset->GetField("c")).toLower(),
                       QString::fromUtf8(recordset->GetField("n")).toInt());
    return true;
}

} // namespace

int CColumnLimits::MaxLength(IDbRecordset *recordset, const QString &table, const QString &column)
{
    const QString key = OwnKey(table);
    {
        QMutexLocker lock(&LimitsMutex());
        const auto found = Tables().constFind(key);
        if (found != Tables().cend())
            return found->value(column.toLower());
    }
    if (!recordset)
        return 0;
    Lengths lengths;
    if (!ReadLengths(recordset, table, lengths))
        return 0;   // asked again next time
    QMutexLocker lock(&LimitsMutex());
    Tables().insert(key, lengths);
    return lengths.value(column.toLower());
}

int CColumnLimits::MaxLengthOnBus(PFN_BUS_SEND busSend, const QString &table, const QString &column)
{
    {
        QMutexLocker lock(&LimitsMutex());
        const auto found = Tables().constFind(table.toLower());
        if (found != Tables().cend())
            return found->value(column.toLower());
    }
    CRecordsetLease lease(busSend);
    return lease ? MaxLength(lease.Get(), table, column) : 0;
}

void CColumnLimits::Reset()
{
    QMutexLocker lock(&LimitsMutex());
    Tables().clear();
}
