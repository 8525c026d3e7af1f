// The appointment module's handlers, one named step each.
#include "bookingmodule.h"

#include "bookingschema.h"
#include "bookingtables.h"
#include "recordsetlease.h"

namespace {

constexpr int kRepairDays = 90;

} // namespace

CBookingModule::CBookingModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
{
}

void CBookingModule::OnHostInit(int32_t *)
{
    for (TABLE_DESC *desc : NewBookingTableDescs())
        m_busSend(PM_TABLE_REGISTER, reinterpret_cast<intptr_t>(desc), 0);
}

void CBookingModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !BookingSchema::IsBookingTable(table))
        return;
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    *version = BookingSchema::Upgrade(recordset.Get(), table, *version);
}

// Runs on the data manager's repair thread, on a recordset of its own.
void CBookingModule::OnTableMaintain()
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    m_busSend(PM_TABLE_PROGRESS, reinterpret_cast<intptr_t>("开始修复预约时间格式......"), 0);
    BookingSchema::ConvertTimes(recordset.Get(), QDate::currentDate().addDays(-kRepairDays), true);
}
