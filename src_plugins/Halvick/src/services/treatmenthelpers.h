// Checks, conditions and formats the treatment windows share: whether a staff id is
// the logged-in user, whether the user is the current patient's return-visit
// doctor, and the branch condition of a branch picker.
#pragma once

#include <QDate>
#include <QString>

#include "treatmentdata.h"

#include "tablerecord.h"

#include "bus.h"

class Nettleby;
class QWidget;

// True when workerId is the logged-in user; otherwise false and, when
// prompt, the user is told he may not touch the object.
bool IsCurrentUser(const QString &workerId, bool prompt);
// IsCurrentUser with the current patient's last (return-visit) doctor.
bool IsReturnVisitDoctor(bool prompt);
// "1=1" with the root checked, "section IN('a','b')" with the checked
// branches (directory class other than 1), "" when nothing qualifies.
QString BuildSectionCondition(Nettleby *tree);
// "2024年01月05日", as the report titles show dates.
QString TitleDate(const QDate &date);
// A record's delete from a window: the row goes while window stays painted,
// then it is broadcast and logged. A failure is told by its cause, so is a
// record another desk deleted first (Gone); the result says which.
TreatmentData::DeleteResult DeleteRecordWaiting(QWidget *window, const QString &recordId);
// Tells the user how a record's save went (failedText, or that another desk
// changed or deleted it first); true when it was written.
bool ReportRecordWrite(CTableRecord::WriteResult written, const QString &failedText);
// A stored worker missing from the active staff (left, or of another
// branch) joins the list by name, so that editing a record keeps him unless
// the user picks another.
void KeepStoredWorker(WORKER_LIST &staff, const QString &stored);
