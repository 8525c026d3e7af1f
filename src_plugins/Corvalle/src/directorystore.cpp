// Statements of the directory editor.
#include "directorystore.h"

#include "domainrecord.h"
#include "plantrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace DirectoryStore {

namespace {

Result Run(PFN_BUS_SEND busSend, const QString &sql)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    return rs.Execute(sql) ? Result::Done : Result::Failed;
}

} // namespace

Result Rename(PFN_BUS_SEND busSend, const QString &id, const QString &name)
{
    return Run(busSend, QStringLiteral("update domain set name=%1 where id=%2").arg(SqlQuote(name), SqlQuote(id)));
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
    if (id.isEmpty() || !record.Insert())
        return Result::Failed;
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
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return Result::Failed;
    plant.m_pRecordset = rs.Get();
    const CTableRecord::WriteResult saved = plant.Save();
    plant.m_pRecordset = nullptr;
    if (saved == CTableRecord::WriteResult::ChangedElsewhere)
        return Result::ChangedElsewhere;
    if (saved != CTableRecord::WriteResult::Done)
        return Result::Failed;
    if (node && !rs.Execute(QStringLiteral("update domain set code=%1,name=%2,class=%3 where id=%4")
                                .arg(SqlQuote(node->code), SqlQuote(node->name))
                                .arg(node->packedClass)
                                .arg(SqlQuote(node->id))))
        return Result::Failed;
    return transaction.Commit() ? Result::Done : Result::Failed;
}

} // namespace DirectoryStore
