// Item type rows in and out; see bookingitemtypes.h.
#include "bookingitemtypes.h"

#include "bookingitemrecord.h"
#include "namedlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QColor>
#include <QStringEncoder>

namespace BookingItemTypes {

// Encodes the tag in GB18030 and counts the bytes: ASCII takes one each, so "A1" gives 2, while
// common Chinese characters take two and some rarer ones four.
int TagBytes(const QString &tag)
{
    QStringEncoder encoder("GB18030");
    return int(QByteArray(encoder.encode(tag)).size());
}

QColor ToColour(int colorref)
{
    // Red sits in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF. Bits above
    // the lower 24 are ignored.
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

int ToColorref(const QColor &colour)
{
    // Alpha is dropped, so only opaque colours survive the round trip through ToColour.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

namespace {

// Save calls this for both the loaded and the new values, so a field added here takes part in the
// comparison and in the write. The id is set separately.
void SetFields(CBookingItemRecord &record, const BookingItemType &type)
{
    record.SetName(type.name);
    record.SetTag(type.tag);
    record.SetDefLong(type.defLong);
    record.SetColor(type.color);
    record.SetType(type.type);
}

} // namespace

Result Save(PFN_BUS_SEND busSend, BookingItemType &type, const BookingItemType *loaded)
{
    // Declared before the lock, so the lock is destroyed first, while its connection is still
    // leased.
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // One type is stored at a time over all desks, so two desks never give
    // one tag twice between the check and the write.
    CNamedLock lock(rs.Get(), QStringLiteral("CONCAT('q8_booking_tag_', DATABASE())"));
    if (!lock.Acquire(10))
        return Result::Failed;
    const bool isNew = type.id.isEmpty();
    QString sql = QStringLiteral("select id from booking_item where tag=%1").arg(SqlQuote(type.tag));
    // An existing type must not find its own row, or saving it with an unchanged tag would be
    // refused.
    if (!isNew)
        sql += QStringLiteral(" and id !=%1").arg(SqlQuote(type.id));
    if (rs.Query(sql + QStringLiteral(" limit 1")) > 0)
        return Result::TagTaken;
    QString id = type.id;
    if (isNew)
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CBookingItemRecord record(rs.Get());
    record.SetId(id);
    if (!isNew && loaded) {
        // The order matters: the loaded values go in and are marked as the starting point, then
        // the new values are laid over them.
        SetFields(record, *loaded);
        record.MarkLoaded();
    }
    SetFields(record, type);
    switch (record.Write(isNew)) {
    case CTableRecord::WriteResult::Done:
        break;
    case CTableRecord::WriteResult::ChangedElsewhere:
        return Result::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed:
        return Result::Failed;
    }
    // Assigned only after a successful write, so a failed insert leaves the caller's id empty and
    // the next try is an insert again.
    type.id = id;
    return Result::Done;
}

Result Remove(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    // Runs without the tag lock, as removing a row cannot make a tag appear twice.
    return rs.Execute(QStringLiteral("delete from booking_item where id=%1").arg(SqlQuote(id))) ? Result::Done
                                                                                                 : Result::Failed;
}

} // namespace BookingItemTypes
