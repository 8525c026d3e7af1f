// The validator of every edit that takes an amount: what the shared parser
// would refuse cannot be typed, so "50元" or "1,234" never reach a save.
//
//   CAmountValidator::Attach(m_cash, AmountRule::Payment());
#pragma once

#include "formatamount.h"

#include <QValidator>

class QLineEdit;

class CAmountValidator : public QValidator {
public:
    explicit CAmountValidator(AmountRule rule, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    AmountRule Rule() const { return m_rule; }

    // Sets a new validator of the rule on the edit, owned by it.
    static void Attach(QLineEdit *edit, AmountRule rule);
    // The rule of the edit's amount validator; Payment() when it has none.
    static AmountRule RuleOf(const QLineEdit *edit);

private:
    AmountRule m_rule;
};
