// Creation and step-by-step upgrade of the treatment module's three tables
// (treatment, template, treat_term), each from the version the table
// registry stored for it.
#pragma once

#include "bus.h"

#include <QString>

namespace TreatmentSchema {

// The version each table is registered with: the step that still runs last.
int RegisteredVersion(const char *table);

// Runs the steps of that table (name in any letter case) from version on and
// returns the version reached; an unknown table keeps its version.
int Upgrade(IDbRecordset *recordset, const char *table, int version);

bool IsTreatmentTable(const char *table);

// The letter tooth codes of old ("a8" upper right 8) as FDI tokens ("*18").
QString ConvertLegacyToothCodes(QString text);

} // namespace TreatmentSchema
