// See stagestatstore.h.
#include "stagestatstore.h"

#include "taskworkrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// An empty value becomes the true condition 1=1, so Query can always join the result with "and";
// any other value is quoted and compared for equality.
QString StageEquals(const char *column, const QString &value)
{
    return value.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(value));
}

StageStep StageStepOf(CTaskWorkRecord &row)
{
    // The row's values are copied first and its recordset pointer cleared after, so the getters
    // below no longer work through the recordset that Query's lease holds.
    row.CopyRow();
    row.m_pRecordset = nullptr;
    StageStep step;
    step.task = row.GetTask();
    step.date = row.GetValue(QStringLiteral("Date"));
    step.worker = row.GetWorker();
    step.stage = row.GetStage();
    step.product = row.GetValue(QStringLiteral("sort"));
    step.patName = row.GetValue(QStringLiteral("patName"));
    step.pos = row.GetValue(QStringLiteral("pos"));
    step.quantity = row.GetQuantity();
    step.note = row.GetValue(QStringLiteral("note"));
    step.timeBegin = row.GetValue(QStringLiteral("Time_begin"));
    return step;
}

} // namespace

namespace StageStatStore {

bool Query(PFN_BUS_SEND busSend, const QDate &begin, const QDate &end, const QString &workerId, const QString &stage,
           QList<StageStep> &steps)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Both end days are included. All four texts go in with a single arg call, so a percent sign
    // inside a worker or stage is not taken for a placeholder.
    const QString sql = QStringLiteral("select * from task_work where date>=%1 and date<=%2 and %3 and %4")
                            .arg(SqlQuote(begin.toString(QStringLiteral("yyyy-MM-dd"))), SqlQuote(end.toString(QStringLiteral("yyyy-MM-dd"))),
                                 StageEquals("Worker", workerId), StageEquals("Stage", stage));
    // Cleared only once there is a connection: on false the caller's list is untouched, while a
    // query without rows gives true and an empty list.
    steps.clear();
    if (rs.Query(sql) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            CTaskWorkRecord row(rs.Get());
            steps << StageStepOf(row);
        }
    }
    return true;
}

QString PatientOfOrder(PFN_BUS_SEND busSend, const QString &orderId)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select patient from task where id=%1").arg(SqlQuote(orderId))) <= 0)
        return {};
    return rs.Field("patient");
}

} // namespace StageStatStore
