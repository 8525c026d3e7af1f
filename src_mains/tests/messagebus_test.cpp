// Semantics of the bus walk: order, nesting, registration during a send,
// 16-bit ids and presets kept when nobody answers.
#include "hosthandlers.h"
#include "messagebus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Handlers append one letter per call here, so a single string comparison checks order and count
// together.
std::string calls;
MessageBus &bus() { return MessageBus::instance(); }

void A(intptr_t, intptr_t) { calls += 'A'; }
void B(intptr_t, intptr_t) { calls += 'B'; }
void C(intptr_t, intptr_t) { calls += 'C'; }
// The second argument carries the address of the sender's int, which must stay valid until the
// send returns.
void Answer42(intptr_t, intptr_t b) { *reinterpret_cast<int *>(b) = 42; }
void SendsInner(intptr_t, intptr_t)
{
    calls += '(';
    bus().send(20, 0, 0);
    calls += ')';
}
void RegistersC(intptr_t, intptr_t)
{
    calls += 'R';
    bus().registerHandler(10, nullptr, C);
}

class MessageBusTest : public ::testing::Test {
protected:
    // The bus is one shared instance, so entries left by an earlier test would answer this one's
    // sends.
    void SetUp() override { bus().reset(); calls.clear(); }
    void TearDown() override { bus().reset(); }
};

TEST_F(MessageBusTest, SameHandlerTwiceRunsTwiceInRegistrationOrder)
{
    bus().registerHandler(10, nullptr, A);
    bus().registerHandler(10, nullptr, B);
    bus().registerHandler(10, nullptr, A);
    bus().registerHandler(11, nullptr, C);
    bus().send(10, 0, 0);
    EXPECT_EQ(calls, "ABA");
}

TEST_F(MessageBusTest, IdsAreComparedInTheirLow16BitsOnBothSides)
{
    bus().registerHandler(1, nullptr, A);
    // 65537 is 65536 + 1, so its low 16 bits equal 1 and both entries share an id. 131073 reduces
    // to 1 as well, hence three sends each give AB.
    bus().registerHandler(65537, nullptr, B);
    bus().send(65537, 0, 0);
    bus().send(1, 0, 0);
    bus().send(2 * 65536 + 1, 0, 0);
    EXPECT_EQ(calls, "ABABAB");
}

TEST_F(MessageBusTest, NestedSendCompletesBeforeTheOuterWalkGoesOn)
{
    bus().registerHandler(10, nullptr, SendsInner);
    bus().registerHandler(20, nullptr, A);
    bus().registerHandler(10, nullptr, B);
    bus().registerHandler(20, nullptr, C);
    bus().send(10, 0, 0);
    // The inner send walks the list from its start for id 20, running A and also C, which sits
    // beyond the outer walk's position. Only then does the outer walk reach B.
    EXPECT_EQ(calls, "(AC)B");
}

TEST_F(MessageBusTest, EntryAddedDuringSendIsReachedUnlessTheRunningEntryWasLast)
{
    bus().registerHandler(10, nullptr, RegistersC);
    bus().registerHandler(11, nullptr, A);   // not last: C appended after it is reached
    bus().send(10, 0, 0);
    EXPECT_EQ(calls, "RC");

    // Without this reset the id 11 entry and the added C would still follow, and RegistersC would
    // not be last.
    bus().reset();
    calls.clear();
    bus().registerHandler(10, nullptr, RegistersC);   // last: C appended after it is not reached
    bus().send(10, 0, 0);
    EXPECT_EQ(calls, "R");
}

TEST_F(MessageBusTest, UnservedSendAndNullHandlersKeepThePreset)
{
    // A null handler is a legal entry that the walk passes over, while 99 has no entry at all;
    // both leave -7 untouched.
    bus().registerHandler(10, nullptr, nullptr);
    int out = -7;
    bus().send(10, 0, reinterpret_cast<intptr_t>(&out));
    bus().send(99, 0, reinterpret_cast<intptr_t>(&out));
    EXPECT_EQ(out, -7);
    bus().registerHandler(99, nullptr, Answer42);
    bus().send(99, 0, reinterpret_cast<intptr_t>(&out));
    EXPECT_EQ(out, 42);
}

// A window asks the host before offering a command another module carries
// out: only a real handler of that id counts, compared as the bus compares.
TEST_F(MessageBusTest, HostTellsWhetherAMessageIsServed)
{
    RegisterHostHandlers(0);
    bus().registerHandler(10, nullptr, nullptr);
    bus().registerHandler(11, nullptr, A);
    const struct {
        int id;
        int32_t served;
    } cases[] = {{10, 0}, {11, 1}, {65536 + 11, 1}, {12, 0}};
    for (const auto &c : cases) {
        int32_t served = 0;
        bus().send(PM_SERVICE_IS_SERVED, c.id, reinterpret_cast<intptr_t>(&served));
        EXPECT_EQ(served, c.served) << "message " << c.id;
    }
    // Asking must not run the handler asked about, so A leaves no letter.
    EXPECT_EQ(calls, "");
}

TEST_F(MessageBusTest, HostHandlersWithStateTakeTheirTurnAndOutliveABusEmptiedUnderThem)
{
    bus().registerHandler(10, nullptr, A);
    std::string seen;
    // The lambda holds a reference to the local string, so its entry must be gone before the test
    // returns; the reset below drops it.
    bus().registerHostHandler(10, [&seen](intptr_t a, intptr_t b) { seen += std::to_string(a + b); calls += 'H'; });
    bus().registerHandler(10, nullptr, B);
    bus().send(10, 3, 4);
    EXPECT_EQ(calls, "AHB");
    EXPECT_EQ(seen, "7");

    bus().reset();
    EXPECT_FALSE(bus().serves(10));
    const std::string tail(64, 'x');   // state of the handler itself, read after the reset
    bus().registerHostHandler(10, [tail](intptr_t, intptr_t) {
        // This removes the very entry being run. The captured copy of tail is read afterwards, so
        // the callable has to stay alive until it returns, and the walk has to end on an empty
        // list.
        bus().reset();
        calls += tail;
    });
    EXPECT_TRUE(bus().serves(10));
    calls.clear();
    bus().send(10, 0, 0);
    EXPECT_EQ(calls, tail);
    EXPECT_TRUE(bus().handlers().empty());
}

// Here the second argument addresses a one-byte flag, and zero signals refusal.
void HostRefuses(intptr_t, intptr_t b) { *reinterpret_cast<uint8_t *>(b) = 0; calls += 'H'; }

TEST_F(MessageBusTest, HostHandlerThatClearsTheInitFlagUnloadsNothing)
{
    bus().registerHandler(PM_HOST_INIT, nullptr, HostRefuses);
    bus().registerHandler(PM_HOST_INIT, nullptr, A);
    int unloads = 0;
    bus().runHostInit([&](MODULE_HANDLE) { ++unloads; });
    // A refusal does not stop the walk: A still runs, and both entries, registered with a null
    // module, remain.
    EXPECT_EQ(calls, "HA");
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(bus().handlers().size(), 2u);
}

} // namespace
