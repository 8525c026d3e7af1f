/*
 * Lists missed appointments a page at a time. ReadList turns the filter into SQL text at once and
 * returns a reader that holds just this text and the bus function, so running it needs nothing
 * from the view. WriteListRow later turns each row into grid cells, asking for patient, worker and
 * item names there. The last row of a page comes back as after, and its begin time and id mark
 * where the next page starts.
 */
#include "collectbooking.h"

#include "bookingqueries.h"
#include "listpages.h"

namespace {

// Asks the bus for the names behind the tags in aim; the result stays empty without a bus or
// without tags.
QString BookingItemNames(const QString &aim)
{
    QString names;
    const QByteArray tags = aim.toUtf8();
    if (CBaseView::ModuleBus() && !tags.isEmpty())
        ::BusSend<PM_BOOKING_ITEM_NAMES>(CBaseView::ModuleBus(), tags.constData(), &names);
    return names;
}

// The columns read, in the order the row keeps them.
enum MissedColumn { kMissedId, kMissedPatient, kMissedName, kMissedBegin, kMissedEnd, kMissedAim, kMissedNote,
                    kMissedDoctor, kMissedOperator, kMissedKnown, kMissedPatientName, kMissedNumber, kMissedMobile };
// Must match MissedColumn entry for entry: rows are indexed by the enum, so a column added to one
// alone shifts the cells after it.
const QList<const char *> kMissedColumns{"id",   "patient", "name",     "begin", "end",          "aim",    "note",
                                         "doctor", "operator", "known", "patient_name", "number", "mobile"};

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
    StartList();
}

CListReport::Fill::Reader CCollectBooking::ReadList(bool countOnly, const QStringList *after, int limit) const
{
    const QString dates = BuildDateCondition(QStringLiteral("b.begin"), 2);
    const QString doctors = BuildDoctorCondition(QStringLiteral("b.doctor"));
    const PFN_BUS_SEND busSend = ModuleBus();
    if (countOnly) {
        const QString sql = BookingQueries::MissedBookingCount(dates, doctors, NowText());
        return [busSend, sql] { return ListPages::ReadCount(busSend, sql); };
    }
    // Time and id go together because several appointments may begin at the same time; both are
    // empty for the first page.
    const QString sql = BookingQueries::MissedBookings(dates, doctors, NowText(), after ? after->value(kMissedBegin) : QString(),
                                                       after ? after->value(kMissedId) : QString(), limit);
    return [busSend, sql] { return ListPages::ReadRows(busSend, sql, kMissedColumns); };
}

void CCollectBooking::WriteListRow(const QStringList &row, int gridRow)
{
    const PatientTexts patient = Patient(row[kMissedPatient], row[kMissedKnown], row[kMissedPatientName],
                                         row[kMissedNumber], row[kMissedMobile]);
    // The booked name first; the stored texts as they are: "2015-05-14 09:00" and the end's "09:30".
    const QString name = row[kMissedName].isEmpty() ? patient.name : row[kMissedName];
    const QString begin = row[kMissedBegin].left(16);
    // Cutting to 16 characters first drops any seconds, so the last five are the hour and minute.
    const QString end = row[kMissedEnd].left(16).right(5);
    const QString aim = row[kMissedAim];
    // Each different aim is asked for once and its answer kept, even an empty one, so repeated
    // items cost no further bus call.
    auto items = m_itemNames.constFind(aim);
    if (items == m_itemNames.cend())
        items = m_itemNames.insert(aim, BookingItemNames(aim));
    WritePackedRow(gridRow, {name, patient.number, patient.mobile, begin + QLatin1Char('-') + end, *items,
                             row[kMissedNote], WorkerName(row[kMissedDoctor]), WorkerName(row[kMissedOperator])});
}
