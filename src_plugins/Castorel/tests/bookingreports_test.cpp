// The appointment and first-visit reports over rows each test writes: the
// rates of first visits seen by the doctor asked for and of appointments
// kept, every month of a range, and the list of missed appointments.
#include "bookingqueries.h"
#include "collectbooking.h"
#include "multiplequeries.h"
#include "reportconditions.h"
#include "reportappointdoctor.h"
#include "reportbooking.h"
#include "reportfixture.h"

#include "gridctrl.h"

#include <algorithm>

// Plays the patient and booking services the reports ask over the bus. In the expected rows a1 is
// 张医生 and c3 is 王医生, while x9 has no name. The number after the time in AddBooking is the missed
// flag: 0 is an appointment kept, 1 one not kept so far.
class BookingReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        MakePatientTable();
        // The patient and booking services answer for p1 and the items t1, t2.
        const auto answer = [](const char *id, QString *out, const QString &text) {
            // For another id the output is left as the caller set it, so a patient other than p1
            // stays without name, number and mobile.
            if (QByteArray(id) == "p1")
                *out = text;
        };
        // A handler gets its two arguments as integers; BusArgA and BusArgB turn them back into
        // the types of the message named, and the answer is written through the second. The lambda
        // copies answer because it runs after SetUp has returned.
        bus.AddHandler(PM_PATIENT_GET_NAME, [answer](intptr_t a, intptr_t b) {
            answer(BusArgA<PM_PATIENT_GET_NAME>(a), BusArgB<PM_PATIENT_GET_NAME>(b), QStringLiteral("赵一"));
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [answer](intptr_t a, intptr_t b) {
            answer(BusArgA<PM_PATIENT_GET_NUMBER>(a), BusArgB<PM_PATIENT_GET_NUMBER>(b), QStringLiteral("000123"));
        });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [answer](intptr_t a, intptr_t b) {
            answer(BusArgA<PM_PATIENT_GET_MOBILE>(a), BusArgB<PM_PATIENT_GET_MOBILE>(b), QStringLiteral("13800000001"));
        });
        // Matches the whole joined text "t1;t2", so the names appear only when the item ids are
        // handed over together and in this order.
        bus.AddHandler(PM_BOOKING_ITEM_NAMES, [](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_BOOKING_ITEM_NAMES>(a)) == "t1;t2")
                *BusArgB<PM_BOOKING_ITEM_NAMES>(b) = QStringLiteral("洁牙 补牙");
        });
    }

    const QDate may1{2015, 5, 1};
    const QDate may14{2015, 5, 14};
};

// Both reports read the same days but different records: the first visits feed the
// appointment-by-doctor report, the bookings the other. The first argument of AddFirstVisit
// decides the row and the third is the doctor asked for, so a visit counts as seen by the right
// one when the two agree.
TEST_F(BookingReportTest, RatesByDoctorAndDayWithTwoAndNoDecimals)
{
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), QStringLiteral("a1"));
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 10:00:00"), QStringLiteral("a1"));
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 09:00:00"), QStringLiteral("c3"));
    AddFirstVisit(QStringLiteral(""), QStringLiteral("2015-05-03 11:00:00"), QStringLiteral(""));   // nobody asked for
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-03 12:00:00"), 0);                       // a return visit
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 0);
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 10:00:00"), 0);
    AddBooking(QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("2015-05-03 10:00:00"), 1);
    AddBooking(QStringLiteral("p2"), QStringLiteral("c3"), QStringLiteral("2015-05-03 10:00:00"), 0);
    AddBooking(QStringLiteral(""), QStringLiteral("c3"), QStringLiteral("2015-05-04 10:00:00"), 1);   // no patient

    // By doctor, a1 has three first visits, two with the doctor asked for: 2 / 3 is "66.67%" in
    // one report. Its bookings, two kept of three, give the same share as "67%" in the other. The
    // return visit adds nothing, and the booking without a patient leaves 王医生 at 1 and makes no
    // row for 2015-05-04.
    const struct {
        int kind;
        QList<QStringList> appoint;
        QList<QStringList> booking;
    } cases[] = {
        {ReportFilter::kByDoctor,
         // the visit no doctor took yet has a row of its own
         {Texts({"未指定医生", "1", "0", "0.00%"}), Texts({"张医生", "3", "2", "66.67%"})},
         {Texts({"张医生", "3", "2", "1", "67%"}), Texts({"王医生", "1", "1", "0", "100%"})}},
        {ReportFilter::kByDay,
         {Texts({"2015-05-02", "2", "2", "100.00%"}), Texts({"2015-05-03", "2", "0", "0.00%"})},
         {Texts({"2015-05-02", "2", "2", "0", "100%"}), Texts({"2015-05-03", "2", "1", "1", "50%"})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DataRows(*Open<CReportAppointDoctor>(Filter(may1, may14, c.kind))), c.appoint);
        EXPECT_EQ(DataRows(*Open<CReportBooking>(Filter(may1, may14, c.kind))), c.booking);
    }
    auto booking = Open<CReportBooking>(Filter(may1, may14, ReportFilter::kByDoctor));
    // The largest count is 3; the rates 67 and 100 in the last column must not stretch the axis.
    EXPECT_EQ(booking->GetMaxValue(), 3);
    CGraph compare;
    booking->FillChart(&compare);
    // FillChart turns the table round for comparing: the rows become the legends, here two
    // doctors, and the measures become the groups. Hence the lookup below by measure first and
    // doctor second.
    EXPECT_EQ(compare.GetLegendCount(), 2);
    EXPECT_EQ(compare.GetValue(QStringLiteral("预约未到数"), compare.GetLegendIndex(QStringLiteral("张医生"))), 1);
}

