// Tables task, task_work and task_term: their upgrade steps and their
// descriptors for the table registry.
#pragma once

#include "bus.h"

#include <QString>

#include <vector>

namespace LabSchema {

bool IsLabTable(const char *table);
// The version reached from version on; unknown tables keep theirs.
int Upgrade(IDbRecordset *recordset, const char *table, int version);
int RegisteredVersion(const char *table);
// task, task_work, task_term; the registry owns them once registered.
std::vector<TABLE_DESC *> NewTableDescs();
// The tooth tokens of the four quadrant texts of the first layouts: each
// digit 1-8 of a text gives "*QD"; a text with anything else gives nothing.
QString QuadrantTokens(const QString &pos1, const QString &pos2, const QString &pos3, const QString &pos4);

} // namespace LabSchema
