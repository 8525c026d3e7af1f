// The module's one message for a failed statement.
#pragma once

#include "tablerecord.h"

#include <QString>

#include <functional>

class QWidget;

// "此次操作不成功！..." of the module's string table.
QString OperationFailedText();

// A save that waits for the database off the interface thread while window
// stays painted (save touches no widget); a failure is told: a busy or
// unreachable server, a refused value, else otherwise. True when saved.
bool SaveWaiting(QWidget *window, CTableRecord *record, const std::function<bool()> &save,
                 const QString &otherwise = OperationFailedText());
// The same for a record's write: a row changed elsewhere is the caller's to
// tell. patientGone, when given and set by write, tells the patient gone.
CTableRecord::WriteResult WriteWaiting(QWidget *window, CTableRecord *record,
                                       const std::function<CTableRecord::WriteResult()> &write,
                                       const QString &otherwise = OperationFailedText(), const bool *patientGone = nullptr);
