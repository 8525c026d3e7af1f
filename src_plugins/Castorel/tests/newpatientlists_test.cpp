// The new-patient lists over rows each test writes: source groups with their
// subtotals, visits and receivable of all time at any page size, and first visits whose day
// has no valid receipt under a ticked doctor.
#include "collectnewpatient.h"
#include "collectnofee.h"
#include "reportfixture.h"

#include "gridctrl.h"
#include "sqlquote.h"

// Checks two lists of the report centre, new patients grouped by source and first visits without a
// valid receipt. A test writes its own rows through the Add helpers, opens a list over a date
// filter, and compares the grid's text with rows worked out by hand. The patient module is stood
// in for by bus handlers that build their answers from the patient's id. Page sizes are shared by
// the lists and outlive a test, so TearDown puts them back.
class NewPatientListTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        MakePatientTable();
        // Visits written without a section get the empty default, which the lists count as the
        // clinic's own; the first test needs the column to write a visit of branch s1.
        ASSERT_TRUE(db.Exec(QStringLiteral("ALTER TABLE patlog ADD IF NOT EXISTS section char(32) NOT NULL default ''")));
        // The handlers give the same name and number that AddPatient stores, so an expected row
        // reads the same whether its text came from the table or from the module. Mobile has no
        // handler here, so a patient missing from the table shows an empty one.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("名") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NUMBER>(b) = QStringLiteral("No.") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NUMBER>(a));
        });
    }
    void TearDown() override
    {
        // The sizes are set by a static call, so small pages left by one test would otherwise
        // carry over into the next.
        CListReport::SetPageSizes(200, 5000);
        ReportTest::TearDown();
    }
    // The day is written as yyyyMMdd, unlike the visit times in patlog, which have dashes and a
    // clock time. Every patient gets first doctor a1. A failed ASSERT in this helper leaves only
    // the helper, and the calling test goes on.
    void AddPatient(const QString &id, const QString &day, const QString &source, const QString &section = QString())
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,sex,start_patient,first_doctor,howKnow,section,"
                                           "str1,mobile) VALUES(%1,%2,'女',%3,'a1',%4,%5,%6,%7)")
                                .arg(SqlQuote(id), SqlQuote(QStringLiteral("名") + id), SqlQuote(day), SqlQuote(source),
                                     SqlQuote(section), SqlQuote(QStringLiteral("No.") + id),
                                     SqlQuote(QStringLiteral("139") + id))));
    }
    // A bOrigin of 1 marks a first visit and 0 a return visit; the unpaid list takes only the
    // former.
    void AddPatientVisit(const QString &patient, const QString &doctor, const QString &startPatient, int bOrigin)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(patient,doctor,start_patient,bOrigin) VALUES(%1,%2,%3,%4)")
                                .arg(SqlQuote(patient), SqlQuote(doctor), SqlQuote(startPatient))
                                .arg(bOrigin)));
    }
    void AddPatientReceipt(const QString &id, const QString &client, const QString &server, const QString &day,
                           double receivable, int cancelled = 0)
    {
        // The four texts fill %1 to %4 in one call, then each chained arg takes the lowest marker
        // left: %5 for the amount and %6 for the cancel flag. Keep that order if a column is
        // added.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Client,Server,date,fee_need,iscancel) "
                                           "VALUES(%1,%2,%3,%4,%5,%6)")
                                .arg(SqlQuote(id), SqlQuote(client), SqlQuote(server), SqlQuote(day))
                                .arg(receivable)
                                .arg(cancelled)));
    }
    // Each data row as column 0 and, for patient rows, columns 7 and 8.
    static QStringList Summary(const CBaseView &view)
    {
        QStringList lines;
        // Column 1 tells the two kinds of row apart, because it is empty on subtotal and total
        // rows. Column 0 would not do: a patient without a source, such as p2, has it empty too.
        // Patient rows also give column 2, the name.
        for (const QStringList &row : DataRows(view))
            lines << (row.value(1).isEmpty() ? row.value(0) : row.value(0) + QLatin1Char('|') + row.value(2) +
                                                                  QLatin1Char('|') + row.value(7) + QLatin1Char('|') +
                                                                  row.value(8));
        return lines;
    }

    const QDate may1{2015, 5, 1};
    const QDate may14{2015, 5, 14};
};

