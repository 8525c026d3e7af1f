// The reads and writes of requisitions: the header with its lines for the
// editor and the review, the numbering of new ones, the list of a period,
// the save of a header with its lines, the review and the deletion. Each
// borrows a recordset and gives it back; a save or a deletion runs in one
// transaction after a locked read of the stored state, so a requisition
// reviewed meanwhile on another workstation is never changed or deleted.
#pragma once

#include "bus.h"
#include "requisitionrecord.h"
#include "storedocument.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace RequisitionData {

enum State { kNew = StoreDocument::kNew, kApproved = 1, kRejected = 2, kIssued = 3 };

using StoreDocument::Deleted;
using StoreDocument::Read;
using StoreDocument::Saved;

// A header as the list and the review show it.
struct Requisition {
    QString id, number, claimant, checker, date, note, lastdate, section;
    int state = 0, type = 0;
};

// A line as the editor holds it; id empty for a line not yet stored.
struct Line {
    QString id, itemId, name, size, unit;
    double quantity = 0;
    bool changed = false;   // a stored line whose quantity was edited
};

// The stored header into the record, detached, and its lines.
Read Load(PFN_BUS_SEND busSend, const QString &id, CRequisitionRecord &record, QList<Line> *lines);
// One header by id; with from and to ("yyyy-MM-dd") only when its date lies
// in those days.
Read Find(PFN_BUS_SEND busSend, const QString &id, Requisition *requisition, const QString &from = QString(),
          const QString &to = QString());

// Headers dated in the days from..to ("yyyy-MM-dd"), newest first; state -1
// for every state; scope an SQL condition on claimant (empty: everyone).
// False without a connection.
bool List(PFN_BUS_SEND busSend, const QString &from, const QString &to, int state, const QString &scope,
          QList<Requisition> *requisitions);

// A new header (record without id: it gets an id and a number) is inserted;
// a stored one gets its claimant, date and note only, and only while it is
// still new. Lines: new ones inserted, changed ones updated, removed ones
// deleted; all or nothing, the log line with them. On success the record
// holds its id and number.
Saved Save(PFN_BUS_SEND busSend, CRequisitionRecord &record, const QList<Line> &lines, const QStringList &removedLineIds,
           const QString &logNote);

// Approves or rejects a requisition that is still new: state, reviewer and
// review time, with its log line. Reviewed when it is gone or no longer new.
Saved Review(PFN_BUS_SEND busSend, const QString &id, int state, const QString &checker, const QString &time,
             const QString &logNote);

// The header with its lines and the log line, only while it is still new.
Deleted Delete(PFN_BUS_SEND busSend, const QString &id, const QString &logNote);

} // namespace RequisitionData