// The range begins and ends inside a month, so it checks two things at once: a month takes in just
// the days within the range, and the last day counts to its end, as the booking at 23:00 on 3
// March shows.
TEST_F(BookingReportTest, ByMonthEveryMonthHasARowAndAnEmptyOneHasNoRate)
{
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-01-20 09:00:00"), QStringLiteral("a1"));
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-03-03 17:00:00"), QStringLiteral("c3"));
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-01-10 09:00:00"), 0);   // before
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-03-03 23:00:00"), 1);
    const ReportFilter filter = Filter(QDate(2015, 1, 15), QDate(2015, 3, 3), ReportFilter::kByMonth);
    EXPECT_EQ(DataRows(*Open<CReportAppointDoctor>(filter)),
              (QList<QStringList>{Texts({"2015年01月", "1", "1", "100.00%"}), Texts({"2015年02月", "0", "0", ""}),
                                  Texts({"2015年03月", "1", "0", "0.00%"})}));
    // January shows zeros although it has a booking, because the 10th lies before the range. An
    // empty rate means there was nothing to divide by; "0%" in March means one appointment, not
    // kept.
    auto booking = Open<CReportBooking>(filter);
    EXPECT_EQ(DataRows(*booking),
              (QList<QStringList>{Texts({"2015年01月", "0", "0", "0", ""}), Texts({"2015年02月", "0", "0", "0", ""}),
                                  Texts({"2015年03月", "1", "0", "1", "0%"})}));
    // The view's own chart has the measures as legends, total, kept and missed, and the months as
    // groups. Index 2 is therefore the missed count.
    EXPECT_EQ(booking->Graph()->GetLegendCount(), 3);
    EXPECT_EQ(booking->Graph()->GetValue(QStringLiteral("2015年03月"), 2), 1);
}

