// The start, end and length fields both booking dialogs share: a length
// moves the end, an end gives the length.
#pragma once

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
// Each change of the three fields runs its handler.
void Connect(const Fields &fields);

} // namespace BookingTimes
