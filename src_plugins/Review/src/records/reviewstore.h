// Reading and writing one revisit row for the record dialog and the list.
#pragma once

#include "reviewrecord.h"

#include "bus.h"

#include <QList>
#include <functional>
#include <memory>

namespace ReviewStore {

// The row of that id into record, detached and taken as loaded; false when
// there is none or no connection.
bool Load(PFN_BUS_SEND busSend, const QString &id, CReviewRecord &record);
// A new row gets its id first; an existing one writes only what changed
// since Load, on condition nobody else changed it. Its log line of note goes
// in the same transaction (the branch queue is made from it): Failed when it
// is not written.
// refusal: the text of a save refused because the patient is gone or being
// deleted, or a worker it names is being replaced; nullptr otherwise.
CTableRecord::WriteResult Write(PFN_BUS_SEND busSend, CReviewRecord &record, bool isNew, const QString &note,
                                const char *&refusal);

// An automatic revisit of one source record and rule; there is at most one.
// Planned one desk at a time: under a named lock and in one transaction the
// stored one is looked for; none: fill(revisit) makes a new one (Inserted);
// one: with replan it is loaded into revisit and fill changes it (Updated),
// else it stays as it is (Kept). A written revisit's log line, of the text
// note(revisit) makes, goes in the same transaction (Failed without it).
// Refused: nothing written, the patient is gone or being deleted. A doctor
// or reviewer whose rows are being moved to another is written as the one
// who takes them.
enum class Planned { Inserted, Updated, Kept, Refused, Failed };
Planned Plan(PFN_BUS_SEND busSend, const QString &sourceId, const QString &ruleId, bool replan, CReviewRecord &revisit,
             const std::function<void(CReviewRecord &)> &fill, const std::function<QString(CReviewRecord &)> &note);

// The revisits of a patient (with those of other branches when asked), of a
// review date range with a state condition, or one by id; detached records.
using Revisits = QList<std::shared_ptr<CReviewRecord>>;
Revisits OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool withOtherBranches);
// stateFilter: 0 every state, 1 open, 2 done.
Revisits InDateRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, int stateFilter,
                     bool withOtherBranches);
Revisits ById(PFN_BUS_SEND busSend, const QString &id);
// The revisits that follow one source record (treatment_id), any branch.
Revisits OfSource(PFN_BUS_SEND busSend, const QString &sourceId);
// Open revisits planned for that day (YYYYMMDD), any branch.
Revisits OpenOn(PFN_BUS_SEND busSend, const QString &day);
// Dissatisfied revisits (state 2) of a review date range, by review date.
Revisits Unsatisfied(PFN_BUS_SEND busSend, const QString &from, const QString &to);

} // namespace ReviewStore