// The list has one row per missed appointment in order of time. A booking without a patient shows
// the name stored with it and leaves number and mobile empty. A doctor without a name leaves an
// empty cell but keeps the row, unlike in the counting reports, where such a record finds no row.
TEST_F(BookingReportTest, TheMissedListShowsTheBookedNameFirstAndTheStoredTimes)
{
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-13 15:00:00"), 1);
    AddBooking(QStringLiteral(""), QStringLiteral("a1"), QStringLiteral("2015-05-14 09:00:00"), 1, QStringLiteral("钱二"));
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-14 10:00:00"), 0);   // kept
    AddBooking(QStringLiteral("p1"), QStringLiteral("x9"), QStringLiteral("2015-05-14 11:00:00"), 1);   // doctor unnamed
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-15 09:00:00"), 1);   // after
    auto view = Open<CCollectBooking>(Filter(may1, may14, ReportFilter::kByDay));
    EXPECT_EQ(DataRows(*view),
              (QList<QStringList>{
                  Texts({"赵一", "000123", "13800000001", "2015-05-13 15:00-15:30", "洁牙 补牙", "带X光片", "张医生", "王医生"}),
                  Texts({"钱二", "", "", "2015-05-14 09:00-09:30", "洁牙 补牙", "带X光片", "张医生", "王医生"}),
                  Texts({"赵一", "000123", "13800000001", "2015-05-14 11:00-11:30", "洁牙 补牙", "带X光片", "", "王医生"})}));
    EXPECT_EQ(view->Grid()->GetItemText(0, 3), QStringLiteral("预约时间"));
    EXPECT_EQ(view->Grid()->GetColumnWidth(3), 160);

    // Only the ticked doctor.
    auto one = Open<CCollectBooking>(Filter(may1, may14, ReportFilter::kByDay, {QStringLiteral("x9")}));
    EXPECT_EQ(DataRows(*one).size(), 1);
}

// The counts come from the booking module's summary for every day but today and from today's
// appointments themselves: after every kind of change they stay what the plainest count over the
// appointments gives, per doctor or day and state, with or without a patient, today's by the time.
TEST_F(BookingReportTest, CountsAreThoseOfTheAppointmentsAfterEveryChange)
{
    // A fixed time of day splits today's appointments: the one of 07:00 is past and missed, those
    // from 09:00 on still lie ahead. It is passed to the queries as text and not taken from the
    // clock.
    const QString now = QStringLiteral("2015-05-14 08:00:00");
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-13 15:00:00"), 1);
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-13 16:00:00"), 0);
    AddBooking(QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("2015-05-14 07:00:00"), 1);   // missed today
    AddBooking(QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("2015-05-14 09:00:00"), 1);   // ahead today
    AddBooking(QStringLiteral(""), QStringLiteral("c3"), QStringLiteral("2015-05-14 09:30:00"), 1);     // no patient
    AddBooking(QStringLiteral("p3"), QStringLiteral("c3"), QStringLiteral("2015-05-14 10:00:00"), 0);
    AddBooking(QStringLiteral("p3"), QStringLiteral("c3"), QStringLiteral("2015-05-15 09:00:00"), 1);   // a day ahead
    AddBooking(QStringLiteral("p3"), QStringLiteral("a1"), QStringLiteral("2015-04-30 09:00:00"), 1);   // before the range
    // The changes pile up, since the table is not reset between them; each one starts from what
    // the earlier ones left. The empty first entry checks the rows as inserted. Moving a booking
    // across today matters because it changes the source its count comes from: the summary on one
    // side, the appointments themselves on the other.
    const char *changes[] = {
        "",
        "UPDATE booking SET missed=0 WHERE begin='2015-05-14 09:00:00'",                  // arrived early
        "UPDATE booking SET begin='2015-05-15 08:00:00' WHERE begin='2015-05-14 07:00:00'", // today to tomorrow
        "UPDATE booking SET begin='2015-05-14 11:00:00' WHERE begin='2015-05-13 15:00:00'", // yesterday to today
        "UPDATE booking SET begin='2015-05-01 09:00:00' WHERE begin='2015-04-30 09:00:00'", // into the range
        "UPDATE booking SET doctor='a1' WHERE begin='2015-05-15 09:00:00'",
        "UPDATE booking SET patient='' WHERE begin='2015-05-13 16:00:00'",
        "DELETE FROM booking WHERE begin='2015-05-14 10:00:00'",
    };
    const QString dates = ReportConditions::DateRange(QStringLiteral("begin"), may1, QDate(2015, 5, 31), 2);
    // The three states are 0 for kept, 1 for missed and 2 for still ahead. The missed flag is
    // tested first, so a patient who arrived early for 09:00 counts as kept at 08:00 already.
    const QString state = QStringLiteral("case when missed=0 then 0 when begin>'%1' then 2 else 1 end").arg(now);
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        if (*change) {
            ASSERT_TRUE(db.Exec(QString::fromUtf8(change)));
        }
        // An empty list stands for all doctors; Doctors gets that as its second argument, so the
        // condition is checked both open and narrowed to a1.
        for (const QStringList &doctors : {QStringList(), QStringList{QStringLiteral("a1")}}) {
            const QString chosen = ReportConditions::Doctors(QStringLiteral("doctor"), doctors.isEmpty(), doctors);
            for (const bool byDoctor : {true, false}) {
                const int kind = byDoctor ? ReportFilter::kByDoctor : ReportFilter::kByDay;
                const QString key = byDoctor ? QStringLiteral("doctor") : QStringLiteral("left(begin,10)");
                // The four texts fill the markers 1 to 4 in one call and leave the fifth for the
                // patient condition added at each comparison. Before any change, by doctor and
                // with a patient, a1 has one kept, two missed and one ahead; c3 has one kept and
                // one ahead.
                const QString plain = QStringLiteral("select %1, %2, count(*) from booking where %3 and %4 and %5 "
                                                     "group by 1, 2 order by 1, 2")
                                          .arg(key, state, dates, chosen);
                // The states of a doctor or day come in any order.
                const auto sorted = [this](const QString &sql) {
                    QList<QStringList> rows = db.Rows(sql);
                    std::sort(rows.begin(), rows.end());
                    return rows;
                };
                // The booking report counts appointments with a patient, the other query those
                // without one too. For c3 the state 2 is therefore 1 here and 2 in the comparison
                // below, until the changes move it.
                EXPECT_EQ(sorted(BookingQueries::Bookings(kind, dates, chosen, now)),
                          sorted(plain.arg(QStringLiteral("patient<>''"))))
                    << kind;
                EXPECT_EQ(sorted(MultipleQueries::Text(MultipleQueries::kBookings, kind, dates, chosen, now)),
                          sorted(plain.arg(QStringLiteral("1=1"))))
                    << kind;
            }
        }
    }
}

