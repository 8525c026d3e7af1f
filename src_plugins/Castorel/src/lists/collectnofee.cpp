#include "collectnofee.h"

#include "gridctrl.h"
#include "newpatientqueries.h"
#include "recordsetlease.h"

#include <algorithm>

CCollectNoFee::CCollectNoFee(QWidget *parent)
    : CListReport(parent)
{
}

void CCollectNoFee::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetListColumns({{"初诊日期", 90}, {"患者姓名", 70}, {"病历号", 90}, {"手机号", 90}, {"就诊医生", 70}});
    Fill();
}

void CCollectNoFee::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    const int found = rs.Query(NewPatientQueries::UnpaidFirstVisits(BuildDateCondition(QStringLiteral("l.start_patient"), 2),
                                                                    BuildDoctorCondition(QStringLiteral("l.doctor")),
                                                                    BuildDoctorCondition(QStringLiteral("r.Server"))));
    QList<QStringList> rows;
    rows.reserve(std::max(found, 0));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString patient = rs.Field("patient");
        rows.append({rs.Field("start_patient").left(10), PatientName(patient), PatientNumber(patient),
                     PatientMobile(patient), WorkerName(rs.Field("doctor"))});
    }
    rs = CRecordsetLease();
    AppendRows(rows);
    Grid()->Refresh();
}
