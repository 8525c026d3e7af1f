// The people and rows of the charge upkeep steps: a patient who is deleted
// again, a worker who has left and is replaced, and the rows written by
// hand for them (the plan view that would make plans does not exist yet).
#pragma once

#include "clinicdata.h"

inline constexpr ScenarioPatient kLeavingPatient = {"赵维修", "13700000009", "丰台区四合庄九号", "S0009"};
inline constexpr char kLeaver[] = "张离职";

// Rows of the deleted patient: a receipt with a line, a plan with an item,
// and his totals stored wrong.
inline constexpr char kDeletedReceipt[] = "upkeep-receipt";
inline constexpr char kDeletedLine[] = "upkeep-line";
inline constexpr char kDeletedPlan[] = "upkeep-plan";
inline constexpr char kDeletedPlanItem[] = "upkeep-plan-item";
inline constexpr char kWrongTotal[] = "upkeep-total";
// A line whose receipt does not exist.
inline constexpr char kOrphanLine[] = "upkeep-orphan-line";
// A free receipt and a plan of 欧'阳娜 signed by the worker who left.
inline constexpr char kLeaverReceipt[] = "upkeep-leaver-receipt";
inline constexpr char kLeaverPlan[] = "upkeep-leaver-plan";
