// The check every mobile number passes before a message names it.
#pragma once

#include <QString>

namespace MobileNumber {

// Drops leading blanks and a country prefix written with '+', '8' and '6',
// then wants '1' and ten more digits; keeps only those eleven. prompt: a
// refusal is told in a message box.
bool Check(QString &mobile, bool prompt);

} // namespace MobileNumber
