// The one expansion of a text message's fields ("<PatName>", "<Call>",
// "<Hospital>", "<Tel>", "<DateTime>", "<DoctorName>") that every module's
// messages use. The template is read once from start to end: a value is put
// in as it is, never read again for fields, so a name that holds
// "<DoctorName>" is sent as written, whichever field comes first.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace SmsFields {

inline constexpr char kPatientName[] = "<PatName>";
inline constexpr char kSalutation[] = "<Call>";
inline constexpr char kClinic[] = "<Hospital>";
inline constexpr char kClinicPhone[] = "<Tel>";
inline constexpr char kDateTime[] = "<DateTime>";
inline constexpr char kDoctor[] = "<DoctorName>";

// A field and its value, asked only when the template holds the field (at
// most once).
struct Field {
    const char *tag;
    std::function<QString()> value;
};

// The template with each listed field replaced; fields not listed stay.
QString Expand(const QString &text, const QList<Field> &fields);

} // namespace SmsFields
