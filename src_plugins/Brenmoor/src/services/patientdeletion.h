// A patient's deletion in its steps: his row is marked (the first commit),
// every module deletes its rows of him (PM_PATIENT_DELETING), then his own
// rows go with the mark. The mark is the record of what is left: a desk that
// stopped between the steps leaves it, and the next login finishes.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace PatientDeletion {

enum class Outcome { Deleted, RowsKept, Failed };

// From the modules' step on, for a patient whose row is marked. failure: what
// the user is told on Failed (empty when the shared wait told it already).
Outcome FinishMarked(QWidget *window, const QString &id, const QString &name, QString &failure);
// PM_PATIENT_ROWS_KEPT: a module's rows stayed during FinishMarked.
void OnRowsKept(const char *what, intptr_t);
// The deletions a desk left: finished, and the user told which.
void FinishLeftOver();

} // namespace PatientDeletion
