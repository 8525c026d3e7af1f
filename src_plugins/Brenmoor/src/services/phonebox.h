// The phone box (a telephone line interface with caller identification) as
// the work list uses it: the driver's six calls, the event record it reports,
// and where the box comes from. The vendor's driver only exists elsewhere;
// here a shared library with the same calls is loaded (CPhoneBoxLibrary), and
// tests install a fake through SetPhoneBoxFactory.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// What the driver delivers for every event: the 16-bit channel at byte 2, the
// 32-bit event type at byte 4, the calling number from byte 20 (NUL-terminated).
constexpr int kPhoneEventChannelOffset = 2;
constexpr int kPhoneEventTypeOffset = 4;
constexpr int kPhoneEventNumberOffset = 20;
constexpr int kPhoneEventSize = 64;

enum PhoneEventType : int32_t {
    PHONE_OFF_HOOK = 1,
    PHONE_ON_HOOK = 2,
    PHONE_CALL_ID = 4,
    PHONE_MISSED_CALL = 5,
};

// The three fields of an event record, read out of the driver's bytes.
struct PHONE_EVENT {
    int channel = 0;
    int type = 0;
    QString number;
};
PHONE_EVENT ParsePhoneEvent(const void *event);
// An event record in the driver's layout (fakes and tests).
void MakePhoneEvent(unsigned char (&out)[kPhoneEventSize], int channel, int type, const char *number);

// Called by the driver, on any thread, for each event of a registered channel.
using PHONE_EVENT_SINK = void (*)(void *context, const void *event);

// The driver's calls; results as the driver gives them.
class IPhoneBox {
public:
    virtual ~IPhoneBox() = default;
    // -198: not a valid driver; 0 or less: the box cannot be opened.
    virtual int Open() = 0;
    // With channel 0: above 0 when the box works; with -1: the number of channels.
    virtual int Query(int channel, int what) = 0;
    virtual void Set(int channel, int what, int value) = 0;
    virtual void RegisterSink(int channel, int what, PHONE_EVENT_SINK sink, void *context) = 0;
    // 0 or less: dialling failed.
    virtual int Dial(int channel, const QString &number) = 0;
    virtual void Close() = 0;
};

// Result of Open for a library that is not a valid driver.
constexpr int kPhoneBoxInvalid = -198;

using PhoneBoxFactory = std::function<std::unique_ptr<IPhoneBox>()>;
// Tests install a fake; an empty factory goes back to the library.
void SetPhoneBoxFactory(PhoneBoxFactory factory);
// The box of this workstation: the factory's, else the configured library.
// Never null: a missing or broken library gives a box whose Open tells so.
std::unique_ptr<IPhoneBox> CreatePhoneBox();
