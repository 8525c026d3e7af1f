// Changes of revisits told to every workstation and written to the log, the
// deletions of a patient's or of one revisit, and the staff replacement.
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QHash>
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
// "患者：%s 日期：%s,医生：%s" of a revisit.
QString LogNote(PFN_BUS_SEND busSend, const QString &patientName, const QString &reviewDate, const QString &doctor);

// A revisit's save writes its log line "新增" or "修改" of this note, which
// names its own patient (asked on the interface thread before the save), and
// announces it with its id and doctor once it is stored.
QString WrittenNote(PFN_BUS_SEND busSend, CReviewRecord &revisit);
void AnnounceStored(PFN_BUS_SEND busSend, CReviewRecord &revisit, bool isNew);

// The revisits chosen in the list, deleted in one transaction with the log
// lines of this branch's rows (all or none; safe off the interface thread,
// nothing announced); deleted: the rows found, a row another desk deleted
// first is left out. names: the patients' and doctors' names by id, asked
// beforehand with ChosenNames on the interface thread.
struct DeletedRevisit {
    QString id, patient, doctor, reviewDate, section;
};
struct RevisitNames {
    QHash<QString, QString> patients, doctors;
};
RevisitNames ChosenNames(PFN_BUS_SEND busSend, const QStringList &ids);
bool DeleteChosen(PFN_BUS_SEND busSend, QStringList ids, const RevisitNames &names, QList<DeletedRevisit> &deleted);
// Every revisit of a deleted patient (patientName names him: his own row is
// gone) the same way, the doctors' names from the staff cache.
bool DeletePatientRevisits(PFN_BUS_SEND busSend, const QString &patientId, const QString &patientName,
                           QList<DeletedRevisit> &deleted);
// After DeleteChosen or DeletePatientRevisits: each deleted row of this branch announced.
void TellDeleted(PFN_BUS_SEND busSend, const QList<DeletedRevisit> &deleted);
// Every revisit following the source record (treatment_id) not yet made:
// each row deleted with its log line "id=<revisit id>" in one transaction,
// on condition it is still not made, then announced. A revisit made (graded, unreachable, given
// up) stays with its notes.
void DeleteRevisitsOfSource(PFN_BUS_SEND busSend, const QString &sourceId);
// Revisits of the old staff id as doctor and as reviewer go to the new one,
// both in one transaction.
bool ReplaceStaff(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId);

} // namespace ReviewChanges
