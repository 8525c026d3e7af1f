// "综合统计表" and "新病人统计表" over rows each test writes: counts and
// amounts side by side, voided receipts apart, the total row out of the
// chart, and the shares of new and introduced patients in the visits.
#include "reportfixture.h"
#include "reportmultiple.h"
#include "reportnewpatient.h"

#include "gridctrl.h"
#include "sqlquote.h"

#include <QHash>

// Adds the patient table and the receipt rows that the two summary reports need on top of the
// visits and bookings of the base class.
class SummaryReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // This patient table has assist_doctor, the introducer, which the one of MakePatientTable
        // lacks. Both have the same name, so a test here must not call MakePatientTable too.
        ASSERT_TRUE(db.Exec(QStringLiteral(
            "CREATE TABLE patient(id int auto_increment PRIMARY KEY, start_patient char(8) NOT NULL default '',"
            "first_doctor char(32) NOT NULL default '',assist_doctor char(32) NOT NULL default '') ENGINE=InnoDB "
            "DEFAULT CHARSET=utf8mb4")));
    }
    // day is eight digits, as start_patient holds only eight characters here, unlike the visits'
    // dates with dashes. An empty introducer means the patient came without one.
    void AddNewPatient(const QString &doctor, const QString &day, const QString &introducer = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(start_patient,first_doctor,assist_doctor) VALUES(%1,%2,%3)")
                                .arg(SqlQuote(day), SqlQuote(doctor), SqlQuote(introducer))));
    }
    // original: the voided receipt a void's counter-receipt negates.
    void AddSummaryReceipt(const QString &id, const QString &server, const QString &day, double need, double fact,
                           int cancelled = 0, const QString &original = QString())
    {
        // A void takes two of these rows, both with cancelled 1: the receipt itself with an empty
        // original, and a counter-receipt with negated amounts whose original names the first.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Server,date,fee_need,fee_fact,iscancel,original) "
                                           "VALUES(%1,%2,%3,%4,%5,%6,%7)")
                                .arg(SqlQuote(id), SqlQuote(server), SqlQuote(day))
                                .arg(need)
                                .arg(fact)
                                .arg(cancelled)
                                .arg(SqlQuote(original))));
    }

    const QDate may1{2015, 5, 1};
    const QDate may14{2015, 5, 14};
};