TEST_F(NewPatientListTest, SourcesGroupedWithSubtotalsTheEmptySourceLast)
{
    AddPatient(QStringLiteral("p1"), QStringLiteral("20150502"), QStringLiteral("朋友介绍"));
    AddPatient(QStringLiteral("p2"), QStringLiteral("20150503"), QString());
    AddPatient(QStringLiteral("p3"), QStringLiteral("20150504"), QStringLiteral("网络"));
    AddPatient(QStringLiteral("p4"), QStringLiteral("20150505"), QStringLiteral("朋友介绍"));
    AddPatient(QStringLiteral("p5"), QStringLiteral("20150430"), QStringLiteral("网络"));   // before the range
    AddPatient(QStringLiteral("p6"), QStringLiteral("20150505"), QStringLiteral("网络"), QStringLiteral("s1"));   // a branch's
    AddPatientVisit(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);
    AddPatientVisit(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2016-01-02 09:00:00"), 0);   // all time
    AddPatientVisit(QStringLiteral("p3"), QStringLiteral("a1"), QStringLiteral("2015-05-04 09:00:00"), 1);
    AddPatientReceipt(QStringLiteral("r1"), QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("20150502"), 100.5);
    AddPatientReceipt(QStringLiteral("r2"), QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("20160102"), 20);
    // Cancelled, so it must stay out of the sum: p1 has 100.50 + 20 = 120.50, not 1119.50.
    AddPatientReceipt(QStringLiteral("r3"), QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("20150502"), 999, 1);
    // p2 has a receipt but no visit, which shows that the visit count and the amount are found
    // independently: 0 visits and ￥0.25.
    AddPatientReceipt(QStringLiteral("r4"), QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("20150503"), 0.25);
    // A branch's visit and receipt of the same patient are not the clinic's history.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(patient,doctor,start_patient,bOrigin,section) "
                                       "VALUES('p3','a1','2015-06-01 09:00:00',0,'s1')")));
    // If the branch's rows were counted, p3 would show 2 visits and ￥7.00, and the total would be
    // ￥127.75 instead of ￥120.75.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Client,Server,date,fee_need,section) "
                                       "VALUES('r5','p3','a1','20150601',7,'s1')")));
    // The visits without a receipt and no visits at all: the count and ￥0.00 / "0".
    const QStringList listed{QStringLiteral("网络|名p3|1|￥0.00"),      QStringLiteral("消费小计：￥0.00"),
                             QStringLiteral("朋友介绍|名p1|2|￥120.50"), QStringLiteral("朋友介绍|名p4|0|￥0.00"),
                             QStringLiteral("消费小计：￥120.50"),        QStringLiteral("|名p2|0|￥0.25"),
                             QStringLiteral("消费小计：￥0.25"),          QStringLiteral("消费合计：￥120.75")};
    // Read a page at a time, a page ending inside a source, on its last patient or on the list's.
    struct Pages {
        int first, page;
    };
    // The patients come in the order p3, p1, p4, p2. A first page of two ends on p1, inside its
    // source; one of three ends on p4, the last of that source; one of four ends on p2, the last
    // of the list. A subtotal must neither be repeated nor lost at these breaks.
    for (const Pages pages : {Pages{1, 1}, Pages{2, 1}, Pages{3, 2}, Pages{4, 4}, Pages{200, 5000}}) {
        SCOPED_TRACE(testing::Message() << "pages " << pages.first << "/" << pages.page);
        CListReport::SetPageSizes(pages.first, pages.page);
        auto paged = Open<CCollectNewPatient>(Filter(may1, may14, ReportFilter::kByDay));
        EXPECT_EQ(Summary(*paged), listed);
        // The count takes in subtotal and total rows: 8 for four patients.
        EXPECT_EQ(paged->CountText(), QString::number(listed.size()));
    }
    auto view = Open<CCollectNewPatient>(Filter(may1, may14, ReportFilter::kByDay));
    // Row 0 is the heading and row 1 is p3, so row 2 is the first subtotal.
    EXPECT_EQ(view->Grid()->GetCellName(2, 0), QStringLiteral("sum_row"));
    EXPECT_EQ(view->Grid()->GetMergedRange(2, 3).maxCol, 8);
    // Number and mobile from the patient table.
    EXPECT_EQ(view->Grid()->GetItemText(1, 3), QStringLiteral("No.p3"));
    EXPECT_EQ(view->Grid()->GetItemText(1, 5), QStringLiteral("139p3"));
    EXPECT_EQ(view->Grid()->GetItemText(1, 6), QStringLiteral("张医生"));
}

