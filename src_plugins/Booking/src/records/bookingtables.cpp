// One row per table: its prototype, caption, flags, date and patient columns
// and event codes, turned into descriptors in registration order.
#include "bookingtables.h"

#include "tabledescs.h"

#include "bookingitemrecord.h"
#include "bookingrecord.h"
#include "bookingschema.h"
#include "schedulerecord.h"

namespace {

const TABLE_DESC_ROW kRows[] = {
    {"booking", &MakeRecord<CBookingRecord>, "预约记录", 1, "date", 2, nullptr, nullptr, "", "patient",
     {NET_BOOKING_ADDED, NET_BOOKING_CHANGED, NET_BOOKING_DELETED}},
    {"booking_item", &MakeRecord<CBookingItemRecord>, "预约事项设置", 18},
    {"schedule", &MakeRecord<CScheduleRecord>, "排班记录", 2},
};

} // namespace

std::vector<TABLE_DESC *> NewBookingTableDescs()
{
    return NewTableDescs(kRows, &BookingSchema::RegisteredVersion);
}
