// What the device hand-offs need of a patient: his record number from the
// patient module, columns of his row, and his name split the way the vendor
// programs want it (surname = the first character, given name the rest).
#pragma once

#include "bus.h"

#include <QHash>
#include <QString>

namespace DevicePatient {

// PM_PATIENT_GET_NUMBER for that patient; PM_PATIENT_GET_CURRENT_NUMBER for the current one.
QString ChartNumber(PFN_BUS_SEND busSend, const QString &patientId);
QString CurrentChartNumber(PFN_BUS_SEND busSend);

// "select <columns> from patient where id=..." (columns: a constant of the
// caller). False without a connection or without the row.
bool ReadRow(PFN_BUS_SEND busSend, const QString &patientId, const char *columns, QHash<QString, QString> &row);

// The vendor programs' encoding, of their settings files too.
inline constexpr char kProfileEncoding[] = "GB18030";

// Length in GB18030 bytes, the vendor programs' measure (a Chinese character is two).
int ByteLength(const QString &text);

struct NameParts {
    QString surname;   // the first 2 bytes; the whole name when it is shorter
    QString given;     // from the third byte on; empty for a name under 2 bytes
    bool split = false;   // the name has at least 2 bytes
};
// Never cuts a character: a two-byte start that ends inside one keeps it whole.
NameParts SplitName(const QString &name);

bool IsMale(const QString &sex);

} // namespace DevicePatient
