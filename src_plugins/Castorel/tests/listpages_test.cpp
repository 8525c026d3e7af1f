// The long lists of the report centre read a page at a time: every row once
// and in order, with ties on the sort column across a page's end, each with
// the patient's name, number and mobile from the patient table (asked of the
// patient module when the table lacks the patient), the same rows as the
// plainest statement gives; a list closed while its pages come.
#include "collectbooking.h"
#include "collectnofee.h"
#include "reportfixture.h"

#include "gridctrl.h"
#include "sqlquote.h"

#include <QApplication>

class ListPagesTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        MakePatientTable();
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patient(id,name,str1,mobile) VALUES"
                                           "('p1','赵一','000123','13800000001'),('p2','钱二','000124','')")));
        // The patient module answers for every patient, the table's or not.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("模块") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NUMBER>(b) = QStringLiteral("N") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NUMBER>(a));
        });
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_MOBILE>(b) = QStringLiteral("M") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_MOBILE>(a));
        });
        // Ties of three at every other time; p9 is not in the patient table.
        const QStringList patients{QStringLiteral("p1"), QStringLiteral("p9"), QStringLiteral("p2")};
        for (int i = 0; i < 11; ++i) {
            const QString begin = QStringLiteral("2015-05-%1 %2:00:00").arg(2 + i / 6, 2, 10, QLatin1Char('0')).arg(8 + (i / 3) % 2 * 2 + (i % 3 == 2), 2, 10, QLatin1Char('0'));
            AddBooking(patients[i % 3], QStringLiteral("a1"), begin, i == 4 ? 0 : 1);
            AddPatientVisit(patients[i % 3], begin, i == 7);
        }
        AddBooking(QString(), QStringLiteral("a1"), QStringLiteral("2015-05-02 08:00:00"), 1, QStringLiteral("孙三"));
        // p1's first visit of May 3rd is paid, p2's by another doctor; p2's receipt of May 2nd is void.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO receipt(id,Client,Server,date,fee_need,iscancel) VALUES"
                                           "('r1','p1','a1','20150503',10,0),('r2','p2','b2','20150503',10,0),"
                                           "('r3','p2','a1','20150502',10,1)")));
    }
    void TearDown() override
    {
        CListReport::SetPageSizes(200, 5000);
        ReportTest::TearDown();
    }
    void AddPatientVisit(const QString &patient, const QString &start, bool returnVisit)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(patient,doctor,start_patient,bOrigin) VALUES(%1,'a1',%2,%3)")
                                .arg(SqlQuote(patient), SqlQuote(start))
                                .arg(returnVisit ? 0 : 1)));
    }
    // The first columns of each data row.
    static QList<QStringList> Shown(const CBaseView &view, int columns)
    {
        QList<QStringList> rows;
        for (const QStringList &row : DataRows(view))
            rows << row.mid(0, columns);
        return rows;
    }
    // A patient's text as the list shows it: the table's, else the module's.
    static QString PatientColumn(const QString &patientColumn, const char *column, const char *asked)
    {
        return QStringLiteral("if(%1='','',coalesce((select p.%2 from patient p where p.id=%1),concat('%3',%1)))")
            .arg(patientColumn, QLatin1String(column), QString::fromUtf8(asked));
    }

    const QDate may1{2015, 5, 1};
    const QDate may14{2015, 5, 14};
};

TEST_F(ListPagesTest, EachPageSizeGivesThePlainStatementsRowsOnceInOrder)
{
    const QList<QStringList> missed = db.Rows(
        QStringLiteral("select if(b.name<>'',b.name,%1),%2,%3,concat(left(b.begin,16),'-',substr(b.end,12,5)) from booking b "
                       "where b.missed=1 order by b.begin, b.id")
            .arg(PatientColumn(QStringLiteral("b.patient"), "name", "模块"),
                 PatientColumn(QStringLiteral("b.patient"), "str1", "N"),
                 PatientColumn(QStringLiteral("b.patient"), "mobile", "M")));
    const QList<QStringList> unpaid = db.Rows(
        QStringLiteral("select left(l.start_patient,10),%1,%2,%3 from patlog l where l.bOrigin=1 and not exists (select 1 "
                       "from receipt r where r.Client=l.patient and r.date=replace(left(l.start_patient,10),'-','') and "
                       "r.iscancel=0) order by l.start_patient, l.id")
            .arg(PatientColumn(QStringLiteral("l.patient"), "name", "模块"),
                 PatientColumn(QStringLiteral("l.patient"), "str1", "N"),
                 PatientColumn(QStringLiteral("l.patient"), "mobile", "M")));
    ASSERT_EQ(missed.size(), 11);
    ASSERT_EQ(unpaid.size(), 7);
    EXPECT_EQ(missed[0], Texts({"赵一", "000123", "13800000001", "2015-05-02 08:00-08:30"}));
    EXPECT_EQ(missed[1], Texts({"模块p9", "Np9", "Mp9", "2015-05-02 08:00-08:30"}));
    EXPECT_EQ(missed[2], Texts({"孙三", "", "", "2015-05-02 08:00-08:30"}));

    struct Pages {
        int first, page;
    };
    for (const Pages pages : {Pages{1, 1}, Pages{2, 3}, Pages{3, 2}, Pages{4, 4}, Pages{200, 5000}}) {
        SCOPED_TRACE(testing::Message() << "pages " << pages.first << "/" << pages.page);
        CListReport::SetPageSizes(pages.first, pages.page);
        auto booking = Open<CCollectBooking>(Filter(may1, may14, ReportFilter::kByDay));
        EXPECT_EQ(Shown(*booking, 4), missed);
        EXPECT_EQ(booking->CountText(), QStringLiteral("11"));
        // The unpaid list's pages end on a whole time: every visit of that time is in it.
        auto noFee = Open<CCollectNoFee>(Filter(may1, may14, ReportFilter::kByDay));
        EXPECT_EQ(Shown(*noFee, 4), unpaid);
        EXPECT_EQ(noFee->CountText(), QStringLiteral("7"));
    }
}

TEST_F(ListPagesTest, AListClosedWhileItsPagesComeLeavesQuietly)
{
    CListReport::SetPageSizes(1, 1);
    auto view = std::make_unique<CCollectBooking>();
    view->SetFilter(Filter(may1, may14, ReportFilter::kByDay));
    view->InitialUpdate();
    EXPECT_EQ(view->CountText(), QStringLiteral("查询中"));
    QElapsedTimer clock;
    clock.start();
    while (view->Grid()->GetRowCount() < 2 && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(view->Filling());
    EXPECT_TRUE(view->CountText().contains(QLatin1Char('/')));
    view.reset();
    clock.restart();
    while (clock.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}
