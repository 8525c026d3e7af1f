// The kept summary of the visits (patlog): a day's visits counted per branch
// (section) x doctor x kind of visit (bOrigin, as stored) x whether the
// patient asked for that doctor (favorit), and apart from them per doctor x
// hour of arrival, for the hours' report. A year reads some ten thousand
// rows a branch instead of every visit. Triggers on patlog keep it in the
// writer's own transaction, whichever writer it is (a desk, the station's
// copy at a head office, the data manager's import, a patient's deletion).
// The patients' module owns it; the charge windows and the report centre
// read it through From().
#pragma once

#include "bus.h"
#include "keptsummary.h"

#include <QString>

namespace DayVisits {

// Its table, triggers and rebuild: the upgrade step, the login's rearm, the repair.
const KeptSummary::Definition &Summary();

enum class Grain { Days, Hours };
// The rows of a grain under the name "patlog", so conditions written for the
// visits hold as they are: start_patient is the day (LEFT(start_patient,10),
// which any range of whole days selects as the visit's time would), doctor,
// and for days section, bOrigin and asked (1 when the doctor is the one asked
// for), for hours hour (the visit's SUBSTR(start_patient,11,3)); visit_count
// the visits of each row.
QString From(Grain grain);

} // namespace DayVisits
