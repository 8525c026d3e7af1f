// What the record page view reads and deletes: one page row per visit record
// of a patient, and the owner and date of a record before it is changed.
#pragma once

#include <QString>

class CRecord;

namespace RecordPageData {

// "20240105" -> "2024-01-05", "202401" -> "2024-01"; shorter texts unchanged.
QString FormatVisitDate(const QString &date);
// A value as a page row can hold it: "#" ends an entry, so it shows as "＃".
QString PageValue(const QString &value);

// Clears rows and fills one row per record of the patient (newest first when
// newestFirst); false, rows left cleared, without a recordset.
bool LoadRows(CRecord &rows, const QString &patientId, bool newestFirst);

// The doctor and date of record id; false when there is no such row.
bool ReadOwner(const QString &id, QString *doctor, QString *date);

} // namespace RecordPageData
