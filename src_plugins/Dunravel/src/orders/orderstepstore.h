// The writes of an order's process steps (table task_work) and of the
// order's current stage that follows the newest step.
#pragma once

#include "bus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class CTaskRecord;
class CTaskWorkRecord;

namespace OrderStepStore {

// The phrase after previous among stages; the first without a previous
// stage; empty after the last one or after a stage that is no phrase.
QString NextStage(const QStringList &stages, const QString &previous);

// The patient's name a new step of the order carries: the order's own, else
// asked of the patient module (on the interface thread, before the write).
QString StepPatientName(PFN_BUS_SEND busSend, CTaskRecord &order);
// The new step of the order, stamped with worker and time; its id, or empty
// when it could not be stored. Database work only: may run off the interface thread.
QString AddStep(PFN_BUS_SEND busSend, CTaskRecord &order, const QString &patName, const QString &stage,
                const QString &worker, const QDateTime &now);
// The step row into step; false when it is gone.
bool ReadStep(PFN_BUS_SEND busSend, const QString &stepId, CTaskWorkRecord &step);
// The order takes the step's stage, time and worker.
bool WriteOrderStage(PFN_BUS_SEND busSend, CTaskWorkRecord &step);

// One edited cell of a step: the column's value, already checked. Texts are
// quoted, numbers written from numbers.
// A write or deletion of one step: done, the step already gone (another desk
// deleted it: nothing to announce), or failed.
enum class StepWrite { Done, Gone, Failed };
StepWrite WriteStepText(PFN_BUS_SEND busSend, const QString &stepId, const char *column, const QString &text);
StepWrite WriteStepTeeth(PFN_BUS_SEND busSend, const QString &stepId, const QString &pos, double quantity);
StepWrite WriteStepQuantity(PFN_BUS_SEND busSend, const QString &stepId, double quantity);
StepWrite DeleteStep(PFN_BUS_SEND busSend, const QString &stepId);

} // namespace OrderStepStore