// Visits, bookings, patients and receipts come from different tables and must meet in one row per
// day or doctor. Because a1 has rows only on 2 May and c3 only on 3 May, both kinds give the same
// numbers under different headings.
TEST_F(SummaryReportTest, CombinedCountsAndAmountsByDayAndDoctor)
{
    for (int i = 0; i < 3; ++i)
        AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 09:0%1:00").arg(i), 0);
    // Missed bookings count among the bookings too: 3 kept and 2 missed give 5 and 2 in the row.
    for (int i = 0; i < 2; ++i)
        AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 10:0%1:00").arg(i), 1);
    AddFirstVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), QStringLiteral("a1"));
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 11:00:00"), 0);
    AddNewPatient(QStringLiteral("a1"), QStringLiteral("20150502"));
    AddSummaryReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), 100.5, 90.25);
    // The voided 40 shows in the last column only. Its counter-receipt must stay out of that
    // column, or 40 and -40 would cancel to 0.00, and neither may touch the 100.50 and 90.25 of
    // r1.
    AddSummaryReceipt(QStringLiteral("r2"), QStringLiteral("a1"), QStringLiteral("20150502"), 40, 40, 1);   // voided
    AddSummaryReceipt(QStringLiteral("r2c"), QStringLiteral("a1"), QStringLiteral("20150502"), -40, -40, 1,
                      QStringLiteral("r2"));   // its counter-receipt
    // A doctor and a day with nothing but a receipt still get a row, with zeros for the counts.
    // The total then reads 100.50 + 10.00 = 110.50 and 90.25 + 10.00 = 100.25.
    AddSummaryReceipt(QStringLiteral("r3"), QStringLiteral("c3"), QStringLiteral("20150503"), 10, 10);     // receipts only
    const struct {
        int kind;
        QList<QStringList> rows;
    } cases[] = {
        {ReportFilter::kByDay,
         {Texts({"2015-05-02", "2", "1", "1", "5", "2", "￥100.50", "￥90.25", "￥40.00"}),
          Texts({"2015-05-03", "0", "0", "0", "0", "0", "￥10.00", "￥10.00", "￥0.00"}),
          Texts({"合计", "2", "1", "1", "5", "2", "￥110.50", "￥100.25", "￥40.00"})}},
        {ReportFilter::kByDoctor,
         {Texts({"张医生", "2", "1", "1", "5", "2", "￥100.50", "￥90.25", "￥40.00"}),
          Texts({"王医生", "0", "0", "0", "0", "0", "￥10.00", "￥10.00", "￥0.00"}),
          Texts({"合计", "2", "1", "1", "5", "2", "￥110.50", "￥100.25", "￥40.00"})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto view = Open<CReportMultiple>(Filter(may1, may14, c.kind));
        EXPECT_EQ(DataRows(*view), c.rows);
        // The chart and the ticks leave the total row and the amounts out.
        EXPECT_EQ(view->GetMaxValue(), 5);
        // Five legends for the five count columns and two groups for the two rows above the total.
        EXPECT_EQ(view->Graph()->GetLegendCount(), 5);
        EXPECT_EQ(view->Graph()->GetGroupCount(), 2);
    }
}

// Without any rows the report still shows its total line, with zeros instead of blanks, while its
// own chart has no groups and a compare chart receives no legend from it.
TEST_F(SummaryReportTest, AnEmptyRangeHasATotalOfZeros)
{
    auto view = Open<CReportMultiple>(Filter(may1, may14, ReportFilter::kByDay));
    EXPECT_EQ(DataRows(*view), (QList<QStringList>{Texts({"合计", "0", "0", "0", "0", "0", "￥0.00", "￥0.00", "￥0.00"})}));
    EXPECT_EQ(view->GetMaxValue(), 0);
    EXPECT_EQ(view->Graph()->GetGroupCount(), 0);
    CGraph compare;
    view->FillChart(&compare);
    EXPECT_EQ(compare.GetLegendCount(), 0);
}

// The shares are taken of the visits: 1 new patient in 3 visits is 33.33%, and so is 1 introduced.
// Where there are no visits there is nothing to divide by, and the cells stay empty rather than
// showing 0%. This report has no total row.
TEST_F(SummaryReportTest, NewAndIntroducedPatientsAgainstTheVisits)
{
    for (int i = 0; i < 3; ++i)
        AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:0%1:00").arg(i), 0);
    AddNewPatient(QStringLiteral("a1"), QStringLiteral("20150502"), QStringLiteral("c3"));   // with an introducer
    AddNewPatient(QStringLiteral("c3"), QStringLiteral("20150504"));                        // new patients, no visits
    AddNewPatient(QStringLiteral("c3"), QStringLiteral("20150504"));
    auto byDoctor = Open<CReportNewPatient>(Filter(may1, may14, ReportFilter::kByDoctor));
    EXPECT_EQ(DataRows(*byDoctor), (QList<QStringList>{Texts({"张医生", "3", "1", "1", "33.33%", "33.33%"}),
                                                       Texts({"王医生", "0", "2", "0", "", ""})}));
    auto byDay = Open<CReportNewPatient>(Filter(may1, may14, ReportFilter::kByDay));
    EXPECT_EQ(DataRows(*byDay), (QList<QStringList>{Texts({"2015-05-02", "3", "1", "1", "33.33%", "33.33%"}),
                                                    Texts({"2015-05-04", "0", "2", "0", "", ""})}));
    // The own chart says "挂号数", the compare "挂号数量".
    EXPECT_GE(byDay->Graph()->GetLegendIndex(QStringLiteral("挂号数")), 0);
    CGraph compare;
    byDay->FillChart(&compare);
    // In the compare chart the roles are turned round: the count's name is the group and the
    // report's row, here the day, is the legend.
    EXPECT_EQ(compare.GetValue(QStringLiteral("挂号数量"), compare.GetLegendIndex(QStringLiteral("2015-05-02"))), 3);
}

// The amounts come from the charge module's summary and the voids' key: after every kind of change
// of a receipt they stay what the plainest sum over the receipts gives, a doctor's or a day's.
TEST_F(SummaryReportTest, CombinedAmountsAreThoseOfTheReceiptsAfterEveryChange)
{
    // Each row covers a case: r2 and r2c are a void and its counter-receipt, r3 is unpaid, r4
    // belongs to a doctor with a quote in the id, r7 has an iscancel the sums leave out, and r8
    // lies one day before the range. No visits or bookings are written, so the report's rows can
    // come from the receipts alone.
    ASSERT_TRUE(db.Exec("INSERT INTO receipt(id,Server,date,fee_need,fee_fact,iscancel,ispayed,section,type,original) "
                        "VALUES('r1','a1','20150502',100.5,90.25,0,1,'',0,''),('r2','a1','20150502',40,40,1,1,'',0,''),"
                        "('r2c','a1','20150502',-40,-40,1,1,'',0,'r2'),"
                        "('r3','c3','20150503',10,0,0,0,'B1',0,''),('r4','b''2','20150503',30,30,0,1,'B2',3,''),"
                        "('r5','c3','20150504',7,7,0,1,'',0,''),('r6','a1','20150505',60,60,0,1,'',0,''),"
                        "('r7','a1','20150506',5,5,2,1,'',0,''),('r8','c3','20150430',9,9,0,1,'',0,'')"));
    // The changes add up, each working on what the earlier ones left. At first a1 has 160.50 due,
    // 150.25 paid and 40.00 voided; voiding r1 turns this into 60.00, 60.00 and 140.50, as its
    // 100.5 moves to the voided column.
    const char *changes[] = {
        "",   // as written: a void with its counter-receipt, a branch's, unpaid, a refund kind
        "UPDATE receipt SET iscancel=1 WHERE id='r1'",               // voided afterwards
        "UPDATE receipt SET ispayed=1, fee_fact=10 WHERE id='r3'",   // paid later
        "UPDATE receipt SET Server='c3', date='20150507' WHERE id='r6'",
        "UPDATE receipt SET date='20150501' WHERE id='r8'",          // into the range
        "DELETE FROM receipt WHERE id='r5'",
        "UPDATE receipt SET iscancel=0 WHERE id='r2'",               // a void undone
    };
    // The query below groups and sorts by id, the report shows names; translating afterwards keeps
    // the order by id.
    const QHash<QString, QString> names = {{"a1", "张医生"}, {"b'2", "李医生"}, {"c3", "王医生"}};
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        // The first entry is empty and stands for the rows as inserted, so there is nothing to
        // run.
        if (*change) {
            ASSERT_TRUE(db.Exec(QString::fromUtf8(change)));
        }
        for (int kind : {ReportFilter::kByDoctor, ReportFilter::kByDay}) {
            const bool byDoctor = kind == ReportFilter::kByDoctor;
            QList<QStringList> expected;
            // The expected rows come straight from receipt without any summary, so an amount the
            // summary failed to follow shows as a difference. A voided receipt counts only with an
            // empty original, which keeps counter-receipts out, and the day is rewritten from
            // '20150502' to '2015-05-02' to match the report.
            for (const QStringList &row : db.Rows(
                     QStringLiteral("select %1, concat('￥',format(sum(if(iscancel=0,fee_need,0)),2)), "
                                    "concat('￥',format(sum(if(iscancel=0,fee_fact,0)),2)), "
                                    "concat('￥',format(sum(if(iscancel=1 and original='',fee_need,0)),2)) from receipt where "
                                    "iscancel in (0,1) and date>='20150501' and date<='20150514' group by 1 order by 1")
                         .arg(byDoctor ? "Server" : "concat(left(date,4),'-',mid(date,5,2),'-',right(date,2))")))
                expected << QStringList{byDoctor ? names.value(row[0]) : row[0], row[1], row[2], row[3]};
            // A new view for every step, because a view reads its rows when it is opened.
            auto view = Open<CReportMultiple>(Filter(may1, may14, kind));
            QList<QStringList> shown = DataRows(*view);
            // removeLast needs a row to remove, so an empty report must stop the test here.
            ASSERT_FALSE(shown.isEmpty());
            shown.removeLast();   // the total row
            // Keeps the heading and the three amounts; columns 1 to 5 are counts, which the query
            // does not compute.
            for (QStringList &row : shown)
                row = QStringList{row[0], row[6], row[7], row[8]};
            EXPECT_EQ(shown, expected) << kind;
        }
    }
}

// "综合统计表" by doctor, as a user sees it.
TEST_F(SummaryReportTest, Screenshot)
{
    AddVisit(QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddVisit(QStringLiteral("c3"), QStringLiteral("2015-05-02 10:00:00"), 0);
    AddBooking(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 0);
    AddBooking(QStringLiteral("p1"), QStringLiteral("c3"), QStringLiteral("2015-05-02 11:00:00"), 1);
    AddNewPatient(QStringLiteral("a1"), QStringLiteral("20150502"));
    AddSummaryReceipt(QStringLiteral("r1"), QStringLiteral("a1"), QStringLiteral("20150502"), 320, 300);
    AddSummaryReceipt(QStringLiteral("r2"), QStringLiteral("c3"), QStringLiteral("20150502"), 88.8, 88.8);
    auto view = Open<CReportMultiple>(Filter(may1, may14, ReportFilter::kByDoctor));
    view->resize(1000, 400);
    view->show();
    // grab draws the view into an image, and save returns false when the build directory cannot be
    // written, which fails the test.
    EXPECT_TRUE(view->grab().save(QStringLiteral(Q8_BUILD_DIR "/report-combined.png")));
}
