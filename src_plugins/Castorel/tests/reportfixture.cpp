/*
 * Gives each test a database with the tables the reports read, starts the module bus on it and
 * takes both out of use afterwards. SetUp creates patlog, lets MakeChargeTables run the bus once
 * just to make the other tables and the visits' summary, then starts the bus again with the fakes
 * for the test itself. The Add helpers insert rows directly, so they must run before a view is
 * opened and filled. WaitFilled and DataRows then bring the view to where its cells can be
 * compared.
 */
#include "reportfixture.h"

#include "dayvisits.h"
#include "gridctrl.h"
#include "keptrows.h"
#include "listreport.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTime>

#include <unistd.h>

// The name joins the test's name and the process id, so parallel runs do not meet in one database.
// The cut to 40 characters keeps it within MySQL's limit of 64 for a database name.
ReportTest::ReportTest()
    : db(QStringLiteral("q8_rep_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

// The order matters: patlog must exist before MakeChargeTables installs the visits' summary on it,
// and the bus that makes the tables must have exited before the one for the test is loaded. A
// failed ASSERT leaves SetUp early, but TearDown still runs.
void ReportTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "CREATE TABLE patlog(id int auto_increment PRIMARY KEY, patient char(32) NOT NULL default '',"
        "doctor char(32) NOT NULL default '',favorit char(32) NOT NULL default '',bOrigin bool NOT NULL default '0',"
        "start_patient char(19) NOT NULL default '',section char(32) NOT NULL default '') ENGINE=InnoDB DEFAULT "
        "CHARSET=utf8mb4")));
    // The answerer holds this fixture's pointer, so TearDown has to remove it before the fixture
    // is gone. Every box is answered with Ok and its text kept in boxes.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Ok;
    });
    // An ASSERT inside the helper only leaves the helper; this wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(MakeChargeTables());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    fakes.staffNames[QStringLiteral("a1")] = QStringLiteral("张医生");
    // An id with a quote in it, so a statement that puts ids in unescaped breaks in the tests that
    // use it.
    fakes.staffNames[QStringLiteral("b'2")] = QStringLiteral("李医生");
    fakes.staffNames[QStringLiteral("c3")] = QStringLiteral("王医生");
    fakes.Install(bus);
    bus.RunHostInit();
    // Tells TearDown that this second start succeeded and that there is a bus to exit.
    started = true;
    CBaseView::SetModuleBus(&CTestBus::BusSend);
}

void ReportTest::MakeChargeTables()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    bus.RunHostInit();
    // Loaded after the start, the charge module only answers the upgrades, and leaves with them: the
    // tests answer its categories and payment methods themselves.
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Charge"))) << bus.LastError().toStdString();
    // The appointments with the summary their module keeps.
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Booking"))) << bus.LastError().toStdString();
    for (const char *table : {"receipt", "detail", "repayment", "booking"}) {
        // Reset for each table, so a message nobody answers leaves 0 and fails the check instead
        // of passing on the previous table's version.
        int32_t version = 0;
        ::BusSend<PM_TABLE_UPGRADE>(&CTestBus::BusSend, table, &version);
        EXPECT_GT(version, 0) << table;
    }
    // The visits' summary the patients' module keeps on its own patlog.
    {
        // The block ends the lease before the bus exits below, while the database module that
        // serves it is still loaded.
        CRecordsetLease rs(&CTestBus::BusSend);
        ASSERT_TRUE(rs && DayVisits::Summary().Install(rs.Get()));
    }
    ASSERT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// The summary is checked first, on the rows the test left behind. The static bus pointer and the
// answerer are cleared next, because both would outlive this test.
void ReportTest::TearDown()
{
    // Whatever the test wrote, the visits' summary kept up.
    const KeptRows visits = ReadKeptRows(db, DayVisits::Summary());
    EXPECT_EQ(visits.kept, visits.rebuilt) << "day_visits differs from the visits";
    CBaseView::SetModuleBus(nullptr);
    SetMessageBoxAnswerer({});
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

// bOrigin 1 stores a first visit and 0 a return visit. Quotes in the doctor's id are doubled here;
// startPatient goes in as it is, so it must not contain any.
void ReportTest::AddVisit(const QString &doctor, const QString &startPatient, int bOrigin)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(doctor,start_patient,bOrigin) VALUES('%1','%2',%3)")
                            .arg(QString(doctor).replace(QLatin1Char('\''), QStringLiteral("''")), startPatient)
                            .arg(bOrigin)));
}

