#include "collectnofee.h"

#include "gridctrl.h"
#include "newpatientqueries.h"
#include "recordsetlease.h"
#include "workername.h"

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
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString patient = rs.Field("patient");
        const QString day = rs.Field("start_patient").left(10);
        AppendRow({day, PatientName(patient), PatientNumber(patient), PatientMobile(patient),
                   GetWorkerName(ModuleBus(), rs.Field("doctor"))});
    }
    rs = CRecordsetLease();
    Grid()->Refresh();
}
