// The settings files the vendor programs read ("Switch.ini", "CLINIVIEW.ini",
// "HIS-MEYER.ini"): Windows profile files in GB18030 with CR LF line ends.
// A key is updated where it stands; a new key goes to the end of its
// section, a new section to the end of the file. Each write is a write of
// the whole file, so a failure leaves the keys before it in place.
#pragma once

#include <QString>

namespace ProfileFile {

// False when the file cannot be read back or written (its folder missing).
bool WriteString(const QString &path, const QString &section, const QString &key, const QString &value);

// The value of section/key, empty when missing (tests and callers that check).
QString ReadString(const QString &path, const QString &section, const QString &key);

} // namespace ProfileFile
