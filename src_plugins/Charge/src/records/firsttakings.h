// The kept summary behind the first-visit share of 每日门店收费: what the
// range's first-visit patients paid in it. Each paid, not voided receipt is
// summed under its day, branch and two days of its patient's first visits
// (bOrigin=1): the last on or before the receipt's day and the first on or
// after it ('' when there is none). A range [B,E] holding the receipt's day
// holds one of the patient's first visits exactly when the earlier is on or
// after B or the later on or before E, so the share reads only the rows of
// its own patients along two keys, never each patient's receipts.
//
// Triggers on receipt place a receipt as it changes; triggers on patlog move
// a patient's receipts when one of his first visits comes, goes or changes
// its day or patient: the patient's receipts are taken out before the change
// and put back after it, each time as patlog then stands.
#pragma once

#include "bus.h"
#include "keptsummary.h"

#include <QDate>
#include <QString>

#include <functional>

namespace FirstTakings {

// Its table, triggers and rebuild: the upgrade step, the login's rearm, the repair.
const KeptSummary::Definition &Summary();
// The upgrade step: made and rebuilt where the visits' table stands; else only
// the table, marked, so the first login after the visits' table arms it.
std::function<bool(IDbRecordset *)> InstallStep();

// section, first: the paid takings of the range's first-visit patients in it, by branch.
QString BySection(const QDate &begin, const QDate &end);

} // namespace FirstTakings
