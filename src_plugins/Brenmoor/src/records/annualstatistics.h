// The patient module's kinds of the annual statistics window: new patients
// per month, and first visits by aim, by way of visit and by how the patient
// heard of the clinic.
#pragma once

#include "bus.h"

void RegisterStatisticKinds(MODULE_HANDLE self);
// Fills rows for one of the module's kinds 1 to 4; other kinds: nothing.
void AnswerAnnualQuery(const STAT_QUERY &query, STAT_MONTH_ROWS &rows);
