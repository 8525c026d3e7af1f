// Parts several patient dialogs are built from: the search edit over the
// patient quick-lookup cache, the "确定"/"取消" row, and the switch to
// another patient.
#pragma once

#include <QString>

class CPindlow;
class QDialog;
class QHBoxLayout;
class QRect;
class QWidget;

// A search edit searching what the module's shared quick-search edit
// searches; its pick returns a patient id.
CPindlow *NewPatientSearchEdit(QWidget *parent, const QRect &rect, int controlId,
                               const char *objectName = "search");

// "确定" (default, accept) and "取消" (reject) at the right of a row.
QHBoxLayout *NewOkCancelRow(QDialog *dialog);

// PM_PATIENT_SELECT: the patient service switches under its own rules.
void SelectPatient(const QString &id);
