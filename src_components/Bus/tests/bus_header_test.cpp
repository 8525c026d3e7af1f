// Checks of the bus header that separately built modules rely on: how ids
// compare, how codes pack into a 32-bit value and the record defaults.
#include "bus.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

// Records are copied and read across module boundaries as plain data.
static_assert(std::is_standard_layout_v<NAV_ITEM> && std::is_trivially_copyable_v<NAV_ITEM>);
static_assert(std::is_standard_layout_v<RIGHT_ITEM> && std::is_trivially_copyable_v<RIGHT_ITEM>);
static_assert(std::is_standard_layout_v<NET_RECORD> && std::is_trivially_copyable_v<NET_RECORD>);
static_assert(std::is_standard_layout_v<TABLE_DESC>);

// The flags of a packet are copied byte for byte into the record.
static_assert(offsetof(NET_RECORD, flags) == 0 && sizeof(NET_RECORD::flags) == 4);
static_assert(sizeof(LOG_RECORD::token) == 2 && sizeof(TABLE_DESC::addCode) == 2);

// Every flag bit lies above the event code.
static_assert(((NET_FLAG_ADDRESSED | NET_FLAG_POPUP | NET_FLAG_ALERT | NET_FLAG_REQUEST | NET_FLAG_REPLY
                | NET_FLAG_PUSH | NET_FLAG_CLEARED_ON_SEND | NET_FLAG_FROM_LAN) & NET_EVENT_MASK) == 0);

TEST(BusHeader, MessageIdsCompareInTheirLow16Bits)
{
    EXPECT_EQ(BusMessageId(65537), BusMessageId(PM_HOST_INIT));
    EXPECT_EQ(BusMessageId(PM_HOST_INIT + 0x10000 * 7), 1);
    EXPECT_EQ(BusMessageId(PM_BOOKING_ITEM_NAMES), 8433);
    EXPECT_EQ(BusMessageId(-1), 0xFFFF);
}

TEST(BusHeader, CodesPackIntoTheValuesOthersExpect)
{
    struct Case {
        uint32_t packed;
        uint32_t expected;
    };
    const Case cases[] = {
        // hot keys F1 to F4 of the patient module
        {static_cast<uint32_t>(MakeHotkeyCode(4, 0x70)), 0x40070},
        {static_cast<uint32_t>(MakeHotkeyCode(9, 0x73)), 0x90073},
        // a private doctor notice and a remote image request
        {NET_CHAT_TEXT | NET_FLAG_ADDRESSED | NET_FLAG_POPUP | NET_FLAG_ALERT, 0xD5007},
        {NET_FLAG_REQUEST | NET_IMAGE_REFRESH, 0x1050C3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.packed, c.expected);
}

TEST(BusHeader, UnpackingIgnoresTheOtherBits)
{
    EXPECT_EQ(HotkeyCommand(0x7F06FF71), 6);
    EXPECT_EQ(HotkeyKey(0x7F06FF71), 0x71);
    EXPECT_EQ(NetEventCode(NET_FLAG_FROM_LAN | NET_FLAG_ALERT | NET_CHARGE_RECEIPT_ADDED), 0x5071);
}

TEST(BusHeader, TableDescStartsAsTheRegistryExpects)
{
    const TABLE_DESC desc;
    EXPECT_EQ(desc.record, nullptr);
    EXPECT_EQ(desc.detailRecord, nullptr);
    EXPECT_EQ(desc.detailRecord2, nullptr);
    EXPECT_EQ(desc.dateFormat, 1);
    EXPECT_EQ(desc.syncMode, 1);
    EXPECT_EQ(desc.addCode | desc.changeCode | desc.deleteCode, 0);
    for (const char *text : {desc.caption, desc.dateColumn, desc.detailLink, desc.patientColumn})
        EXPECT_STREQ(text, "");
}

namespace {
int g_sentId = 0;
intptr_t g_sentA = 0;
intptr_t g_sentB = 0;
void RecordSend(int id, intptr_t a, intptr_t b)
{
    g_sentId = id;
    g_sentA = a;
    g_sentB = b;
}
} // namespace

// A handler reads each argument as its message's row says.
static_assert(std::is_same_v<decltype(BusArgA<PM_STAFF_GET_NAME>(0)), const char *>);
static_assert(std::is_same_v<decltype(BusArgB<PM_STAFF_GET_NAME>(0)), QString *>);
static_assert(std::is_same_v<decltype(BusArgA<PM_RIGHT_CHECK>(0)), intptr_t>);
static_assert(std::is_same_v<decltype(BusArgB<PM_HOST_INIT>(0)), uint8_t *>);
static_assert(std::is_same_v<decltype(BusArgA<PM_UI_ADD_HOTKEY>(0)), HOTKEY_CODE>);

// A typed send carries the same values a handler reads back with BusArgA/BusArgB.
TEST(BusHeader, TypedSendPassesArgumentsAsTheHandlerReadsThem)
{
    QString name;
    BusSend<PM_STAFF_GET_NAME>(&RecordSend, "w1", &name);
    EXPECT_EQ(g_sentId, PM_STAFF_GET_NAME);
    EXPECT_STREQ(BusArgA<PM_STAFF_GET_NAME>(g_sentA), "w1");
    EXPECT_EQ(BusArgB<PM_STAFF_GET_NAME>(g_sentB), &name);

    int32_t held = 0;
    BusSend<PM_RIGHT_CHECK>(&RecordSend, 1861, &held);
    EXPECT_EQ(BusArgA<PM_RIGHT_CHECK>(g_sentA), 1861);
    EXPECT_EQ(BusArgB<PM_RIGHT_CHECK>(g_sentB), &held);

    const HOTKEY_CODE code = MakeHotkeyCode(7, 'K');
    int owner = 0;
    BusSend<PM_UI_ADD_HOTKEY>(&RecordSend, code, &owner);
    EXPECT_EQ(BusArgA<PM_UI_ADD_HOTKEY>(g_sentA), code);
    EXPECT_EQ(BusArgB<PM_UI_ADD_HOTKEY>(g_sentB), &owner);

    BusSend<PM_HOST_EXIT>(&RecordSend, 0, 0);
    EXPECT_EQ(g_sentB, 0);
}
