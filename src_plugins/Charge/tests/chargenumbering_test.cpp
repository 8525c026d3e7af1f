// Receipt numbers counted from the operation log: per day, per month and as
// a serial of a configured width, with the branch prefix of one customer.
#include "chargefixture.h"

#include "receiptnumbering.h"

namespace {

struct NumberCase {
    const char *name;
    int mode;
    QDateTime now;
    QMap<QString, QString> params;
    const char *expected;
};

const QDateTime kOct15(QDate(2013, 10, 15), QTime(10, 30));

} // namespace

// 41 receipts ever: 27 in September, 10 on 14 October, 4 on 15 October
// (from midnight to the last second), beside entries of other kinds.
TEST_F(ChargeDatabaseTest, NumbersFollowTheModeTheDateAndTheCount)
{
    CreateOperlog();
    for (int i = 0; i < 27; ++i)
        LogReceipt("2013-09-30 12:00:00");
    for (int i = 0; i < 10; ++i)
        LogReceipt("2013-10-14 23:59:59");
    for (const char *time : {"2013-10-15 00:00:00", "2013-10-15 08:00:00", "2013-10-15 17:00:00", "2013-10-15 23:59:59"})
        LogReceipt(time);
    LogReceipt("2013-10-15 09:00:00", 20594);   // a change, not a new receipt
    LogReceipt("2013-10-15 09:00:00", 20496);

    const NumberCase cases[] = {
        {"day", 2, kOct15, {}, "20131015005"},
        {"next day", 2, QDateTime(QDate(2013, 10, 16), QTime(0, 0, 1)), {}, "20131016001"},
        {"month", 4, QDateTime(QDate(2013, 10, 31), QTime(23, 0)), {}, "2013100015"},
        {"next month", 4, QDateTime(QDate(2013, 11, 1), QTime(8, 0)), {}, "2013110001"},
        {"serial, 6 digits", 1, kOct15, {{"BasicCode", "100"}, {"ChargeCodeBit", "6"}}, "000142"},
        {"serial, default width", 1, kOct15, {}, "000042"},
        {"serial, 8 digits", 1, kOct15, {{"ChargeCodeBit", "8"}}, "00000042"},
        {"serial, never cut", 1, kOct15, {{"ChargeCodeBit", "3"}, {"BasicCode", "4526"}}, "4568"},
        {"width that is not a number", 1, kOct15, {{"ChargeCodeBit", "%s%n"}}, "000042"},
        {"manual mode counts as serial", 8, kOct15, {}, "000042"},
        {"branch prefix", 1, kOct15, {{"BasicCode", "100"}, {"SPECIAL_USER", "Brisko"}, {"LocalDomainID", "d2"}},
         "BJ-000142"},
        {"prefix only for that exact customer", 1, kOct15,
         {{"BasicCode", "100"}, {"SPECIAL_USER", "brisko"}, {"LocalDomainID", "d2"}}, "000142"},
        {"own branch not in the directory", 1, kOct15, {{"SPECIAL_USER", "Brisko"}, {"LocalDomainID", "d9"}},
         "000042"},
    };
    hasDirectory = true;
    domains = {new DOMAIN_ITEM{"d1", "", "上海", 4 << 16, 0, "SH"}, new DOMAIN_ITEM{"d2", "", "北京", 4 << 16, 0, "BJ"}};
    CReceiptNumbering numbering(&CTestBus::BusSend);
    for (const NumberCase &c : cases) {
        now = c.now;
        params = c.params;
        EXPECT_EQ(numbering.MakeReceiptNo(c.mode).value_or("(none)"), QString::fromUtf8(c.expected)) << c.name;
    }
}

// Another workstation's receipt is counted by the next number made here.
TEST_F(ChargeDatabaseTest, NumbersCountReceiptsOfOtherWorkstations)
{
    CReceiptNumbering numbering(&CTestBus::BusSend);
    EXPECT_FALSE(numbering.MakeReceiptNo(1).has_value());   // no log table: no number
    CreateOperlog();
    now = kOct15;
    EXPECT_EQ(numbering.MakeReceiptNo(2).value_or(""), QStringLiteral("20131015001"));
    LogReceipt("2013-10-15 10:29:00");
    NET_RECORD notice{NET_CHARGE_RECEIPT_ADDED | NET_FLAG_FROM_LAN, nullptr, 0};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&notice), 0);
    EXPECT_EQ(numbering.MakeReceiptNo(2).value_or(""), QStringLiteral("20131015002"));
    EXPECT_EQ(numbering.MakeReceiptNo(1).value_or(""), QStringLiteral("000002"));
}
