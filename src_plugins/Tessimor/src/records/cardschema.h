// Creation and upgrade of the five member-card tables, their descriptors for
// the table registry and the repair of the card balances from the operations.
#pragma once

#include "bus.h"

#include <QString>

#include <vector>

namespace CardSchema {

bool IsCardTable(const char *table);
// Runs the table's steps from version on; returns the version reached.
int Upgrade(IDbRecordset *recordset, const char *table, int version);
std::vector<TABLE_DESC *> NewTableDescs();

// Every card's money, bonus money, consumption and points recomputed from its
// operations, each card under its row's lock; a card that differs is
// rewritten. Cards changed.
int RepairBalances(IDbRecordset *rs);
// One card's figures as the sum of its operations, inside the caller's open
// transaction: the card row locked first. False without the card or when a
// statement fails; *changed when they differed.
bool SumFigures(IDbRecordset *rs, const QString &id, bool *changed = nullptr);

} // namespace CardSchema
