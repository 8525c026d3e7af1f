// The module's cache of automatic revisit rules (table review_config): loaded
// on first use, kept in step by the rule list and the rule editor, and loaded
// again after another desk's change of a rule.
// Automatic revisits may read it on another thread than the editor's, so it
// hands out copies taken under its lock, and takes a rule's new values only as
// a whole, after the rule's row was written.
#pragma once

#include "bus.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ReviewRules {

// One rule's column values, as the table holds them.
using Rule = QMap<QString, QString>;

// The columns of a rule, as its map's keys.
const QStringList &Columns();

// Every rule in table order; an empty list when no connection could be had
// (the next call tries again).
QList<Rule> GetRuleCache(PFN_BUS_SEND busSend);
// In cache order: only enabled rules when asked, of one kind when kind >= 0.
QList<Rule> SelectRules(PFN_BUS_SEND busSend, bool onlyEnabled, int kind);
// A rule written to the table: replaces the cached one of its id, else appended.
void Store(const Rule &rule);
void Remove(const QString &id);
// Forgets everything: the next call loads again (another desk changed a
// rule, a save found its rule changed, a test's fresh database).
void Reset();
// A workstation record of a rule added, changed or deleted.
bool IsRuleChange(const NET_RECORD &record);

} // namespace ReviewRules