void ReportTest::AddFirstVisit(const QString &doctor, const QString &startPatient, const QString &favorit)
{
    // SqlQuote adds the surrounding quotes itself, so the placeholders stand bare.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(doctor,favorit,start_patient,bOrigin) VALUES(%1,%2,%3,1)")
                            .arg(SqlQuote(doctor), SqlQuote(favorit), SqlQuote(startPatient))));
}

void ReportTest::AddBooking(const QString &patient, const QString &doctor, const QString &begin, int missed,
                            const QString &name)
{
    // begin must read like '2015-05-02 09:00:00': its first 11 characters are kept as the date,
    // and 1800 seconds are added to the rest, giving '2015-05-02 09:30:00'. QTime wraps at
    // midnight and the date does not move, so begin should lie before 23:30. The first arg call
    // fills %1 to %5, the next ones %6 and then %7, the id, such as 'b000001'.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO booking(id,patient,name,doctor,begin,end,aim,note,operator,missed) "
                                       "VALUES(%7,%1,%2,%3,%4,%5,'t1;t2','带X光片','c3',%6)")
                            .arg(SqlQuote(patient), SqlQuote(name), SqlQuote(doctor), SqlQuote(begin),
                                 SqlQuote(begin.left(11) + QTime::fromString(begin.mid(11), QStringLiteral("HH:mm:ss"))
                                                               .addSecs(1800)
                                                               .toString(QStringLiteral("HH:mm:ss"))))
                            .arg(missed)
                            // Ids in the order added, as the lists break ties on them.
                            .arg(SqlQuote(QStringLiteral("b%1").arg(++bookingsAdded, 6, 10, QLatin1Char('0'))))));
}

// No ids means all doctors. Each id also serves as the doctor's name in the filter.
ReportFilter ReportTest::Filter(QDate begin, QDate end, int kind, const QStringList &doctorIds)
{
    ReportFilter filter;
    filter.begin = begin;
    filter.end = end;
    filter.kind = kind;
    filter.allDoctors = doctorIds.isEmpty();
    for (const QString &id : doctorIds)
        filter.doctors.append(WORKER_ITEM{id, id});
    return filter;
}

// SetUp does not call this; a test that needs patient files does, once, as the table must not
// exist yet.
void ReportTest::MakePatientTable()
{
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "CREATE TABLE patient(number int NOT NULL AUTO_INCREMENT PRIMARY KEY, id char(32) NOT NULL default '',"
        "name char(32) NOT NULL default '',sex char(4) NOT NULL default '',start_patient char(8) NOT NULL default '',"
        "first_doctor char(32) NOT NULL default '',howKnow char(32) NOT NULL default '',section char(32) NOT NULL "
        "default '',str1 char(60) default '',mobile char(30) default '',KEY id (id)) ENGINE=InnoDB DEFAULT "
        "CHARSET=utf8mb4")));
}

// Views that are not list reports return at once. For a list the event loop is run in slices of 10
// ms so that the filling can go on, for 20 seconds at the longest; after that the test is marked
// failed but continues.
void ReportTest::WaitFilled(CBaseView *view)
{
    const auto *list = qobject_cast<CListReport *>(view);
    QElapsedTimer clock;
    clock.start();
    while (list && list->Filling() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(list && list->Filling()) << "the list was still filling";
}

QList<QStringList> ReportTest::DataRows(const CBaseView &view)
{
    QList<QStringList> rows;
    const CGridCtrl *grid = view.Grid();
    // Starts behind the fixed rows, which hold the headings.
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
        rows << grid->RowTexts(row);
    return rows;
}

QStringList ReportTest::Texts(std::initializer_list<const char *> texts)
{
    QStringList row;
    for (const char *text : texts)
        row << QString::fromUtf8(text);
    return row;
}
