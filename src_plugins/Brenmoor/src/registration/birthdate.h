// A patient's birth date typed as digits (YYYYMMDD) and the birth year and
// nominal age that follow from it, one reading for every window.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace BirthDate {

// Shown when a date is given but not whole or not possible.
constexpr char kIncomplete[] = "请填写完整患者的生日！";

constexpr int kNotWhole = -1;   // part of a date, or an impossible one
constexpr int kFuture = -2;     // a whole date after today

// The year of a whole, possible date not after today; 0 for an empty text;
// else kNotWhole or kFuture.
int YearOf(const QString &digits, const QDate &today);

// This year - birth year + 1; 0 when the year is unknown.
int NominalAge(int birthYear, int thisYear);

// A typed age: a whole number 0 to maxAge; "" is -1 (unknown); nothing for
// letters, signs, decimals or an age out of range.
std::optional<int> ReadAge(const QString &text, int maxAge);

} // namespace BirthDate