// At 08:00 an appointment of 10:00 not yet arrived is not missed: it counts
// in the total, not as 未到, and the missed list leaves it out.
TEST_F(BookingReportTest, AnAppointmentStillAheadIsNotMissed)
{
    // Sets the host's clock to 08:00 on 14 May 2015 by writing through the first argument, so the
    // split between missed and ahead does not depend on the day the test runs.
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
        *BusArgA<PM_HOST_NOW>(a) = QDateTime(QDate(2015, 5, 14), QTime(8, 0));
    });
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-14 07:00:00"), 1);   // missed
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-14 07:30:00"), 0);   // kept
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-14 10:00:00"), 1);   // ahead
    for (int kind : {ReportFilter::kByDoctor, ReportFilter::kByDay}) {
        SCOPED_TRACE(kind);
        const QString first = kind == ReportFilter::kByDoctor ? QStringLiteral("张医生") : QStringLiteral("2015-05-14");
        // Three appointments, one kept, one missed: the rate is 1 / (1 + 1) = "50%". Dividing by
        // the total would give 33% and count the one still ahead against the doctor.
        EXPECT_EQ(DataRows(*Open<CReportBooking>(Filter(may1, may14, kind))),
                  (QList<QStringList>{QStringList{first, "3", "1", "1", "50%"}}));
    }
    EXPECT_EQ(DataRows(*Open<CCollectBooking>(Filter(may1, may14, ReportFilter::kByDay))).size(), 1);
}

// "预约统计表" by day as a chart, as a user sees it.
TEST_F(BookingReportTest, Screenshot)
{
    // Day n gets n + 1 appointments five minutes apart, the first and every third after it missed.
    // Day 5 has 6, of which 2 are missed, so the bars differ from day to day. The date pattern has
    // room for one digit of the day.
    for (int day = 1; day <= 5; ++day)
        for (int i = 0; i < day + 1; ++i)
            AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-0%1 09:%2:00").arg(day).arg(i * 5, 2, 10, QLatin1Char('0')),
                       i % 3 == 0 ? 1 : 0);
    auto view = Open<CReportBooking>(Filter(may1, QDate(2015, 5, 5), ReportFilter::kByDay));
    view->resize(900, 560);
    view->ShowChart(true);
    view->show();
    // The check is that the picture can be written; what it shows is left to the eye.
    EXPECT_TRUE(view->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-booking-chart.png")));
}
