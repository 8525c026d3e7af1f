#include "amountvalidator.h"

#include <QLineEdit>
#include <QRegularExpression>

CAmountValidator::CAmountValidator(AmountRule rule, QObject *parent)
    : QValidator(parent)
    , m_rule(rule)
{
}

// What can still become an amount ("", "-", "12.") is left for the parser
// to judge at the save; anything else is refused at the key.
QValidator::State CAmountValidator::validate(QString &input, int &pos) const
{
    (void)pos;
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(AmountPattern(m_rule)));
    if (!pattern.match(input.trimmed()).hasMatch())
        return Invalid;
    return ParseAmount(input, m_rule) && !input.trimmed().isEmpty() ? Acceptable : Intermediate;
}

void CAmountValidator::Attach(QLineEdit *edit, AmountRule rule)
{
    if (edit)
        edit->setValidator(new CAmountValidator(rule, edit));
}

AmountRule CAmountValidator::RuleOf(const QLineEdit *edit)
{
    if (const auto *validator = edit ? dynamic_cast<const CAmountValidator *>(edit->validator()) : nullptr)
        return validator->Rule();
    return AmountRule::Payment();
}
