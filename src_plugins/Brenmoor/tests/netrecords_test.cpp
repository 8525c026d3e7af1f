// The registration record's length rules and how every record keeps long
// texts within NET_RECORD_MAX_LEN without splitting a character.
#include "netslots.h"
#include "registrationevent.h"

#include <gtest/gtest.h>

namespace {

// The ids are far shorter than their slots and the time is fixed, so a change in the record's size
// can come from the aim or the length rule alone.
REGISTRATION_EVENT Event(const QString &aim)
{
    REGISTRATION_EVENT event;
    event.registration = QStringLiteral("r1");
    event.doctor = QStringLiteral("d1");
    event.patient = QStringLiteral("p1");
    event.favorit = QStringLiteral("f1");
    event.time = QStringLiteral("2024-03-05 14:07:09");
    event.aim = aim;
    return event;
}

// A text cut inside a character decodes to U+FFFD, which encodes as EF BF BD, so the round trip no
// longer gives the same bytes.
bool EndsOnCharacter(const QByteArray &text)
{
    return QString::fromUtf8(text).toUtf8() == text;
}

} // namespace

TEST(NetRecords, RegistrationLengthRules)
{
    const QString aim = QStringLiteral("洗牙;补牙;");
    // Counted in UTF-8: four 3-byte characters and two semicolons make 14 bytes, so the expected
    // lengths are 156, 170 and 172.
    const int aimBytes = int(aim.toUtf8().size());
    const struct {
        RegEventLength rule;
        int length;
        QString readAim;
    } cases[] = {{RegEventLength::NoAim, 156, QString()},
                 {RegEventLength::Aim, 156 + aimBytes, aim},
                 {RegEventLength::AimAndTwo, 156 + aimBytes + 2, aim}};
    for (const auto &c : cases) {
        const QByteArray bytes = Event(aim).Bytes(c.rule);
        EXPECT_EQ(bytes.size(), c.length) << int(c.rule);
        const REGISTRATION_EVENT read = REGISTRATION_EVENT::Read(bytes.constData(), uint32_t(bytes.size()));
        EXPECT_EQ(read.registration, "r1");
        EXPECT_EQ(read.favorit, "f1");
        EXPECT_EQ(read.time, "2024-03-05 14:07:09");
        EXPECT_EQ(read.aim, c.readAim) << int(c.rule);
    }
}

TEST(NetRecords, LongTextsGrowToTheLimitAndCutOnACharacter)
{
    // 3-byte characters, so that a cut at the byte limit would split one.
    const QString longAim = QString(400, QChar(0x7259));
    for (RegEventLength rule : {RegEventLength::Aim, RegEventLength::AimAndTwo}) {
        const QByteArray bytes = Event(longAim).Bytes(rule);
        EXPECT_LE(bytes.size(), qsizetype(NET_RECORD_MAX_LEN));
        // At most 4 bytes may stay unused; a 3-byte character that does not fit leaves up to 2 by
        // itself.
        EXPECT_GT(bytes.size(), qsizetype(NET_RECORD_MAX_LEN) - 5);
        // Building from a pointer stops at the first zero byte, at the latest the terminator
        // QByteArray keeps after its data.
        const QByteArray aim = QByteArray(bytes.constData() + kRegEventAim);
        EXPECT_TRUE(EndsOnCharacter(aim));
        EXPECT_EQ(aim.size() % 3, 0);
    }
    // The leading 'a' matters: 33 text bytes would hold eleven 3-byte characters exactly, and
    // nothing would be split.
    const QByteArray record = NetSlotRecord({u'a' + QString(20, QChar(0x7259)), longAim});
    EXPECT_LE(record.size(), qsizetype(NET_RECORD_MAX_LEN));
    // 31 of the slot's 33 text bytes: the next character would not fit whole.
    EXPECT_EQ(ReadNetText(record, 0, NET_ID_FIELD_SIZE), u'a' + QString(10, QChar(0x7259)));
    EXPECT_EQ(ReadNetText(record, NET_ID_FIELD_SIZE),
              QString(qsizetype(NET_RECORD_MAX_LEN - NET_ID_FIELD_SIZE) / 3, QChar(0x7259)));
}

TEST(NetRecords, ReadingStopsAtTheLength)
{
    // The explicit 7 keeps the bytes behind the embedded zero; without it the array would end
    // after "abc".
    const QByteArray data("abc\0def", 7);
    EXPECT_EQ(ReadNetText(data, 0), "abc");
    EXPECT_EQ(ReadNetText(data, 4), "def");
    EXPECT_EQ(ReadNetText(data, 4, 2), "de");
    // Here 6 is the data's length and 4 the offset, so two bytes remain; the final 0 sets no field
    // limit.
    EXPECT_EQ(ReadNetText(data.constData(), 6, 4, 0), "de");
    EXPECT_EQ(ReadNetText(data, 7), "");
    EXPECT_EQ(ReadNetText(nullptr, 7, 0, 0), "");
}
