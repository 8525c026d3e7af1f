// Statements of the directory editor.
#include "directorystore.h"

#include "domainrecord.h"
#include "plantrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace DirectoryStore {

namespace {

// Carries out the directory editor's changes on tables domain and plant, leasing a recordset for
// each call and reporting the outcome as a Result. Moves and attribute changes go through Run as
// plain updates, while renames, inserts and saves go through record objects that hold old values
// next to new ones. Where a plant row and its node row are both concerned, the statements share
// one transaction, so a failure of the second also undoes the first.
Result Run(PFN_BUS_SEND busSend, const QString &sql)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    return rs.Execute(sql) ? Result::Done : Result::Failed;
}

Result ResultOf(CTableRecord::WriteResult written)
{
    switch (written) {
    case CTableRecord::WriteResult::Done: return Result::Done;
    case CTableRecord::WriteResult::ChangedElsewhere: return Result::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed: break;
    }
    // Failed breaks out of the switch to here, so a value outside the listed ones would end as
    // Failed too.
    return Result::Failed;
}

Result UpdateNode(IDbRecordset *recordset, const NodeChange &change)
{
    CDomainRecord record(recordset);
    // The cached values stand in for a row that was read, so Update can tell changed columns from
    // unchanged ones and has something to hold the row against.
    record.SetStoredValue(QStringLiteral("id"), change.id);
    record.SetStoredValue(QStringLiteral("code"), change.oldCode);
    record.SetStoredValue(QStringLiteral("name"), change.oldName);
    record.SetStoredValue(QStringLiteral("class"), QString::number(change.oldPackedClass));
    // The record class has no setter for code, so the column is set by its name.
    record.SetValue(QStringLiteral("code"), change.code);
    record.SetName(change.name);
    record.SetClass(change.packedClass);
    return ResultOf(record.Update());
}

} // namespace

Result Rename(PFN_BUS_SEND busSend, const QString &id, const QString &oldName, const QString &name)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    CDomainRecord record(rs.Get());
    record.SetStoredValue(QStringLiteral("id"), id);
    record.SetStoredValue(QStringLiteral("name"), oldName);
    record.SetName(name);
    return ResultOf(record.Update());
}

Result InsertNode(PFN_BUS_SEND busSend, DOMAIN_ITEM &node)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CDomainRecord record(rs.Get());
    record.SetId(id);
    record.SetClass(node.kind);
    record.SetName(node.name);
    if (!node.parent.isEmpty())
        record.SetParent(node.parent);
    // An empty id stops here, before Insert runs.
    if (id.isEmpty() || !record.Insert())
        return Result::Failed;
    // The caller's node is changed only after the insert succeeded. It takes the name in its
    // stored form, so O'Neil becomes O`Neil, and a later Rename that passes it as oldName matches
    // the row.
    node.id = id;
    node.name = CTableRecord::StoredForm(node.name);
    return Result::Done;
}

Result DeleteNode(PFN_BUS_SEND busSend, const QString &id, bool organisation)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QStringList statements;
    if (organisation)
        statements << QStringLiteral("delete from plant where id=%1").arg(SqlQuote(id));
    statements << QStringLiteral("delete from domain where id=%1").arg(SqlQuote(id));
    return CTransactionGuard::RunAll(rs.Get(), statements) ? Result::Done : Result::Failed;
}

Result Move(PFN_BUS_SEND busSend, const QString &id, const QString &parent)
{
    // Both texts go in with one arg call, which fills the places in a single pass; with chained
    // calls a %2 inside parent would be replaced as well.
    return Run(busSend, QStringLiteral("update domain set parent=%1 where id=%2").arg(SqlQuote(parent), SqlQuote(id)));
}

Result SetAttribute(PFN_BUS_SEND busSend, const QString &id, int attribute)
{
    return Run(busSend, QStringLiteral("update domain set attribute=%1 where id=%2").arg(attribute).arg(SqlQuote(id)));
}

bool ReadPlant(PFN_BUS_SEND busSend, const QString &id, CPlantRecord &plant)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from plant where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    // The plant borrows the recordset for the copy only; the lease ends with this function, so the
    // pointer must be cleared before returning.
    plant.m_pRecordset = rs.Get();
    plant.CopyRow();
    plant.m_pRecordset = nullptr;
    return true;
}

Result SaveOrganisation(PFN_BUS_SEND busSend, CPlantRecord &plant, const NodeChange *node)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // Asks for the loaded id, not the current one, so an id merely set on a new plant does not
    // count as a row read.
    const bool read = !plant.LoadedValue(QStringLiteral("id")).isEmpty();
    // A refused node leaves the plant as given, so the next save writes it again.
    return CTransactionGuard::RunForFrom<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        plant.m_pRecordset = rs.Get();
        const Result saved = ResultOf(read ? plant.Update() : plant.Save());
        plant.m_pRecordset = nullptr;
        if (saved != Result::Done || !node)
            return saved;
        // Uses the same recordset, so the node's update belongs to the transaction:
        // ChangedElsewhere here also takes back the plant row just written.
        return UpdateNode(rs.Get(), *node);
    }, plant);
}

} // namespace DirectoryStore
