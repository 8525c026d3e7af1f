// Which senders are trusted and which adapter address is worked on.
#include "netaddress.h"

#include <gtest/gtest.h>

namespace {

// Checks address parsing, the classes of source address and the choice of the adapter address,
// with tables written as dotted text. This helper turns the text into the number the tested
// functions take, and a typing error in a table shows up as a failed expectation naming the text.
// The choice is compared as text again, together with its interface index.
uint32_t Address(const char *dotted)
{
    uint32_t address = 0;
    EXPECT_TRUE(ParseDottedAddress(QString::fromLatin1(dotted), address)) << dotted;
    return address;
}

TEST(NetAddress, AcceptsPrivateAndLoopbackSourcesOnly)
{
    const struct {
        const char *address;
        bool isPrivate;
        bool accepted;
    } cases[] = {
        {"10.0.0.1", true, true},          {"10.255.255.255", true, true},
        {"172.16.0.1", true, true},        {"172.20.1.5", true, true},
        {"172.31.255.254", true, true},    {"172.15.255.255", false, false},
        {"172.32.0.1", false, false},      {"192.168.1.1", true, true},
        {"192.169.0.1", false, false},     {"8.8.8.8", false, false},
        {"11.0.0.1", false, false},        {"127.0.0.1", false, true},
        {"127.8.9.10", false, true},       {"0.0.0.0", false, false},
        {"255.255.255.255", false, false}, {"224.0.0.1", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsPrivateAddress(Address(c.address)), c.isPrivate);
        EXPECT_EQ(IsAcceptedSource(Address(c.address)), c.accepted);
    }
}

TEST(NetAddress, ParsesOnlyDottedQuads)
{
    uint32_t address = 0;
    EXPECT_TRUE(ParseDottedAddress(QStringLiteral("225.1.2.3"), address));
    // The first part of the address is the top byte: 225 is 0xE1, so the value does not depend on
    // the machine's byte order.
    EXPECT_EQ(address, 0xE1010203u);
    EXPECT_EQ(DottedAddress(address), QStringLiteral("225.1.2.3"));
    for (const char *bad : {"", "225.1.2", "225.1.2.3.4", "host.example", "256.1.1.1", " 1.2.3.4"})
        EXPECT_FALSE(ParseDottedAddress(QString::fromLatin1(bad), address)) << bad;
}

TEST(NetAddress, ChoosesTheWantedPrivateAddressElseTheLastElseAny)
{
    const QList<AdapterAddress> adapters = {
        {Address("127.0.0.1"), 1}, {Address("192.168.5.7"), 2}, {Address("8.8.8.8"), 3},
        {Address("10.1.2.3"), 3},  {Address("100.64.0.1"), 4},
    };
    const struct {
        const char *wanted;
        const char *chosen;
        unsigned interfaceIndex;
    } cases[] = {
        {"192.168.5.7", "192.168.5.7", 2},
        {"10.1.2.3", "10.1.2.3", 3},
        {"", "10.1.2.3", 3},
        {"10.9.9.9", "10.1.2.3", 3},
        {"8.8.8.8", "10.1.2.3", 3},        // never a public address
        {"192.168.5.7 ", "10.1.2.3", 3},   // text compared exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        const AdapterAddress chosen = ChooseBindAddress(adapters, QString::fromLatin1(c.wanted));
        EXPECT_EQ(DottedAddress(chosen.address), QString::fromLatin1(c.chosen));
        EXPECT_EQ(chosen.interfaceIndex, c.interfaceIndex);
    }
    // With only loopback and public addresses there is nothing to fall back on, and the result is
    // address 0 with index 0, meaning any address.
    const AdapterAddress none = ChooseBindAddress({{Address("127.0.0.1"), 1}, {Address("8.8.4.4"), 2}}, {});
    EXPECT_EQ(DottedAddress(none.address), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(none.interfaceIndex, 0u);
}

} // namespace
