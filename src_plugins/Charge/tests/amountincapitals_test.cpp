// Amounts in capitals as receipts print them.
#include "amountincapitals.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountInCapitals, WritesZerosAndGroupUnitsAsCashiersDo)
{
    const struct {
        double amount;
        const char *text;
    } cases[] = {
        {0, "元整"},
        {0.05, "元零伍分"},
        {15.5, "壹拾伍元伍角"},
        {105, "壹佰零伍元整"},
        {1010.01, "壹仟零壹拾元零壹分"},
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {10001, "壹万零壹元整"},
        {100000, "壹拾万元整"},
        {1000000.05, "壹佰万元零伍分"},
        {100000001, "壹亿零壹元整"},
        {-45.6, "负肆拾伍元陆角"},
        {-0.001, "元整"},                          // rounds to nothing: no "负"
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {1000000000000, "1000000000000.00"},      // beyond the units: figures
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatAmountInCapitals(c.amount).toStdString(), c.text) << c.amount;
}

} // namespace
