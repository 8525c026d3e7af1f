#include "salarysheet.h"

#include "salaryrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace SalarySheet {

namespace {

bool LoadEntries(PFN_BUS_SEND busSend, const QString &sql, bool withId, QList<Entry> &entries)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int found = rs.Query(sql);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        entries.append({withId ? rs.Field("id") : QString(), rs.Field("worker"), rs.Field("salary"),
                        rs.Field("value").toDouble()});
    return true;
}

bool SaveEdit(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &month, Edit &edit)
{
    if (!edit.id.isEmpty())
        return Recordset::Execute(recordset, QStringLiteral("UPDATE salary SET value=%1 WHERE id=%2")
                                                 .arg(QString::number(edit.value, 'f', 2), SqlQuote(edit.id)));
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CSalaryRecord record(recordset);
    record.SetId(id);
    record.SetWorker(edit.worker);
    record.SetSalary(edit.item);
    record.SetAmount(edit.value);
    record.SetDate(month);
    if (id.isEmpty() || !record.Insert())
        return false;
    edit.id = id;
    return true;
}

} // namespace

bool LoadMonth(PFN_BUS_SEND busSend, const QString &month, QList<Entry> &entries)
{
    return LoadEntries(busSend, QStringLiteral("SELECT id,worker,salary,value FROM salary WHERE date=%1").arg(SqlQuote(month)),
                       true, entries);
}

bool LoadRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, QList<Entry> &entries)
{
    return LoadEntries(busSend, QStringLiteral("select worker,salary,sum(value) as value from salary  where date>=%1 "
                                               "and date<=%2 group by worker, salary")
                                    .arg(SqlQuote(from), SqlQuote(to)),
                       false, entries);
}

bool Save(PFN_BUS_SEND busSend, const QString &month, QList<Edit> &edits)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    QList<Edit> saved = edits;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return false;
    for (Edit &edit : saved)
        if (!SaveEdit(busSend, rs.Get(), month, edit))
            return false;
    if (!transaction.Commit())
        return false;
    edits = saved;
    return true;
}

} // namespace SalarySheet
