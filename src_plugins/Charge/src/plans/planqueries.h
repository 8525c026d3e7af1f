// The treatment plans' reads and writes for the plan editor, the plan view
// and the tracking view: plans of a patient, a plan's items, the editor's
// save, linking charged items to their receipt and the tracking query.
// Every change stored is announced with its workstation record here.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

class CTreatPlanRecord;

namespace PlanQueries {

// One plan item as the windows hold it.
struct PlanItem {
    QString id;   // empty for an item not stored yet
    QString stdid, standard, alias, cateid, finance, finance2, unit, tooth, date;
    QString state;   // the charge date; empty while uncharged
    QString receipt;
    double price = 0, sum = 0;
    int quantity = 0, code = 0;
};

// The patient's plans, newest first, as detached records the caller owns;
// only this clinic's unless allSections.
QList<CTreatPlanRecord *> LoadPlans(PFN_BUS_SEND busSend, const QString &patientId, bool allSections);
// One plan as a detached record the caller owns, nullptr when there is none.
CTreatPlanRecord *LoadPlan(PFN_BUS_SEND busSend, const QString &planId);
// A plan's items in their order; false without a connection.
bool LoadItems(PFN_BUS_SEND busSend, const QString &planId, QList<PlanItem> *items);
bool LoadItem(PFN_BUS_SEND busSend, const QString &itemId, PlanItem *item);

enum class SaveResult { Saved, NoConnection, PatientGone, WorkerGone, DuplicateName, ChangedElsewhere, Failed };
// The editor's save, all or nothing in one transaction: the plan row, the
// changed items in order (a new one gets its id and the code given), the
// removed items. loaded holds the items as the editor read them: a changed
// or removed item whose row no longer holds that (charged, changed or
// deleted at another desk) fails the save with ChangedElsewhere. Only the
// columns the editor changed are written; never an item's charge date or
// receipt, nor the plan's state.
SaveResult SavePlan(PFN_BUS_SEND busSend, CTreatPlanRecord &plan, bool isNew, QList<PlanItem> &changed,
                    const QList<PlanItem> &loaded, const QStringList &removals);

// The plan's state from its items: a = items, b = charged ones.
int PlanStateFor(int items, int charged, int current);

// Inside a transaction on rs, the plan row locked (FOR UPDATE) by the
// caller: the state again from the items. *changed tells whether it moved.
bool RecomputePlanState(IDbRecordset *rs, const QString &planId, bool *changed);

// Plan items a receipt charged, linked inside the receipt save's
// transaction (the receipt row already written on rs). Locks the plan, then
// its items: the order every plan path takes.
struct LinkedPlan {
    QString plan, patient;
    QStringList items;
    bool stateChanged = false;
};
enum class LinkResult { Linked, AlreadyCharged, ChangedElsewhere, Failed };
LinkResult LinkItemsToReceipt(IDbRecordset *rs, const QString &planId, const QString &receiptId,
                              const QStringList &itemIds, LinkedPlan *linked);
// The link's records, after the commit.
void AnnounceLinked(PFN_BUS_SEND busSend, const LinkedPlan &linked);

// The tracking view's conditions; empty lists and texts, state -1: no condition.
struct TrackQuery {
    QString name;   // part of the plan's name
    QStringList doctors, counsellors;
    QString type;
    int state = -1;
    QString from, to;   // "yyyy-MM-dd", both included
    QStringList items;  // the plan holds an item of one of these names
};
// One plan found: its items' names each followed by ";".
struct TrackRow {
    QString plan, name, patient, doctor, counselor, date, details;
};
QList<TrackRow> TrackPlans(PFN_BUS_SEND busSend, const TrackQuery &query);

// A patient's text from the patient module (name, number, mobile, phone: the message says which).
QString PatientText(PFN_BUS_SEND busSend, int message, const QString &patientId);

} // namespace PlanQueries
