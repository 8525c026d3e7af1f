/*
 * Sorts the visits of one query into first and return visits and writes the share of first visits
 * beside them. Fill does all the counting, zeroes the blanks and then has the rates written. The
 * chart measures leave the rate out.
 */
#include "reportpatlog.h"

#include "gridctrl.h"
#include "recordsetlease.h"
#include "visitqueries.h"

namespace {

enum PatlogColumn { kPatlogVisits = 1, kPatlogFirst = 2, kPatlogReturn = 3, kPatlogRate = 4 };

// Built at the first call and kept, so the reference that Measures hands on stays valid.
const QList<CBaseView::Measure> &PatlogMeasures()
{
    static const QList<CBaseView::Measure> measures = {{QStringLiteral("挂号数量"), kPatlogVisits},
                                                       {QStringLiteral("初诊数"), kPatlogFirst},
                                                       {QStringLiteral("复诊数"), kPatlogReturn}};
    return measures;
}

} // namespace

CReportPatlog::CReportPatlog(QWidget *parent)
    : CCountReport(parent)
{
}

void CReportPatlog::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetColumns({QStringLiteral("挂号数量"), QStringLiteral("初诊数量"), QStringLiteral("复诊数"), QStringLiteral("初诊率")},
               90);
    Fill();
}

void CReportPatlog::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    const int kind = GetKind();
    CReportRows rows = NewRows();
    // A record whose bOrigin is 0 or empty counts as a return visit, any other number as a first
    // one.
    const int found = rs.Query(VisitQueries::FirstAndReturnVisits(kind, BuildDateCondition(QStringLiteral("start_patient"), 2),
                                                                  BuildDoctorCondition(QStringLiteral("doctor"))));
    // By doctor a record is a sum per kind of visit; kinds other than 0 and 1 add up.
    CountRecords(rs, found, rows, "start_patient",
                 [](CRecordsetLease &r) { return r.Field("bOrigin").toInt() != 0 ? kPatlogFirst : kPatlogReturn; });
    rows.FillEmptyWithZero(kPatlogFirst, kPatlogReturn);
    // 3 first and 1 return visit give 75%, shown without decimals.
    WriteRates(kPatlogFirst, kPatlogReturn, kPatlogVisits, kPatlogRate, "%.0f%%");
    FinishCounts();
}


int CReportPatlog::GetMaxValue() const
{
    return MaxCellValue({kPatlogVisits, kPatlogFirst, kPatlogReturn, kPatlogRate}, Grid()->GetRowCount());
}

const QList<CBaseView::Measure> &CReportPatlog::Measures() const
{
    return PatlogMeasures();
}
