#include "collectbooking.h"

#include "bookingqueries.h"
#include "gridctrl.h"
#include "recordsetlease.h"
#include "workername.h"

namespace {

QString BookingItemNames(const QString &aim)
{
    QString names;
    const QByteArray tags = aim.toUtf8();
    if (CBaseView::ModuleBus() && !tags.isEmpty())
        ::BusSend<PM_BOOKING_ITEM_NAMES>(CBaseView::ModuleBus(), tags.constData(), &names);
    return names;
}

} // namespace

CCollectBooking::CCollectBooking(QWidget *parent)
    : CListReport(parent)
{
}

void CCollectBooking::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    SetListColumns({{"患者姓名", 80},
                    {"病历号", 90},
                    {"手机号", 90},
                    {"预约时间", 160},
                    {"预约事项", 90},
                    {"预约备注", 120},
                    {"预约医生", 80},
                    {"操作人", 80}});
    Fill();
}

void CCollectBooking::Fill()
{
    CRecordsetLease rs(ModuleBus());
    if (!rs)
        return;
    Grid()->DeleteNonFixedRows();
    const int found = rs.Query(BookingQueries::MissedBookings(BuildDateCondition(QStringLiteral("begin"), 2),
                                                              BuildDoctorCondition(QStringLiteral("doctor")), NowText()));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        AddRow(rs);
    rs = CRecordsetLease();
    Grid()->Refresh();
}

void CCollectBooking::AddRow(CRecordsetLease &rs)
{
    const QString patient = rs.Field("patient");
    QString name = rs.Field("name");
    if (name.isEmpty())
        name = PatientName(patient);
    // The stored texts as they are: "2015-05-14 09:00" and the end's "09:30".
    const QString begin = rs.Field("begin").left(16);
    const QString end = rs.Field("end").left(16).right(5);
    AppendRow({name, PatientNumber(patient), PatientMobile(patient), begin + QLatin1Char('-') + end,
               BookingItemNames(rs.Field("aim")), rs.Field("note"), GetWorkerName(ModuleBus(), rs.Field("doctor")),
               GetWorkerName(ModuleBus(), rs.Field("operator"))});
}
