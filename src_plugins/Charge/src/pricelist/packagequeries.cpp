/*
 * Converts a package's detail text to a list of items and back, and writes packages to the table
 * through leased recordsets. Saving and swapping share WriteRecord, while deletion is a single
 * statement with the id quoted.
 */
#include "packagequeries.h"

#include "chargepackagerecord.h"
#include "recordwrite.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace PackageQueries {

// "12,3;7;x" gives 12 with quantity "3" and 7 with "1"; "x" is dropped. Only the first comma
// separates, and an empty detail gives no items.
QList<PackageItem> ParseDetail(const QString &detail)
{
    QList<PackageItem> items;
    QStringList tokens = detail.split(QLatin1Char(';'));
    tokens.removeLast();   // what follows the last ";" (all of it without one)
    for (const QString &token : std::as_const(tokens)) {
        const qsizetype comma = token.indexOf(QLatin1Char(','));
        if (comma < 0)
            items.append({token, QStringLiteral("1")});
        else
            items.append({token.left(comma), token.mid(comma + 1)});
    }
    return items;
}

QString BuildDetail(const QList<PackageItem> &items)
{
    QString detail;
    for (const PackageItem &item : items)
        detail += item.standardId + QLatin1Char(',') + item.quantity + QLatin1Char(';');
    return detail;
}

bool Save(PFN_BUS_SEND busSend, CChargePackageRecord &package, bool isNew)
{
    CRecordsetLease rs(busSend);
    return rs && WriteRecord(rs.Get(), package, isNew);
}

bool Delete(PFN_BUS_SEND busSend, const QString &id)
{
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("delete from charge_package where id=%1").arg(SqlQuote(id)));
}

bool SwapCodes(PFN_BUS_SEND busSend, CChargePackageRecord &first, CChargePackageRecord &second)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Both codes are read first, because the first SetCode overwrites one of them.
    const int firstCode = first.GetCode();
    const int secondCode = second.GetCode();
    return CTransactionGuard::RunFrom(rs.Get(), [&] {
        first.SetCode(secondCode);
        second.SetCode(firstCode);
        // A failed first write skips the second and makes the transaction body return false.
        return WriteRecord(rs.Get(), first, false) && WriteRecord(rs.Get(), second, false);
    }, first, second);
}

} // namespace PackageQueries
