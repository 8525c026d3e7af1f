/*
 * Counts first visits and those where the patient asked for the doctor, then works out the rate
 * between them. One grouped statement feeds both counts through the rows object; zeros, rates and
 * the finish follow in that order once all records are in.
 */
#include "reportappointdoctor.h"

#include "bookingqueries.h"
#include "gridctrl.h"
#include "recordsetlease.h"

namespace {

enum AppointDoctorColumn { kAppointFirst = 1, kAppointAsked = 2, kAppointRate = 3 };

} // namespace

CReportAppointDoctor::CReportAppointDoctor(QWidget *parent)
    : CCountReport(parent)
{
}

void CReportAppointDoctor::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("初诊数量"), QStringLiteral("点诊数量"), QStringLiteral("点诊率")}, 90);
    Fill();
}

const QList<CBaseView::Measure> &CReportAppointDoctor::Measures() const
{
    static const QList<Measure> measures = {{QStringLiteral("初诊数"), kAppointFirst},
                                            {QStringLiteral("点诊数"), kAppointAsked}};
    // Static because a reference is returned; the rate is not offered as a measure.
    return measures;
}

void CReportAppointDoctor::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    const int kind = GetKind();
    CReportRows rows = NewRows();
    const QString dates = BuildDateCondition(QStringLiteral("start_patient"), 2);
    const QString doctors = BuildDoctorCondition(QStringLiteral("doctor"));
    const int found = rs.Query(BookingQueries::FirstVisits(kind, dates, doctors));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const int row = rows.RowOf(rs.Field("doctor"), rs.Field("start_patient"));
        // Counts are added, not set, so records that fall on the same row sum up.
        rows.AddCount(row, kAppointFirst, rs.Field("sum").toInt());
        rows.AddCount(row, kAppointAsked, rs.Field("asked").toInt());
    }
    rs = CRecordsetLease();
    // Zeros go in before the rates, so a row with no asked visit has a count to work from.
    rows.FillEmptyWithZero(kAppointFirst, kAppointAsked);
    WriteRates(kAppointAsked, -1, kAppointFirst, kAppointRate, "%.2f%%");
    FinishCounts();
}

