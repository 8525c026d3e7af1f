// The module's copy of the lab catalogue (task_term without class 2), loaded
// on first use; the catalogue dialog adds and removes entries itself, so
// every window sees its edits at once, and another desk's edits are read in
// again (Reload). Records are detached and owned here.
#pragma once

#include "bus.h"

#include <QString>

#include <list>

class CTaskTermRecord;

namespace LabCatalogue {

using TermList = std::list<CTaskTermRecord *>;

void SetBus(PFN_BUS_SEND busSend);
// The cached list; with load set, loaded first when not loaded yet (retried
// on the next call when no recordset can be had).
TermList &GetTaskTermList(bool load = true);
// Frees every record without loading (module unload, tests).
void Clear();
// Reads a loaded catalogue again. An entry still stored takes its row in
// place; one gone leaves the list but is freed only by Clear, since an open
// window may still hold it.
void Reload();
void Append(CTaskTermRecord *record);   // takes it
void Remove(CTaskTermRecord *record);   // deletes it

CTaskTermRecord *FindTaskTerm(const QString &id);
CTaskTermRecord *FindParentTerm(CTaskTermRecord *record);
QString GetTaskTermName(const QString &id, int termClass);
struct ProductNames {
    QString orderType;
    QString product;
};
// Null when no product has the id.
const ProductNames *GetProductNames(const QString &productId);
double GetTaskTermFee(const QString &productId, double quantity);
// "本医院" for an empty id.
QString GetLabName(const QString &labId);
QString GetClearStateName(int state);

} // namespace LabCatalogue
