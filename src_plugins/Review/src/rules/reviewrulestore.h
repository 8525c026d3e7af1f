// Writing and deleting automatic revisit rules (table review_config). The
// cached rule takes the new values only once its row holds them; every
// change is told to the other workstations and none is logged.
#pragma once

#include "reviewrules.h"

#include "tablerecord.h"

namespace ReviewRuleStore {

// original: the rule as cached (empty id: a new rule); edited: the values to
// store, which get the new id of a new rule and their stored form. Only the
// columns that differ from original are written, on condition that the row
// still holds them. Touches neither the cache nor the other desks (it may
// run on a worker thread): Keep follows it on the interface thread.
CTableRecord::WriteResult Write(PFN_BUS_SEND busSend, const ReviewRules::Rule &original, ReviewRules::Rule &edited);
// After Write: a stored rule is cached and told to the other desks; a rule
// changed elsewhere is read again by the next editor.
void Keep(PFN_BUS_SEND busSend, const ReviewRules::Rule &original, const ReviewRules::Rule &edited,
          CTableRecord::WriteResult result);
// A row already gone counts as deleted; false when the statement failed.
// Touches neither the cache nor the other desks: Forget follows a deletion.
bool Delete(PFN_BUS_SEND busSend, const QString &id);
void Forget(PFN_BUS_SEND busSend, const QString &id);

} // namespace ReviewRuleStore
