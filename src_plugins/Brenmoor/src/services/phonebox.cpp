/*
 * Converts between the driver's raw event bytes and PHONE_EVENT, and chooses which phone box is
 * used. Both directions share the offsets in the header, so a layout change there reaches both. An
 * installed factory wins over the configured library.
 */
#include "phonebox.h"

#include "cphoneboxlibrary.h"

#include <cstring>

namespace {

PhoneBoxFactory &Factory()
{
    static PhoneBoxFactory factory;
    return factory;
}

} // namespace

PHONE_EVENT ParsePhoneEvent(const void *event)
{
    PHONE_EVENT parsed;
    if (!event)
        return parsed;
    const auto *bytes = static_cast<const unsigned char *>(event);
    int16_t channel = 0;
    int32_t type = 0;
    // memcpy reads the fields without requiring the driver's buffer to be aligned for them.
    memcpy(&channel, bytes + kPhoneEventChannelOffset, sizeof channel);
    memcpy(&type, bytes + kPhoneEventTypeOffset, sizeof type);
    parsed.channel = channel;
    parsed.type = type;
    if (type == PHONE_CALL_ID) {
        const char *number = reinterpret_cast<const char *>(bytes + kPhoneEventNumberOffset);
        // The search for the terminator stops after 64 - 20 = 44 bytes, the end of the record.
        parsed.number = QString::fromUtf8(number, int(strnlen(number, kPhoneEventSize - kPhoneEventNumberOffset)));
    }
    return parsed;
}

void MakePhoneEvent(unsigned char (&out)[kPhoneEventSize], int channel, int type, const char *number)
{
    memset(out, 0, sizeof out);
    const int16_t c = static_cast<int16_t>(channel);
    const int32_t t = type;
    memcpy(out + kPhoneEventChannelOffset, &c, sizeof c);
    memcpy(out + kPhoneEventTypeOffset, &t, sizeof t);
    // At most 43 bytes are copied, so the last zero byte from memset still ends a long number.
    if (number)
        strncpy(reinterpret_cast<char *>(out + kPhoneEventNumberOffset), number,
                kPhoneEventSize - kPhoneEventNumberOffset - 1);
}

void SetPhoneBoxFactory(PhoneBoxFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<IPhoneBox> CreatePhoneBox()
{
    if (Factory())
        return Factory()();
    return std::make_unique<CPhoneBoxLibrary>(CPhoneBoxLibrary::ConfiguredPath());
}
