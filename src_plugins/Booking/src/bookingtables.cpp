// One row per table: its prototype, caption, flags, date and patient columns
// and event codes, turned into descriptors in registration order.
#include "bookingtables.h"

#include "bookingitemrecord.h"
#include "bookingrecord.h"
#include "bookingschema.h"
#include "schedulerecord.h"

namespace {

using MakeRecord = CTableRecord *(*)();

template <typename Record>
CTableRecord *Make()
{
    return new Record;
}

// Fields left out keep the descriptor's defaults.
struct DescRow {
    const char *table;
    MakeRecord record;
    const char *caption;
    int flags;
    const char *dateColumn = "";
    int dateFormat = 1; // 2: "%Y-%m-%d" texts
    const char *patient = "";
    uint16_t codes[3] = {0, 0, 0}; // add, change, delete
};

const DescRow kRows[] = {
    {"booking", &Make<CBookingRecord>, "预约记录", 1, "date", 2, "patient",
     {NET_BOOKING_ADDED, NET_BOOKING_CHANGED, NET_BOOKING_DELETED}},
    {"booking_item", &Make<CBookingItemRecord>, "预约事项设置", 18},
    {"schedule", &Make<CScheduleRecord>, "排班记录", 2},
};

TABLE_DESC *NewDesc(const DescRow &row)
{
    auto *desc = new TABLE_DESC;
    desc->record = row.record();
    desc->version = BookingSchema::RegisteredVersion(row.table);
    desc->caption = row.caption;
    desc->flags = row.flags;
    desc->dateColumn = row.dateColumn;
    desc->dateFormat = row.dateFormat;
    desc->patientColumn = row.patient;
    desc->addCode = row.codes[0];
    desc->changeCode = row.codes[1];
    desc->deleteCode = row.codes[2];
    return desc;
}

} // namespace

std::vector<TABLE_DESC *> NewBookingTableDescs()
{
    std::vector<TABLE_DESC *> descs;
    for (const DescRow &row : kRows)
        descs.push_back(NewDesc(row));
    return descs;
}
