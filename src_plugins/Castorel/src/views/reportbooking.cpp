/*
 * Fills a grid with one row per doctor, day or month of appointments, giving the total, the kept,
 * the missed and the rate kept. OnInitialUpdate sets the columns before Fill writes to them. Fill
 * stops without a recordset lease; with one it runs the query, counts the records into rows, then
 * writes zeros, rates and the closing counts in that order. Measures names the three counts and
 * leaves the rate out.
 */
#include "reportbooking.h"

#include "bookingqueries.h"
#include "gridctrl.h"
#include "recordsetlease.h"

namespace {

enum BookingColumn { kBookingTotal = 1, kBookingKept = 2, kBookingMissed = 3, kBookingRate = 4 };

} // namespace

CReportBooking::CReportBooking(QWidget *parent)
    : CCountReport(parent)
{
}

void CReportBooking::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("预约总数"), QStringLiteral("预约到诊数"), QStringLiteral("预约未到数"),
                QStringLiteral("预约到诊率")},
               90);
    Fill();
}

const QList<CBaseView::Measure> &CReportBooking::Measures() const
{
    static const QList<Measure> measures = {{QStringLiteral("预约总数"), kBookingTotal},
                                            {QStringLiteral("预约到诊数"), kBookingKept},
                                            {QStringLiteral("预约未到数"), kBookingMissed}};
    return measures;
}

void CReportBooking::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    const int kind = GetKind();
    CReportRows rows = NewRows();
    const int found = rs.Query(BookingQueries::Bookings(kind, BuildDateCondition(QStringLiteral("begin"), 2),
                                                        BuildDoctorCondition(QStringLiteral("doctor"))));
    CountRecords(rs, found, rows, "begin",
                 [](CRecordsetLease &r) { return r.Field("missed").toInt() == 0 ? kBookingKept : kBookingMissed; });
    // The records are counted by now, so an empty lease replaces the one held instead of keeping
    // it until Fill ends.
    rs = CRecordsetLease();
    rows.FillEmptyWithZero(kBookingKept, kBookingMissed);
    WriteRates(kBookingKept, kBookingMissed, kBookingTotal, kBookingRate, "%.0f%%");
    FinishCounts();
}