TEST_F(NewPatientListTest, ARangeWithoutNewPatientsHasOneSubtotalAndTheTotal)
{
    AddPatient(QStringLiteral("p1"), QStringLiteral("20150502"), QStringLiteral("网络"));
    auto view = Open<CCollectNewPatient>(Filter(QDate(2015, 6, 1), QDate(2015, 6, 30), ReportFilter::kByDay));
    // p1 started in May, outside the June range, so no source is listed, yet a zero subtotal still
    // comes before the total.
    EXPECT_EQ(Summary(*view), (QStringList{QStringLiteral("消费小计：￥0.00"), QStringLiteral("消费合计：￥0.00")}));
}

TEST_F(NewPatientListTest, FirstVisitsWithoutAValidReceiptOfTheirDayUnderATickedDoctor)
{
    // No patient rows are written in this test, so names and numbers come from the bus handlers.
    AddPatientVisit(QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("2015-05-02 09:00:00"), 1);   // paid
    AddPatientVisit(QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("2015-05-02 10:00:00"), 1);   // paid next day
    AddPatientVisit(QStringLiteral("p3"), QStringLiteral("a1"), QStringLiteral("2015-05-03 09:00:00"), 1);   // under c3 only
    // The list goes by visit, not by patient, so p4's two first visits of one day give two rows.
    AddPatientVisit(QStringLiteral("p4"), QStringLiteral("a1"), QStringLiteral("2015-05-04 09:00:00"), 1);   // twice unpaid
    AddPatientVisit(QStringLiteral("p4"), QStringLiteral("a1"), QStringLiteral("2015-05-04 15:00:00"), 1);
    AddPatientVisit(QStringLiteral("p5"), QStringLiteral("a1"), QStringLiteral("2015-05-05 09:00:00"), 1);   // cancelled
    AddPatientVisit(QStringLiteral("p6"), QStringLiteral("a1"), QStringLiteral("2015-05-05 09:00:00"), 0);   // return visit
    AddPatientReceipt(QStringLiteral("r1"), QStringLiteral("p1"), QStringLiteral("a1"), QStringLiteral("20150502"), 10);
    AddPatientReceipt(QStringLiteral("r2"), QStringLiteral("p2"), QStringLiteral("a1"), QStringLiteral("20150503"), 10);
    AddPatientReceipt(QStringLiteral("r3"), QStringLiteral("p3"), QStringLiteral("c3"), QStringLiteral("20150503"), 10);
    AddPatientReceipt(QStringLiteral("r4"), QStringLiteral("p5"), QStringLiteral("a1"), QStringLiteral("20150505"), 10, 1);
    auto view = Open<CCollectNoFee>(Filter(may1, may14, ReportFilter::kByDay, {QStringLiteral("a1")}));
    QStringList lines;
    for (const QStringList &row : DataRows(*view))
        lines << row.join(QLatin1Char('|'));
    // p1 is paid and p6 is a return visit, so five rows remain, in order of visit time. The
    // doubled bar is the empty mobile.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2015-05-02|名p2|No.p2||张医生"),
                                  QStringLiteral("2015-05-03|名p3|No.p3||张医生"),
                                  QStringLiteral("2015-05-04|名p4|No.p4||张医生"),
                                  QStringLiteral("2015-05-04|名p4|No.p4||张医生"),
                                  QStringLiteral("2015-05-05|名p5|No.p5||张医生")}));
    // With every doctor, c3's receipt pays p3's day.
    auto all = Open<CCollectNoFee>(Filter(may1, may14, ReportFilter::kByDay));
    // p3 drops out and the other four rows stay: p2, p4 twice and p5.
    EXPECT_EQ(DataRows(*all).size(), 4);
}
