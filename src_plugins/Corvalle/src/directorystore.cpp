// Statements of the directory editor.
#include "directorystore.h"

#include "domainrecord.h"
#include "plantrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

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

Result DeletePlant(PFN_BUS_SEND busSend, const QString &id)
{
    return Run(busSend, QStringLiteral("delete from plant where id=%1").arg(SqlQuote(id)));
}

Result DeleteNode(PFN_BUS_SEND busSend, const QString &id)
{
    return Run(busSend, QStringLiteral("delete from domain where id=%1").arg(SqlQuote(id)));
}

Result Move(PFN_BUS_SEND busSend, const QString &id, const QString &parent)
{
    return Run(busSend, QStringLiteral("update domain set parent=%1 where id=%2").arg(SqlQuote(parent), SqlQuote(id)));
}

Result SetAttribute(PFN_BUS_SEND busSend, const QString &id, int attribute)
{
    return Run(busSend, QStringLiteral("update domain set attribute=%1 where id=%2").arg(attribute).arg(SqlQuote(id)));
}

Result UpdateNode(PFN_BUS_SEND busSend, const QString &id, const QString &code, const QString &name, int packedClass)
{
    return Run(busSend, QStringLiteral("update domain set code=%1,name=%2,class=%3 where id=%4")
                            .arg(SqlQuote(code), SqlQuote(name))
                            .arg(packedClass)
                            .arg(SqlQuote(id)));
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

Result SavePlant(PFN_BUS_SEND busSend, CPlantRecord &plant)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    plant.m_pRecordset = rs.Get();
    const bool saved = plant.Save() == CTableRecord::WriteResult::Done;
    plant.m_pRecordset = nullptr;
    return saved ? Result::Done : Result::Failed;
}

} // namespace DirectoryStore
