// Changes of revisits told to every workstation and written to the log, the
// deletions of a patient's or of one revisit, and the staff replacement.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

class CReviewRecord;

namespace ReviewChanges {

// The text of a state (contentment); values outside 0 to 5 read as 4.
QString ContentmentText(int contentment);

// Data of an added or changed revisit: the id in a 34-byte field padded with
// zero bytes, then the doctor id.
QByteArray RevisitNotice(const QString &id, const QString &doctor);
// The revisit id of a notice of any of the three revisit codes.
QString NoticeId(const NET_RECORD &record);

void Announce(PFN_BUS_SEND busSend, uint16_t code, const QByteArray &data);
void WriteLog(PFN_BUS_SEND busSend, const char *action, const QString &id, const QString &note, uint16_t token);
// "患者：%s 日期：%s,医生：%s" of a revisit.
QString LogNote(PFN_BUS_SEND busSend, const QString &patientName, const QString &reviewDate, const QString &doctor);

// A revisit just written: announced with its id and doctor, and logged
// "新增" or "修改" naming its own patient.
void AnnounceWritten(PFN_BUS_SEND busSend, CReviewRecord &revisit, bool isNew);

// Every revisit of the patient (patientId not empty) or the one revisit:
// each row is deleted first; only a deleted row of this branch is then
// announced and logged.
void DeleteRevisits(PFN_BUS_SEND busSend, const QString &patientId, const QString &revisitId);
// The revisits chosen in the list, deleted in one transaction (all or none;
// safe off the interface thread, nothing announced); deleted: the rows found,
// a row another desk deleted first is left out.
struct DeletedRevisit {
    QString id, patient, doctor, reviewDate, section;
};
bool DeleteChosen(PFN_BUS_SEND busSend, QStringList ids, QList<DeletedRevisit> &deleted);
// After DeleteChosen: each deleted row of this branch announced and logged.
void TellDeleted(PFN_BUS_SEND busSend, const QList<DeletedRevisit> &deleted);
// Every revisit following the source record (treatment_id) not yet made:
// each row deleted first, on condition it is still not made, then announced
// and logged "id=<revisit id>". A revisit made (graded, unreachable, given
// up) stays with its notes.
void DeleteRevisitsOfSource(PFN_BUS_SEND busSend, const QString &sourceId);
// Revisits of the old staff id as doctor and as reviewer go to the new one,
// both in one transaction.
bool ReplaceStaff(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);

} // namespace ReviewChanges
