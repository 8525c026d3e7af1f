// See bookingtimes.h.
#include "bookingtimes.h"

#include "amountvalidator.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace BookingTimes {

namespace {

// Whole minutes, at most a week's.
constexpr AmountRule kMinutesRule{0, false, true, 5};

} // namespace

std::optional<int> Minutes(const QString &text)
{
    const std::optional<double> minutes = ParseAmount(text, kMinutesRule);
    // A text the rule refuses stays distinct from a typed 0, so OnLengthChanged can leave the end
    // alone while the field is empty or half typed.
    if (!minutes)
        return std::nullopt;
    return int(*minutes);
}

void AcceptMinutes(QLineEdit *edit)
{
    CAmountValidator::Attach(edit, kMinutesRule);
}

void OnLengthChanged(const Fields &fields)
{
    // QTime wraps at midnight: 23:30 plus 60 minutes gives 00:30. OnEndChanged then sees a
    // negative span and leaves the length as typed.
    if (const std::optional<int> minutes = Minutes(fields.length->text()))
        fields.end->setTime(fields.start->time().addSecs(*minutes * 60));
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
    AcceptMinutes(fields.length);
    QObject::connect(fields.length, &QLineEdit::textChanged, fields.length, [fields] { OnLengthChanged(fields); });
    // With 30 in the length, moving the start from 09:00 to 10:00 puts the end at 10:30. The end's
    // own signal then writes 30 back under the blocker, which stops the loop.
    QObject::connect(fields.start, &QTimeEdit::timeChanged, fields.length, [fields] { OnLengthChanged(fields); });
    QObject::connect(fields.end, &QTimeEdit::timeChanged, fields.length, [fields] { OnEndChanged(fields); });
}

} // namespace BookingTimes
