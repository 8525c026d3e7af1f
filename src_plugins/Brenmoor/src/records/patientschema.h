// The upgrade ladders of the patient module's six tables: each step runs only
// from its own version and raises it when its statement succeeds, so a
// failed step is retried from there at the next upgrade.
#pragma once

#include "bus.h"

namespace PatientSchema {

constexpr int kPatientVersion = 36;
constexpr int kPatlogVersion = 16;
constexpr int kFriendsVersion = 1;
constexpr int kOverallCheckVersion = 2;
constexpr int kCallinVersion = 2;
constexpr int kFirstExamVersion = 2;

// True when the table (any letter case) is one of the module's six.
bool IsOwnTable(const char *table);
// Runs the table's steps from version and returns the version reached.
// Step 19 of patient moves Config.xml options into system parameters and
// step 22 adds terms, both through busSend.
int Upgrade(const char *table, IDbRecordset *recordset, int version, PFN_BUS_SEND busSend);

} // namespace PatientSchema
