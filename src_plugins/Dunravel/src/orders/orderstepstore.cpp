// See orderstepstore.h.
#include "orderstepstore.h"

#include "taskrecord.h"
#include "taskworkrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace OrderStepStore {

// Reads and writes the steps of an order in task_work and copies a step's stage, time and worker
// to the order in task. Each database function leases its own recordset and reports failure when
// it gets none. Edits and deletions go through ExecuteOnStep, which tells a failed statement from
// a step that no longer exists. NextStage and StepPatientName supply values for AddStep and are
// called before it.
QString NextStage(const QStringList &stages, const QString &previous)
{
    if (previous.isEmpty())
        return stages.value(0);
    const qsizetype at = stages.indexOf(previous);
    // With stages A, B, C, a previous B gives C, and a previous C asks for index 3, which value()
    // answers with an empty string. Without the test for -1 an unknown stage would lead back to
    // the first one.
    return at < 0 ? QString() : stages.value(at + 1);
}

QString StepPatientName(PFN_BUS_SEND busSend, CTaskRecord &order)
{
    QString patName = order.GetPatName();
    if (patName.isEmpty()) {
        // The named array keeps the patient id's bytes alive for the bus call.
        const QByteArray patient = order.GetPatient().toUtf8();
        BusSend<PM_PATIENT_GET_NAME>(busSend, patient.constData(), &patName);
    }
    return patName;
}

// Builds the step from the order's own category, type and teeth plus the values passed in, and
// inserts it under an id obtained beforehand. An empty result means no lease or a failed insert.
QString AddStep(PFN_BUS_SEND busSend, CTaskRecord &order, const QString &patName, const QString &stage,
                const QString &worker, const QDateTime &now)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return {};
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CTaskWorkRecord step(rs.Get());
    step.SetId(id);
    step.SetTask(order.GetId());
    step.SetStage(stage);
    step.SetWorker(worker);
    step.SetValue(QStringLiteral("Time_begin"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The day is stored separately from the full start time, both taken from the same now.
    step.SetValue(QStringLiteral("Date"), now.toString(QStringLiteral("yyyy-MM-dd")));
    step.SetValue(QStringLiteral("category"), order.GetCategory());
    step.SetValue(QStringLiteral("sort"), order.GetType());
    step.SetValue(QStringLiteral("pos"), order.GetPos());
    step.SetValue(QStringLiteral("patName"), patName);
    return step.Insert() ? id : QString();
}

// Leases a recordset only for the read and copies the row into step, which the caller goes on
// using after the lease has ended.
bool ReadStep(PFN_BUS_SEND busSend, const QString &stepId, CTaskWorkRecord &step)
{
    CRecordsetLease rs(busSend);
    // A failed query and a missing row are both reported as false.
    if (!rs || rs.Query(QStringLiteral("select * from task_work where id=%1").arg(SqlQuote(stepId))) <= 0)
        return false;
    step.m_pRecordset = rs.Get();
    step.CopyRow();
    // The step outlives the lease, so it must not keep a pointer to the leased recordset.
    step.m_pRecordset = nullptr;
    return true;
}

bool WriteOrderStage(PFN_BUS_SEND busSend, CTaskWorkRecord &step)
{
    CRecordsetLease rs(busSend);
    // All values go into one arg() call, which replaces the markers in a single pass; with chained
    // calls a "%2" inside a stage text would be replaced too.
    return rs
           && rs.Execute(QStringLiteral("update task set Stage=%1,Time_begin=%2,Worker=%3 where id=%4")
                             .arg(SqlQuote(step.GetStage()), SqlQuote(step.GetValue(QStringLiteral("Time_begin"))),
                                  SqlQuote(step.GetWorker()), SqlQuote(step.GetTask())));
}

namespace {

// A step's row written by id: gone when another desk deleted it (rows found, not changed, are counted).
StepWrite ExecuteOnStep(CRecordsetLease &rs, const QString &sql)
{
    if (!rs || !rs.Execute(sql))
        return StepWrite::Failed;
    // Zero affected rows means Gone only because matched rows are counted. If only changed rows
    // counted, saving an unchanged value would look like a deleted step.
    return rs->GetAffectedRows() > 0 ? StepWrite::Done : StepWrite::Gone;
}

} // namespace

// Column names come only from the view's own table of columns.
StepWrite WriteStepText(PFN_BUS_SEND busSend, const QString &stepId, const char *column, const QString &text)
{
    CRecordsetLease rs(busSend);
    // The column name goes into the statement unquoted, so it must be a fixed name from the code
    // and never typed text.
    return ExecuteOnStep(rs, QStringLiteral("update task_work set %1=%2 where id=%3")
                                 .arg(QLatin1String(column), SqlQuote(text), SqlQuote(stepId)));
}

StepWrite WriteStepTeeth(PFN_BUS_SEND busSend, const QString &stepId, const QString &pos, double quantity)
{
    CRecordsetLease rs(busSend);
    // Teeth and quantity change in one statement, so no reader sees new teeth with the old count.
    return ExecuteOnStep(rs, QStringLiteral("update task_work set pos=%1,quantity=%2 where id=%3")
                                 .arg(SqlQuote(pos), QString::asprintf("%.2f", quantity), SqlQuote(stepId)));
}

StepWrite WriteStepQuantity(PFN_BUS_SEND busSend, const QString &stepId, double quantity)
{
    CRecordsetLease rs(busSend);
    return ExecuteOnStep(rs, QStringLiteral("update task_work set quantity=%1 where id=%2")
                                 .arg(QString::asprintf("%f", quantity), SqlQuote(stepId)));
}

StepWrite DeleteStep(PFN_BUS_SEND busSend, const QString &stepId)
{
    CRecordsetLease rs(busSend);
    // A step that another desk has already deleted gives Gone, not Failed, so the caller can
    // simply drop its row.
    return ExecuteOnStep(rs, QStringLiteral("delete from task_work where id=%1").arg(SqlQuote(stepId)));
}

} // namespace OrderStepStore
