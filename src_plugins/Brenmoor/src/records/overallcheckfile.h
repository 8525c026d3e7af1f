// Reading and writing a patient's record front page and oral examination
// (table overall_check, one row per patient).
#pragma once

#include <QString>

class COverallCheckRecord;

namespace OverallCheckFile {

// The patient's row into record, which is cleared first (and stays empty
// when he has none); false without a connection, record untouched then.
bool Load(const QString &patient, COverallCheckRecord &record);

// ChangedElsewhere: another workstation changed the row since it was loaded;
// PatientGone: the patient is gone or being deleted, nothing written.
enum class Saved { NoConnection, Written, ChangedElsewhere, PatientGone, Failed };
// A loaded row is updated, inserted again when it went meanwhile; a new page
// gets a new id and the patient. A page whose insert failed loses its id
// again, so the next save does not update a row that is not there.
Saved Save(const QString &patient, COverallCheckRecord &record);

} // namespace OverallCheckFile
