#include "collectnofee.h"

#include "gridctrl.h"
#include "newpatientqueries.h"
#include "recordsetlease.h"
#include "workername.h"

namespace {

QString PaidDayKey(const QString &client, const QString &day)
{
    return client + QLatin1Char('/') + day;
}

} // namespace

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

QSet<QString> CCollectNoFee::PaidDays(CRecordsetLease &rs) const
{
    QSet<QString> paid;
    const int found = rs.Query(NewPatientQueries::PaidDays(BuildDateCondition(QStringLiteral("date"), 1),
                                                           BuildDoctorCondition(QStringLiteral("Server"))));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        paid.insert(PaidDayKey(rs.Field("Client"), rs.Field("date")));
    return paid;
}

void CCollectNoFee::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    // A set of paid days instead of rescanning every receipt group per visit.
    const QSet<QString> paid = PaidDays(rs);
    const int found = rs.Query(NewPatientQueries::FirstVisits(BuildDateCondition(QStringLiteral("start_patient"), 2),
                                                              BuildDoctorCondition(QStringLiteral("doctor"))));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString patient = rs.Field("patient");
        const QString day = rs.Field("start_patient").left(10);
        if (paid.contains(PaidDayKey(patient, QString(day).remove(QLatin1Char('-')))))
            continue;
        AppendRow({day, PatientName(patient), PatientNumber(patient), PatientMobile(patient),
                   GetWorkerName(ModuleBus(), rs.Field("doctor"))});
    }
    rs = CRecordsetLease();
    Grid()->Refresh();
}
