#include "collectbooking.h"

#include "bookingqueries.h"
#include "gridctrl.h"
#include "recordsetlease.h"

#include <algorithm>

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
    QList<QStringList> rows;
    rows.reserve(std::max(found, 0));
    QHash<QString, QString> itemNames;
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext()) {
        const QString patient = rs.Field("patient");
        QString name = rs.Field("name");
        if (name.isEmpty())
            name = PatientName(patient);
        // The stored texts as they are: "2015-05-14 09:00" and the end's "09:30".
        const QString begin = rs.Field("begin").left(16);
        const QString end = rs.Field("end").left(16).right(5);
        const QString aim = rs.Field("aim");
        auto items = itemNames.constFind(aim);
        if (items == itemNames.cend())
            items = itemNames.insert(aim, BookingItemNames(aim));
        rows.append({name, PatientNumber(patient), PatientMobile(patient), begin + QLatin1Char('-') + end, *items,
                     rs.Field("note"), WorkerName(rs.Field("doctor")), WorkerName(rs.Field("operator"))});
    }
    rs = CRecordsetLease();
    AppendRows(rows);
    Grid()->Refresh();
}
