/*
 * Counts appointments by outcome and shows the share kept. Records are sorted into kept, missed
 * and still ahead; the first two go straight into the rows, the last waits in a table by row
 * number. The rate is written from kept and missed before the waiting counts join the total, and
 * that order keeps future appointments out of it.
 */
#include "reportbooking.h"

#include "bookingqueries.h"
#include "gridctrl.h"
#include "recordsetlease.h"
#include "reportfilter.h"

#include <QHash>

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
    // The rate is left out of the measures, which are all counts.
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
                                                        BuildDoctorCondition(QStringLiteral("doctor")), NowText()));
    // An appointment still ahead counts in the total only; the rate is of those due.
    QHash<int, int> ahead;
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const int row = rows.RowOf(rs.Field("doctor"), rs.Field("begin"));
        const int count = rs.Field("sum").toInt();
        switch (rs.Field("missed").toInt()) {
        case BookingQueries::kKept: rows.AddCount(row, kBookingKept, count); break;
        case BookingQueries::kMissed: rows.AddCount(row, kBookingMissed, count); break;
        // A row's first use starts from 0, so several records of one row add up.
        default: ahead[row] += count; break;
        }
    }
    // Lets the recordset go once the records are read; the rest needs only the rows and ahead.
    rs = CRecordsetLease();
    rows.FillEmptyWithZero(kBookingKept, kBookingMissed);
    WriteRates(kBookingKept, kBookingMissed, kBookingTotal, kBookingRate, "%.0f%%");
    // Must stay after WriteRates: with 6 kept, 2 missed and 4 ahead the rate is 6 of 8, 75%, while
    // the total becomes 12.
    for (auto it = ahead.cbegin(); it != ahead.cend(); ++it)
        rows.AddCount(it.key(), kBookingTotal, it.value());
    FinishCounts();
}

