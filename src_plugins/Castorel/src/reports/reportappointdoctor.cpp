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
    for (const int col : {kAppointFirst, kAppointAsked}) {
        const int found = rs.Query(BookingQueries::FirstVisits(kind, col == kAppointAsked, dates, doctors));
        CountRecords(rs, found, rows, "start_patient", [col](CRecordsetLease &) { return col; });
    }
    rs = CRecordsetLease();
    rows.FillEmptyWithZero(kAppointFirst, kAppointAsked);
    WriteRates(kAppointAsked, -1, kAppointFirst, kAppointRate, "%.2f%%");
    FinishCounts();
}

