// Typed amounts per kind of field: the value the parser reads, or its
// refusal, and the same judgement at the edit while typing.
#include "amountvalidator.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

struct AmountCase {
    const char *typed;
    std::optional<double> payment;    // AmountRule::Payment()
    std::optional<double> adjusting;  // AmountRule::Signed()
    std::optional<double> count;      // AmountRule::Quantity()
};

const AmountCase kAmountCases[] = {
    {"12.5", 12.5, 12.5, std::nullopt},
    {" 12.50 ", 12.5, 12.5, std::nullopt},
    {"-3", std::nullopt, -3, std::nullopt},
    {"-0", std::nullopt, 0, std::nullopt},
    {"1,234", std::nullopt, std::nullopt, std::nullopt},
    {"50元", std::nullopt, std::nullopt, std::nullopt},
    {"3千", std::nullopt, std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt, std::nullopt},
    {"inf", std::nullopt, std::nullopt, std::nullopt},
    {"1e3", std::nullopt, std::nullopt, std::nullopt},
    {"+5", std::nullopt, std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt, std::nullopt},
    {"", 0, 0, 0},
    {"0.001", std::nullopt, std::nullopt, std::nullopt},
    {"0.01", 0.01, 0.01, std::nullopt},
    {"7", 7, 7, 7},
    {"007", 7, 7, 7},
    {".5", 0.5, 0.5, std::nullopt},
    {"5.", 5, 5, std::nullopt},
    {".", std::nullopt, std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt, std::nullopt},
    {"1 000", std::nullopt, std::nullopt, std::nullopt},
    {"１２", std::nullopt, std::nullopt, std::nullopt},
    {"123456789012.99", 123456789012.99, 123456789012.99, std::nullopt},
    {"1234567890123", std::nullopt, std::nullopt, std::nullopt},
};

} // namespace

TEST(Amount, ParseReadsTheRulesAmountOrRefuses)
{
    for (const AmountCase &c : kAmountCases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(ParseAmount(typed, AmountRule::Payment()), c.payment) << c.typed;
        EXPECT_EQ(ParseAmount(typed, AmountRule::Signed()), c.adjusting) << c.typed;
        EXPECT_EQ(ParseAmount(typed, AmountRule::Quantity()), c.count) << c.typed;
    }
    AmountRule required = AmountRule::Payment();
    required.required = true;
    EXPECT_EQ(ParseAmount(QString(), required), std::nullopt);
    EXPECT_EQ(ParseAmount(QStringLiteral("2.5"), AmountRule::Quantity(1)), 2.5);
}

// The edit keeps what the parser refuses from being typed: each key of
// "50元" or "-50" on a payment stops where the text would stop being an amount.
TEST(Amount, EditRefusesAtTheKeyWhatTheParserRefuses)
{
    struct Typing {
        AmountRule rule;
        const char *keys;
        const char *shown;
    };
    const Typing typings[] = {
        {AmountRule::Payment(), "50元", "50"},
        {AmountRule::Payment(), "-50", "50"},
        {AmountRule::Payment(), "1,234.567", "1234.56"},
        {AmountRule::Payment(), "nan", ""},
        {AmountRule::Signed(), "-50", "-50"},
        {AmountRule::Quantity(), "2.5", "25"},
    };
    for (const Typing &t : typings) {
        QLineEdit edit;
        CAmountValidator::Attach(&edit, t.rule);
        for (const QChar key : QString::fromUtf8(t.keys))
            edit.insert(QString(key));   // one key at a time, as typed
        EXPECT_EQ(edit.text(), QString::fromUtf8(t.shown)) << t.keys;
        EXPECT_TRUE(ParseAmount(edit.text(), CAmountValidator::RuleOf(&edit)).has_value()) << t.keys;
    }
}
