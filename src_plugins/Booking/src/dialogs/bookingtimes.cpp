// See bookingtimes.h.
#include "bookingtimes.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace BookingTimes {

namespace {

// The leading decimal number of a text, as the length field is read; 0 when none.
int LeadingNumber(const QString &text)
{
    int end = 0;
    const QString trimmed = text.trimmed();
    while (end < trimmed.size() && (trimmed[end].isDigit() || (end == 0 && (trimmed[0] == '-' || trimmed[0] == '+'))))
        ++end;
    return trimmed.left(end).toInt();
}

} // namespace

void OnLengthChanged(const Fields &fields)
{
    const int minutes = LeadingNumber(fields.length->text());
    if (minutes >= 0)
        fields.end->setTime(fields.start->time().addSecs(minutes * 60));
}

void OnEndChanged(const Fields &fields)
{
    const int minutes = fields.start->time().secsTo(fields.end->time()) / 60;
    if (minutes >= 0) {
        const QSignalBlocker blocker(fields.length);
        fields.length->setText(QString::number(minutes));
    }
}

void Connect(const Fields &fields)
{
    QObject::connect(fields.length, &QLineEdit::textChanged, fields.length, [fields] { OnLengthChanged(fields); });
    QObject::connect(fields.start, &QTimeEdit::timeChanged, fields.length, [fields] { OnLengthChanged(fields); });
    QObject::connect(fields.end, &QTimeEdit::timeChanged, fields.length, [fields] { OnEndChanged(fields); });
}

} // namespace BookingTimes
