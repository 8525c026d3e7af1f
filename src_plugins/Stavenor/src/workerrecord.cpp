/*
 * Maps table worker to the generic record statements and adds the operations that need a
 * connection of their own. Each operation leases a recordset for its own duration; the instance
 * methods lend it to the record through m_pRecordset and take it back before returning, so the
 * record never keeps a pointer past its lease. Outcomes of the conditional writes are passed up to
 * the caller unchanged.
 */
#include "workerrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

TABLE_FIELD_LIST &CWorkerRecord::GetFieldList()
{
    // One list for all records, built on the first call and handed out by reference, so a change
    // to it would reach every worker record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("姓名")},
        {QStringLiteral("no"), QStringLiteral("工号")},
        {QStringLiteral("sex"), QStringLiteral("性别")},
        {QStringLiteral("sort"), QStringLiteral("业务分类")},
        {QStringLiteral("bActive"), QStringLiteral("是否在职")},
        {QStringLiteral("branch"), QStringLiteral("科室")},
        {QStringLiteral("mobile"), QStringLiteral("手机")},
        {QStringLiteral("phone"), QStringLiteral("联系电话")},
        {QStringLiteral("section"), QStringLiteral("域")},
        {QStringLiteral("birthday"), QStringLiteral("出生日期")},
        {QStringLiteral("origin"), QStringLiteral("籍贯")},
        {QStringLiteral("type"), QStringLiteral("工作性质")},
        {QStringLiteral("position"), QStringLiteral("职务")},
        {QStringLiteral("PID"), QStringLiteral("身份证号")},
        {QStringLiteral("education"), QStringLiteral("文化程度")},
        {QStringLiteral("college"), QStringLiteral("毕业院校")},
        {QStringLiteral("address"), QStringLiteral("家庭住址")},
        {QStringLiteral("zip"), QStringLiteral("邮政编码")},
        {QStringLiteral("email"), QStringLiteral("电子邮件")},
        {QStringLiteral("note"), QStringLiteral("备注")},
        {QStringLiteral("date_come"), QStringLiteral("到职日期")},
        {QStringLiteral("time_mark"), QStringLiteral("状态切换开始时间"), FIELD_SKIP},
        {QStringLiteral("state"), QStringLiteral("当前空闲状态"), FIELD_SKIP},
        {QStringLiteral("sequence"), QStringLiteral("预约排班顺序"), FIELD_SKIP},
    };
    return fields;
}

bool CWorkerRecord::Read(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease lease(busSend);
    if (!lease || lease.Query(QStringLiteral("select * from worker where id=") + SqlQuote(id)) <= 0)
        return false;
    // CopyRow needs the recordset standing on the row just queried, so nothing else may use the
    // lease in between.
    m_pRecordset = lease.Get();
    CopyRow();
    m_pRecordset = nullptr;
    return true;
}

CTableRecord::WriteResult CWorkerRecord::Store(PFN_BUS_SEND busSend, bool isNew)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return WriteResult::Failed;
    m_pRecordset = lease.Get();
    const WriteResult written = Write(isNew);
    m_pRecordset = nullptr;
    const bool saved = written == WriteResult::Done;
    // Runs only after a successful insert, because the update needs the row to exist. With a
    // highest sequence of 41 the new worker gets 42; an empty maximum reads as 0 and gives 1. The
    // returned result is that of the insert alone, whatever becomes of the sequence.
    if (saved && isNew && lease.Query(QStringLiteral("select max(sequence) AS sequence from worker")) > 0) {
        const int next = lease.Field("sequence").toInt() + 1;
        lease.Execute(QStringLiteral("update worker set sequence=%1 where id=").arg(next) + SqlQuote(GetId()));
    }
    return written;
}

bool CWorkerRecord::DeleteRow(PFN_BUS_SEND busSend)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return false;
    m_pRecordset = lease.Get();
    const bool deleted = Delete() != WriteResult::Failed;   // gone already counts as deleted
    m_pRecordset = nullptr;
    return deleted;
}

CTableRecord::WriteResult CWorkerRecord::SetBranch(PFN_BUS_SEND busSend, const QString &id, const QString &shownBranch,
                                                   const QString &branch)
{
    CRecordsetLease lease(busSend);
    if (!lease)
        return WriteResult::Failed;
    // Declared after the lease and so destroyed before it, which keeps the borrowed recordset
    // valid for the record's whole life.
    CWorkerRecord worker(lease.Get());
    worker.SetId(id);
    if (const WriteResult read = worker.LoadStored(); read != WriteResult::Done)
        return read;
    // The shown text is brought into its stored form first, so that a difference in form alone
    // does not pass for a change made elsewhere.
    if (worker.GetBranch() != StoredForm(shownBranch))
        return WriteResult::ChangedElsewhere;
    worker.SetBranch(branch);
    return worker.Write(false);
}

QByteArray CWorkerRecord::BranchRowsQuery(const QString &domainId)
{
    // The id comes from the directory, never from typing; quoted all the same.
    QString quoted = SqlQuote(domainId);
    // SqlQuote adds the outer quotes, but the statement below has its own around %1. They are cut
    // off and the escaping inside stays: 'B01' becomes B01.
    quoted = quoted.mid(1, quoted.size() - 2);
    return QStringLiteral("select * from worker where section='' or instr(binary section,'%1') > 0").arg(quoted).toUtf8();
}
