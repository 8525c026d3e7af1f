/*
 * Reads and writes the ticks of one option set, kept as rows of account_stand under the set's type
 * number. A caller that edits loads the map first and hands it back to Save, which writes only the
 * differences and then updates the map.
 */
#include "feestatoptions.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace FeeStatOptions {

// Unticked rows are kept as false, so the map covers more than TickedIds returns.
QHash<QString, bool> Load(IDbRecordset *rs, int set)
{
    QHash<QString, bool> stored;
    if (Recordset::Query(rs, QStringLiteral("SELECT id,checked FROM account_stand where type=%1").arg(set)) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            stored.insert(Recordset::Field(rs, "id"), Recordset::Field(rs, "checked").toInt() != 0);
    return stored;
}

QStringList TickedIds(IDbRecordset *rs, int set)
{
    QStringList ids;
    if (Recordset::Query(rs, QStringLiteral("SELECT id FROM account_stand where type=%1 and checked=true").arg(set)) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            ids << Recordset::Field(rs, "id");
    return ids;
}

// Insert or update: another desk may have made the row since it was read.
bool Save(IDbRecordset *rs, int set, const QList<Item> &items, QHash<QString, bool> &stored)
{
    QStringList statements;
    QList<Item> written;
    for (const Item &item : items) {
        const auto found = stored.constFind(item.id);
        // An item never stored is skipped while unticked, a stored one while its tick is
        // unchanged. Stored true and now unticked is written as 0.
        if (found == stored.constEnd() ? !item.ticked : found.value() == item.ticked)
            continue;
        statements << QStringLiteral("INSERT INTO account_stand(id,name,type,checked) VALUES(%1,%2,%3,%4) "
                                     "ON DUPLICATE KEY UPDATE checked=%4")
                          .arg(SqlQuote(item.id), SqlQuote(item.name))
                          .arg(set)
                          .arg(item.ticked ? 1 : 0);
        written << item;
    }
    if (statements.isEmpty())
        return true;
    // The statements run as one unit, and stored is changed only after they succeed.
    if (!CTransactionGuard::RunAll(rs, statements))
        return false;
    for (const Item &item : written)
        stored.insert(item.id, item.ticked);
    return true;
}

} // namespace FeeStatOptions
