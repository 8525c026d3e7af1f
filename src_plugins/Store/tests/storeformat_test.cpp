// Quantity formats, the expiry reminder's window and the totals record.
#include "stockcompute.h"
#include "storeformat.h"
#include "storeremindtabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Calls the Store helpers directly, each test on its own and without a fixture: a text, number or
// date goes in, and the returned text, number, date or record bytes are compared. Most tests walk
// a table whose rows pair an input with its result, and print the input when a row fails.
TEST(StoreFormat, QuantityTakesOnlyAWholePrecisionUpToSix)
{
    struct Case {
        const char *precision;
        double value;
        const char *expected;
    };
    // A precision that is no whole number from 0 to 6 gives no decimals: "3" turns 1.23456 into
    // 1.235, while "7" is over the limit and turns 1.4 into 1.
    const Case cases[] = {
        {"3", 1.23456, "1.235"}, {"", 1.23456, "1"}, {"%s%n", 1.23456, "1"},
        {"0", 2.4, "2"},         {"6", 1.5, "1.500000"}, {"7", 1.4, "1"}, {"-1", 1.23, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoreFormat::FormatQuantityWith(QString::fromUtf8(c.precision), c.value), QString::fromUtf8(c.expected))
            << c.precision;
    EXPECT_EQ(StoreFormat::FormatMoney(3.456), QStringLiteral("3.46"));
    EXPECT_EQ(StoreFormat::GetPurchaseStateName(5), QStringLiteral("总部处理中"));
    EXPECT_EQ(StoreFormat::GetRequisitionStateName(4), QString());
}

// A typed price or stock quantity is a plain decimal of up to six places:
// separators, units, exponents, signs and words are refused, never read as 0.
TEST(StoreFormat, TypedNumbersAreRefusedUnlessPlainDecimals)
{
    const struct {
        const char *typed;
        double read;   // NaN: refused
    } cases[] = {{"12.5", 12.5}, {" 3 ", 3}, {"0.000001", 0.000001}, {"1,234", NAN}, {"50元", NAN}, {"abc", NAN},
                 {"1e3", NAN},   {"-3", NAN}, {"-0", NAN},             {"", NAN},        {"1.0000001", NAN}};
    for (const auto &c : cases) {
        const double read = StoreFormat::TypedNumber(QString::fromUtf8(c.typed));
        // NaN is unequal to itself, so refused rows need their own check.
        if (std::isnan(c.read))
            EXPECT_TRUE(std::isnan(read)) << c.typed;
        else
            EXPECT_DOUBLE_EQ(read, c.read) << c.typed;
    }
}

TEST(StoreRemindTabs, ExpiryWindowFallsBackToThirtyOneDays)
{
    const QDate today(2026, 3, 1);
    const struct {
        const char *storeDate;
        // From 1 March, 31 days end on 1 April and "10" ends on 11 March.
        int days;
    } cases[] = {{"", 31}, {"0", 31}, {"abc", 31}, {"10", 10}};
    for (const auto &c : cases)
        EXPECT_EQ(StoreRemindTabs::ExpiryLimit(today, QString::fromUtf8(c.storeDate)), today.addDays(c.days)) << c.storeDate;
}

TEST(StockCompute, BalanceRecordIsTheIdPaddedTo34BytesThenTwoFloats)
{
    const ITEM_BALANCE_DATA balance = StockCompute::MakeBalance(QStringLiteral("item1"), 12, 1.5);
    const auto *bytes = reinterpret_cast<const char *>(&balance);
    // 34 + 4 + 4 bytes; the reads below rely on these offsets.
    ASSERT_EQ(sizeof balance, 42u);
    EXPECT_EQ(QByteArray(bytes, 5), QByteArray("item1"));
    EXPECT_EQ(QByteArray(bytes + 5, 29), QByteArray(29, '\0'));
    float quantity, price;
    // Offset 34 is no multiple of four, so the floats are copied out instead of read through a
    // pointer.
    std::memcpy(&quantity, bytes + 34, 4);
    std::memcpy(&price, bytes + 38, 4);
    EXPECT_EQ(quantity, 12.0f);
    EXPECT_EQ(price, 1.5f);
}
