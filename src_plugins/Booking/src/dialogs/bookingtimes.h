// The start, end and length fields both booking dialogs share: a length
// moves the end, an end gives the length.
#pragma once

#include <QString>

#include <optional>

class QLineEdit;
class QTimeEdit;

namespace BookingTimes {

struct Fields {
    QTimeEdit *start;
    QTimeEdit *end;
    QLineEdit *length;
};

// Length (or start) changed: a length of 0 or more puts the end that far after the start.
void OnLengthChanged(const Fields &fields);
// End changed: a non-negative span becomes the length, without moving the end again.
void OnEndChanged(const Fields &fields);
// Each change of the three fields runs its handler; the length takes whole minutes only.
void Connect(const Fields &fields);

// A length in whole minutes as typed (the shared parser): nothing for "30分",
// "1,000", a sign or an empty field, never 0 in their place.
std::optional<int> Minutes(const QString &text);
// The edit takes only what Minutes reads.
void AcceptMinutes(QLineEdit *edit);

} // namespace BookingTimes
