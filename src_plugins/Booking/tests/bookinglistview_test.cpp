// The booking window offscreen against the fixture server, with the patient,
// staff, rights and messaging modules faked: the list view's grid, chart
// loader, poll, splitter, commands, chart notices and change records, the
// missed-appointments panel, and the patient-free booking dialog.
#include "bookingfixture.h"
#include "logintransaction.h"

#include "bookingchanges.h"
#include "bookingclock.h"
#include "bookinglistdata.h"
#include "bookingmodule.h"
#include "bookingqueries.h"
#include "bookingrecord.h"
#include "cchildframe.h"
#include "cdlgbooking2.h"
#include "cformbookinglist.h"
#include "cformnoarrival.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "layoutcheck.h"
#include "listpatientcases.h"
#include "lockwaitender.h"
#include "lurovin.h"
#include "readwait.h"
#include "messagebox.h"
#include "systemtexts.h"
#include "waitgate.h"
#include "testfakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <thread>

namespace {

// The tests turn this UTF-8 text into a QString and compare it whole with the recorded message
// boxes, so any change to the wording of the database failure message has to be made here as well.
const char kFailed[] = "此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！";

// Gives the local date in the form the booking columns hold, for example 2024-03-05, so a test can
// put it before " 09:00:00" to build a begin or end, or compare it with the text of a grid cell.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Fixture shared by the tests below. The bus handlers capture this object and read its members at
// the moment they are called, so a test can change rights, clock, office kind or chain mode after
// SetUp. What the module sends, logs, registers or asks comes back through fakes.sent, logs, seeds
// and boxes, which the tests then compare.
class BookingViewTest : public BookingDatabaseTest {
protected:
    // The order matters: configuration path and database first, then tables and rows, then the bus
    // handlers and the message box answerer, and the module last, so that whatever it asks while
    // being built already finds an answer.
    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        // The path lies in a temporary directory belonging to this one test, so options stored by
        // one test can't reach another or a real installation. No file is created here; the
        // variable is set before the module exists and removed again in TearDown.
        qputenv("Q8_CONFIG_XML", configDir.filePath(QStringLiteral("Config.xml")).toLocal8Bit());
        BookingDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, not from this one.
        // Without this check the statements below would go on with a database that failed to open.
        if (HasFatalFailure())
            return;
        CreateAll();
        // Booking stores the tag followed by a semicolon as the aim, so '01;' shows as 洁牙 in the
        // grid and '03;' is the meeting that DrawnMeeting uses. The type, 0 or 1, is what differs
        // between the item for patients and the meeting.
        ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag,defLong,type) values('i1','洁牙','01',30,0),"
                            "('i3','会议','03',60,1)"));
        // The poll tests write deletions into this table by hand. The default of domain lets a
        // test insert a line without naming a branch, which then counts as an unnamed deletion.
        ASSERT_TRUE(db.Exec("create table operlog(id char(32), obj_id char(32), token int, date char(19), "
                            "domain char(40) NOT NULL default '')"));
        // The rights a test starts with. Tests add or remove numbers later, also while a view is
        // open, and the next command is judged by the changed set.
        fakes.heldRights = {801, 802};
        fakes.Install(bus);
        // Three doctors, d1 to d3, named 医生d1 and so on. The doctors' list of the patient-free
        // dialog is filled from this answer, so its row count and the ticks in those tests depend
        // on it.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            for (const char *id : {"d1", "d2", "d3"})
                BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({QString::fromLatin1(id), QStringLiteral("医生") + QLatin1String(id)});
        });
        bus.AddHandler(PM_STAFF_GET_SORT, [](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_GET_SORT>(b) = WORKER_SORT_DOCTOR; });
        // Only IsChainMode is answered. For any other setting the output is left untouched, so the
        // caller keeps whatever value it put there before asking.
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_SETTING_GET>(a)) == "IsChainMode")
                *BusArgB<PM_SETTING_GET>(b) = chainMode;
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) {
            *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice ? 1 : 0;
        });
        // The logged-in user is one of the three doctors. That makes "own appointments" mean those
        // of d1 and puts d1 into the operator column when a confirmation is stored.
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("d1"); });
        // The caller's time is overwritten only when a test has set hostNow; otherwise it stays as
        // it was passed in. Setting hostNow to a fixed moment makes stored time marks exact enough
        // to compare as text.
        bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) {
            if (hostNow.isValid())
                *BusArgA<PM_HOST_NOW>(a) = hostNow;
        });
        // The answer is 名 plus the patient's id, while Book stores 名字 plus the booking's id. The
        // two never look alike, so a title tells which source it came from: 名p0000000001 is the
        // module's answer, 名字a1 the name stored with the booking.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("名") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
        });
        // A null seed is accepted and gives an empty id. With a seed, its name and mobile are
        // noted as "name|mobile" and newPatient is returned, which is empty unless the test sets
        // it, so by default no patient comes out of a registration.
        bus.AddHandler(PM_PATIENT_REGISTER_VISIT, [this](intptr_t a, intptr_t b) {
            if (a)
                seeds << BusArgA<PM_PATIENT_REGISTER_VISIT>(a)->name + QLatin1Char('|') + BusArgA<PM_PATIENT_REGISTER_VISIT>(a)->mobile;
            *BusArgB<PM_PATIENT_REGISTER_VISIT>(b) = a ? newPatient : QString();
        });
        // Only the lines that LogLineInTransaction accepts are kept, so an expected entry in logs
        // also checks how the line was written and not just that a line was sent.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            if (LogLineInTransaction(BusArgA<PM_LOG_WRITE>(a)))
                logs << QString::fromUtf8(BusArgA<PM_LOG_WRITE>(a)->oper);
        });
        // No box waits for a person. Each text is noted in order; a box offering Cancel gets the
        // test's chosen answer, and one without Cancel gets Ok, since there is nothing to refuse.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return request.buttons & QMessageBox::Cancel ? answer : QMessageBox::Ok;
        });
        module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
    }

    // Takes things down in the opposite direction: the module goes while database and bus still
    // stand, and the answerer, which holds a pointer to this fixture, is removed before the
    // fixture itself is destroyed.
    void TearDown() override
    {
        // A test may have installed a clock that reads its own local variables. It is replaced
        // first, before the module is destroyed, so nothing can call it once those locals are
        // gone.
        BookingClock::Set({});
        module.reset();
        SetMessageBoxAnswerer({});
        BookingDatabaseTest::TearDown();
        qunsetenv("Q8_CONFIG_XML");
    }

    // One appointment of a patient ("" none, "0" temporary) at the day's time.
    void Book(const QString &id, const QString &patient, const QString &day, const QString &begin,
              const QString &end, const QString &doctor = QStringLiteral("d1"), const QString &extra = {})
    {
        // Day and time are joined here, so day 2024-03-05 with begin 10:00:00 stores '2024-03-05
        // 10:00:00', and a begin of "bad" gives a row whose time can't be parsed. The row starts
        // as missed=1 with aim '01;'. The last argument is a piece of SQL for section and state:
        // empty means "'',0", while "'b1',4" makes an appointment of branch b1.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,name,doctor,date,begin,end,aim,missed,section,state) "
                                           "values('%1','%2','名字%1','%3','%4','%4 %5','%4 %6','01;',1,%7)")
                                .arg(id, patient, doctor, day, begin, end, extra.isEmpty() ? QStringLiteral("'',0") : extra)));
    }

    std::unique_ptr<CFormBookingList> OpenView()
    {
        // Opening the view already lists the current day, so bookings expected in the first list
        // have to be stored before this call. The view keeps using the module it is given and must
        // be destroyed before it. It is never shown, only sized.
        auto view = std::make_unique<CFormBookingList>(*module, nullptr);
        view->resize(1000, 700);
        return view;
    }

    // Reads one column from top to bottom, starting at row 1 because row 0 is the heading. With
    // cellName the hidden name of the cell is read instead of its text: column 0 carries the
    // booking's id and column 1 the patient's.
    static QStringList Column(CGridCtrl *grid, int col, bool cellName = false)
    {
        QStringList texts;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            texts << (cellName ? grid->GetCellName(row, col) : grid->GetItemText(row, col));
        return texts;
    }

    // One poll to its end: it reads on a worker and shows what it read here.
    static void PollOnce(CFormBookingList &view)
    {
        // The tick only starts the read; the result is delivered through this thread's event loop.
        // Waiting without processing events would therefore never end. Each pass handles events
        // for at most 20 ms before the state is asked again.
        view.OnTimer();
        while (view.PollUnderWay())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // A paint loads the chart's days: only loaded days take blocks.
    static void Paint(CFormBookingList &view)
    {
        // Rendering into a pixmap of the chart's size replaces a real paint, which an unshown
        // widget would not get. Tests call it before importing blocks or sending changes, and
        // again whenever they want the chart to fetch what it has dropped.
        QPixmap pixmap(view.Chart()->size());
        QPainter painter(&pixmap);
        view.Chart()->Render(painter);
    }

    // Null means the chart holds no block with that id, which the tests use to check that a block
    // was dropped or not yet taken. A returned pointer shares the chart's own item, it is not a
    // copy.
    static BookingItemPtr ChartItem(CLurovin *chart, const QString &id)
    {
        for (const BookingItemPtr &item : *chart->GetItems())
            if (item->id == id)
                return item;
        return nullptr;
    }

    // A meeting of an hour drawn in d1's row.
    static _BOOKING_ITEM DrawnMeeting()
    {
        // The id stays empty, as for something not stored yet. Times carry Qt::UTC but stand for
        // wall-clock time: 14:00 here is stored as '2024-03-05 14:00:00' without any shift for the
        // time zone.
        _BOOKING_ITEM item;
        item.rowId = QStringLiteral("d1");
        item.kind = QStringLiteral("03;");
        item.begin = QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC);
        item.end = QDateTime(QDate(2024, 3, 5), QTime(15, 0), Qt::UTC);
        return item;
    }

    QTemporaryDir configDir;
    CTestFakes fakes;
    std::unique_ptr<CBookingModule> module;
    // Text, because settings travel as text. It is read when a view is opened, so change it before
    // OpenView: "0" gives the grid 11 columns, "1" gives 12.
    QString chainMode = QStringLiteral("0");
    bool headOffice = false;
    // Invalid by default, which leaves the time passed over the bus alone.
    QDateTime hostNow;
    QString newPatient;
    QStringList seeds, logs, boxes;
    // Given only to boxes that offer Cancel. A test sets it to Cancel to play a user who backs
    // out, then back to Ok.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

} // namespace

// Five bookings cover the cases of the day's list: a registered patient, a temporary one, a
// meeting without patient, an unparsable begin and another day. The list is then opened once in
// each chain mode, and only the columns and the remote button may differ.
TEST_F(BookingViewTest, GridListsTheDayNewestFirstWithColumnsOfTheMode)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    Book(QStringLiteral("a2"), QStringLiteral("0"), Today(), QStringLiteral("10:00:00"), QStringLiteral("10:45:00"));
    Book(QStringLiteral("a3"), QString(), Today(), QStringLiteral("11:00:00"), QStringLiteral("12:00:00"));   // a meeting
    Book(QStringLiteral("a4"), QStringLiteral("0"), Today(), QStringLiteral("bad"), QStringLiteral("12:00:00"));
    Book(QStringLiteral("a5"), QStringLiteral("0"), QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
         QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));

    struct Mode {
        const char *chain;
        int columns;
        bool remoteShown;
    };
    // The mode has to be in place before the view is built, so every pass opens a new view instead
    // of switching one that is already open.
    for (const Mode &mode : {Mode{"0", 11, false}, Mode{"1", 12, true}}) {
        chainMode = QString::fromLatin1(mode.chain);
        auto view = OpenView();
        CGridCtrl *grid = view->Grid();
        EXPECT_EQ(grid->GetColumnCount(), mode.columns);
        // isHidden tells whether the button itself was hidden. isVisible would be false in both
        // modes, because the view it sits in is never shown.
        EXPECT_EQ(!view->findChild<QPushButton *>(QStringLiteral("remoteRefresh"))->isHidden(), mode.remoteShown);
        // Read by begin, shown last first: the unparsable begin sorts last and shows no time.
        EXPECT_EQ(Column(grid, 0, true), (QStringList{QStringLiteral("a4"), QStringLiteral("a2"), QStringLiteral("a1")}));
        EXPECT_EQ(grid->GetItemText(1, 2), QString());
        // The day appears once, followed by both times and the length: from 10:00 to 10:45 makes
        // 45 minutes.
        EXPECT_EQ(grid->GetItemText(2, 2), Today() + QStringLiteral(" 10:00-10:45(45分钟)"));
        // The temporary id "0" is not passed on as a patient, so a4 and a2 have an empty name here
        // and only a1 carries an id that can be looked up.
        EXPECT_EQ(Column(grid, 1, true), (QStringList{QString(), QString(), QStringLiteral("p0000000001")}));
        EXPECT_EQ(Column(grid, 3), (QStringList{QStringLiteral("名字a4"), QStringLiteral("名字a2"), QStringLiteral("名p0000000001")}));
        EXPECT_EQ(grid->GetItemText(1, 6), QStringLiteral("洁牙"));
        // Counts the rows listed: a1, a2 and a4. The meeting a3 and tomorrow's a5 are in the table
        // but not in the list.
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("3"));
        if (mode.columns == 11) {
            EXPECT_TRUE(view->grab().save(QStringLiteral(Q8_BUILD_DIR "/booking-window.png")));
        }
        // The next day's rows replace those of today instead of joining them, and tomorrow has
        // only a5.
        view->OnNextDay();
        EXPECT_EQ(Column(grid, 0, true), QStringList{QStringLiteral("a5")});
    }
}

// The table's patient, one deleted from it, the temporary "0" and none: the
// day's list, a search, the chart and the missed panel show what a question
// per row gave.
TEST_F(BookingViewTest, ListsAndChartShowEachPatientAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        ++n;
        // The number in the id leads back to the case: c3 is the case at index 2. The hour is a
        // zero followed by n, so the times are valid for n from 1 to 9 and rise with the id.
        Book(QStringLiteral("c%1").arg(n), c.id, Today(), QStringLiteral("0%1:00:00").arg(n), QStringLiteral("0%1:30:00").arg(n));
    }
    auto view = OpenView();
    CGridCtrl *grid = view->Grid();
    // Checks the listed rows one by one against their case and doesn't depend on their order. The
    // fatal assertion on the row count leaves only this lambda, so the test goes on to the search
    // and the chart even if it fails.
    const auto expectRows = [&](int rows) {
        ASSERT_EQ(grid->GetRowCount(), 1 + rows);
        QStringList ids;
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const QString booking = grid->GetCellName(row, 0);
            ids << booking;
            const ListPatientCase &c = ListPatientCases().at(booking.mid(1).toInt() - 1);
            // Ids longer than one character belong to registered patients, also when the patient
            // has since been deleted. Both the empty id and the temporary "0" fall below that and
            // must show the name stored with the booking and no number.
            const bool known = c.id.size() > 1;
            EXPECT_EQ(grid->GetCellName(row, 1), known ? c.id : QString()) << booking.toStdString();
            EXPECT_EQ(grid->RowTexts(row).mid(3, 2), (QStringList{known ? c.name : QStringLiteral("名字") + booking,
                                                                  known ? c.number : QString()}))
                << booking.toStdString();
        }
        // The counter must still be 0 once the rows stand: name and number of each patient have to
        // come with the list's own read. A question per row would show the same texts and be
        // noticed only here.
        EXPECT_EQ(ListPatientTableAsks(), 0);
    };
    const int listed = int(ListPatientCases().size()) - 1;   // both leave out the booking of no patient
    expectRows(listed);
    // A scope with nothing filled in looks for every appointment. The rows arrive through the
    // event loop, so the wait below has to process events until the search reports its end.
    view->Search(BookingQueries::SearchScope{});
    while (view->SearchUnderWay())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    SCOPED_TRACE("search");
    expectRows(listed);

    BookingItemList items;
    ScheduleList dated;
    const QString day = Today();
    // The null row pointer and the empty branch leave the range unrestricted. Unlike the two
    // lists, the chart also takes the booking without a patient, so all cases come back and not
    // one fewer.
    BookingListData::LoadChartRange(&CTestBus::BusSend, items, dated, day, day, nullptr, QString());
    ASSERT_EQ(items.size(), ListPatientCases().size());
    for (const BookingItemPtr &item : std::as_const(items)) {
        const ListPatientCase &c = ListPatientCases().at(item->id.mid(1).toInt() - 1);
        EXPECT_EQ(item->title, c.id.size() > 1 ? c.name : QStringLiteral("名字") + item->id) << item->id.toStdString();
    }

    CFormNoArrival panel(*module, nullptr);
    const QStringList missed = Column(panel.Grid(), 0, true);
    EXPECT_EQ(missed.size(), listed);
    for (int row = 1; row <= int(missed.size()); ++row) {
        // Grid rows count from 1 but the list of ids from 0, hence row - 1. The digits after the
        // letter then lead to the case, as above.
        const ListPatientCase &c = ListPatientCases().at(missed[row - 1].mid(1).toInt() - 1);
        EXPECT_EQ(panel.Grid()->GetItemText(row, 2), c.id.size() > 1 ? c.name : QStringLiteral("名字") + missed[row - 1]);
    }
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

// With right 807 the user d1 sees only the appointments of d1, in the day's list as well as in the
// missed panel, and the chart switches to its week view. The right must be held before the view
// and the panel are built, since they are filled then.
TEST_F(BookingViewTest, OwnAppointmentsOnlyWithRight807)
{
    fakes.heldRights << 807;
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"), QStringLiteral("d1"));
    Book(QStringLiteral("a2"), QStringLiteral("0"), Today(), QStringLiteral("10:00:00"), QStringLiteral("10:30:00"), QStringLiteral("d2"));
    auto view = OpenView();
    EXPECT_EQ(Column(view->Grid(), 0, true), QStringList{QStringLiteral("a1")});
    EXPECT_TRUE(view->Chart()->Properties() & LUROVIN_WEEK_VIEW);
    CFormNoArrival panel(*module, nullptr);
    EXPECT_EQ(Column(panel.Grid(), 0, true), QStringList{QStringLiteral("a1")});
}

// Loads the same day twice: first into a list that already holds a1 with a mark the database
// doesn't know, then into an empty list restricted to branch b1. It checks that loading merges
// into existing items by id and counts a row with a bad time as no item.
TEST_F(BookingViewTest, ChartLoaderSkipsUnparsableTimesAndKeepsOtherFlags)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), QStringLiteral("2024-03-05"), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    Book(QStringLiteral("a2"), QStringLiteral("0"), QStringLiteral("2024-03-05"), QStringLiteral("bad"), QStringLiteral("09:30:00"));
    Book(QStringLiteral("a3"), QStringLiteral("0"), QStringLiteral("2024-03-05"), QStringLiteral("10:00:00"), QStringLiteral("10:30:00"),
         QStringLiteral("d2"), QStringLiteral("'b1',0"));
    // These two columns become the flags expected below: confirmed=1 gives ITEM_CONFIRMED and
    // missed=0 gives ITEM_ARRIVED.
    ASSERT_TRUE(db.Exec("update booking set confirmed=1, missed=0 where id='a1'"));
    // s1 has a full date in its begin and end, s2 only times that apply to a weekday. The loader's
    // dated list may hold just s1.
    ASSERT_TRUE(db.Exec("insert into schedule(id,type,dayofweek,begin,end,worker,valid) values"
                        "('s1',4,1,'2024-03-05 12:00:00','2024-03-05 13:00:00','d1',1),"
                        "('s2',3,1,'12:00:00','13:00:00','d1',1)"));
    BookingItemList items;
    // Stands for an item the chart already had. The mark is set only in memory, so it survives
    // only if the loader changes the flags it knows and keeps the rest.
    auto kept = std::make_shared<_BOOKING_ITEM>();
    kept->id = QStringLiteral("a1");
    kept->flags = ITEM_MARKED;
    items << kept;
    ScheduleList dated;
    const QString day = QStringLiteral("2024-03-05");
    ASSERT_EQ(BookingListData::LoadChartRange(&CTestBus::BusSend, items, dated, day, day, nullptr, QString()), 1);
    ASSERT_EQ(items.size(), 2);   // a1 updated in place, a3 added, a2 not made
    EXPECT_EQ(items[0]->flags, ITEM_MARKED | ITEM_CONFIRMED | ITEM_ARRIVED);
    EXPECT_EQ(items[0]->title, QStringLiteral("名p0000000001"));
    EXPECT_EQ(items[1]->id, QStringLiteral("a3"));
    EXPECT_EQ(items[1]->title, QStringLiteral("名字a3"));
    ASSERT_EQ(dated.size(), 1);
    EXPECT_EQ(dated[0]->id, QStringLiteral("s1"));

    items.clear();
    // With a branch given, only rows of that section are loaded. a1 and a2 were booked with an
    // empty section, so a3 remains alone.
    ASSERT_EQ(BookingListData::LoadChartRange(&CTestBus::BusSend, items, dated, day, day, nullptr, QStringLiteral("b1")), 1);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->id, QStringLiteral("a3"));
}

// Checks the start position, the limits of a drag and that the last position outlives both view
// and module. The drops run in a fixed order, because the final one, at 200, is what the second
// half expects to find again.
TEST_F(BookingViewTest, SplitterStartsAtEightyPercentStaysInBoundsAndIsRemembered)
{
    auto view = OpenView();
    view->resize(1000, 500);
    // 640 * 8 / 10 is 512. The view was resized to a height of 700 and then 500 after it was
    // built, and neither may change the stored value.
    EXPECT_EQ(module->Options().MainHeight, 640 * 8 / 10);   // of the height the view was built at
    struct Drop {
        int y;
        int top;
    };
    // The bar lands 2 above the drop point, so 200 gives 198. Beyond the limits the drop is
    // clamped: 3 would give 1 but ends at 8, and 2000 ends 32 above the bottom row, which is 499 -
    // 32 = 467 in a view 500 high.
    for (const Drop &drop : {Drop{3, 8}, Drop{2000, view->rect().bottom() - 30 - 2}, Drop{200, 198}}) {
        view->DropSplitter(drop.y);
        EXPECT_EQ(view->SplitTop(), drop.top) << drop.y;
    }
    // The view refers to the module, so it has to go before the module is replaced. The new module
    // knows the old position only from what was stored, and it takes it over in OnHostInit.
    view.reset();
    module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
    uint8_t proceed = 1;
    module->OnHostInit(&proceed);
    EXPECT_EQ(module->Options().MainHeight, 198);
    EXPECT_EQ(OpenView()->SplitTop(), 198);
}

// A wide pane beside the view (a busy chain's missed appointments) leaves it
// no narrower than its command rows: the day and its buttons never overlap.
TEST_F(BookingViewTest, SplitterPaneBesideLeavesTheCommandRowsTheirWidth)
{
    QSplitter splitter(Qt::Horizontal);
    // The splitter becomes the parent and deletes the view with itself. The unique_ptr has to give
    // it up here, or the view would be deleted twice.
    CFormBookingList *view = OpenView().release();
    splitter.addWidget(view);
    auto *pane = new QWidget;
    pane->setMinimumWidth(100);
    splitter.addWidget(pane);
    splitter.resize(1000, 700);
    // Asks for less width than the command rows may need. QSplitter keeps a pane from going below
    // its minimum, so the view ends up wider than 400 if its size hint says so, and the check on
    // the width below relies on that.
    splitter.setSizes({400, 600});
    splitter.show();
    QApplication::processEvents();
    const auto *day = view->findChild<QWidget *>(QStringLiteral("day"));
    ASSERT_NE(day, nullptr);
    QList<QPushButton *> buttons;
    // Listed in the order they are expected from left to right. The loop below compares each
    // button with the one before it, starting from the day field, so the order here is part of the
    // test.
    for (const char *name : {"prevDay", "nextDay", "newBooking", "deleteBooking", "register", "sendSms"})
        buttons << view->findChild<QPushButton *>(QLatin1String(name));
    // findChild gives null for a name that doesn't exist; stopping here keeps the loop from
    // reading the geometry of a null button.
    ASSERT_FALSE(buttons.contains(nullptr));
    EXPECT_GE(view->width(), view->minimumSizeHint().width());
    QRect previous = day->geometry();
    for (const QPushButton *button : buttons) {
        EXPECT_GE(button->geometry().left(), previous.right()) << button->objectName().toStdString();
        EXPECT_LE(button->geometry().right(), view->width()) << button->objectName().toStdString();
        previous = button->geometry();
    }
}

// "预约排班" at a branch as it opens: the missed-appointments pane at the
// right shows its heading, button, clock and count whole, and its list the
// columns up to the mobile whole (the rest scrolls sideways), at the frame's
// usual width and at a narrow one, also after the user put the pane aside.
TEST_F(BookingViewTest, TheMissedPaneAtTheRightShowsItsTextsWhole)
{
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    // Two numbers in one field make the mobile column's text long, so a column too narrow for real
    // entries would cut it.
    ASSERT_TRUE(db.Exec("update booking set mobile='13912345678/88886666' where id='a1'"));
    for (const int width : {1000, 800}) {
        SCOPED_TRACE(width);
        // Both widths start from the same option value, so a pane dragged aside in the pass for
        // 1000 can't decide how the pass for 800 opens.
        module->Options().MainWidth = -1;
        CChildFrame frame;
        frame.resize(width, 700);
        frame.PlaceView(new CFormBookingList(*module, nullptr));
        frame.show();
        QApplication::processEvents();
        ASSERT_NE(frame.NoArrival(), nullptr);
        EXPECT_EQ(LayoutCheck::Faults(frame.NoArrival()), QStringList{});
        EXPECT_GE(frame.NoArrival()->width(), frame.NoArrival()->minimumSizeHint().width());
        auto *splitter = frame.findChild<QSplitter *>();
        ASSERT_NE(splitter, nullptr);
        for (const bool dragged : {false, true}) {
            SCOPED_TRACE(dragged ? "the bar dragged right" : "as opened");
            if (dragged) {
                splitter->setSizes({width - 50, 50});   // the splitter keeps the pane's minimum
                QApplication::processEvents();
            }
            CGridCtrl *grid = frame.NoArrival()->Grid();
            int lead = 0;
            // Adds up the pixel widths of columns 0 to 3 and requires that none of them needs more
            // room for its text. Columns further right may be cut or out of sight.
            for (int col = 0; col < 4; ++col) {
                EXPECT_EQ(grid->CutColumnNeeds(col), 0) << col;
                lead += grid->ColumnPixels(col);
            }
            // The width of a vertical scroll bar is taken off first, so the four columns still fit
            // on a day with enough rows to make the bar appear.
            EXPECT_LE(lead, grid->contentsRect().width() - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        }
    }
}

// "查询" of every appointment over a busy clinic's year: the call only
// starts a read; the first rows show at once, the rest follow a part at a
// time while the window keeps answering; every row comes once, newest first
// (ties of one begin by id, across the first page's end), and the count
// beside the list is the rows found.
TEST_F(BookingViewTest, SearchOfAYearShowsTheFirstRowsAtOnceAndFillsTheRestWithTheWindowFree)
{
    constexpr int kRows = 40000;   // 110 appointments a day begin at 09:00
    // One statement makes the rows from MariaDB's built-in number sequence, which is far quicker
    // than 40000 inserts. Row seq falls on the day seq % 365 days before 2026-06-30, and all begin
    // at 09:00, so within a day only the id can decide the order. No arg() is applied, so the
    // percent signs reach the server unchanged.
    ASSERT_TRUE(db.Exec(QStringLiteral(
        "insert into booking(id,patient,name,doctor,date,begin,end,aim,missed,section,state) "
        "select concat('y',lpad(seq,6,'0')),'p0000000001','','d1',d,concat(d,' 09:00:00'),concat(d,' 09:30:00'),'01;',1,'',0 "
        "from (select seq, date_format(date_sub('2026-06-30', interval seq % 365 day),'%Y-%m-%d') d from seq_1_to_40000) s")));
    auto view = OpenView();
    QLabel *count = view->findChild<QLabel *>(QStringLiteral("count"));
    ASSERT_NE(count, nullptr);

    // The watch takes the first moment the grid has more than its heading row as "first rows
    // shown". It is started before the call and told right after it, so the time the call itself
    // holds the window is measured apart from the fill.
    CFillWatch watch([&] { return view->Grid()->GetRowCount() > 1; });
    watch.Start();
    view->Search(BookingQueries::SearchScope{});
    watch.Returned();
    // The limit of three minutes keeps a fill that never ends from hanging the test run; the
    // assertion on SearchUnderWay further down then reports it.
    while (view->SearchUnderWay() && watch.Elapsed() < 180000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    watch.Stop();
    const qint64 returned = watch.returned, firstShown = watch.firstShown, longestGap = watch.longestGap,
                 filled = watch.filled;

    EXPECT_LT(returned, 250);
    // A negative value would pass the upper limit on the next line, so it is ruled out separately.
    EXPECT_GE(firstShown, 0);
    EXPECT_LT(firstShown, 3000);
    // A loaded machine stalls any process now and then; a fill that held the
    // window would hold it for the whole fill.
    EXPECT_LT(longestGap, 1500);
    // Ties the longest stall to the length of the whole fill: with a fill of 4000 ms, a gap of
    // 1000 ms already fails. A fixed limit alone would let a short fill pass that ran in one
    // piece.
    EXPECT_LT(longestGap * 4, filled);
    ASSERT_FALSE(view->SearchUnderWay());
    const QStringList ids = Column(view->Grid(), 0, true);
    EXPECT_EQ(ids.size(), kRows);
    // The set drops repeated ids. The same size as the list means that no row came twice where one
    // part of the read ends and the next begins.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), kRows);
    // 39785 is 109 * 365, so it falls on the last day, as does each multiple of 365 down to 365
    // itself. That makes 109 rows, at indexes 0 to 108, from the highest id to the lowest.
    EXPECT_EQ(ids.value(0), QStringLiteral("y039785"));     // the last day, the highest id
    EXPECT_EQ(ids.value(108), QStringLiteral("y000365"));   // the last day's 109 rows
    // The day before starts at index 109 with id 39786 and goes down by 365 a row. Index 199 is 90
    // rows further: 39786 - 90 * 365 = 6936, and the next one is 6571. A lost or repeated row at
    // the page's end would shift both.
    EXPECT_EQ(ids.value(199), QStringLiteral("y006936"));   // the first page ends inside the day before
    EXPECT_EQ(ids.value(200), QStringLiteral("y006571"));
    // The oldest day holds the ids with remainder 364, and the lowest of them, 364 itself, closes
    // the list.
    EXPECT_EQ(ids.value(kRows - 1), QStringLiteral("y000364"));
    EXPECT_EQ(count->text(), QString::number(kRows));
    std::cout << "first rows after " << firstShown << " ms, all " << kRows << " after " << filled
              << " ms, the window held at most " << longestGap << " ms\n";
}

// The poll reads changes by the server's clock: a workstation whose own
// clock runs five minutes ahead still sees another's change.
TEST_F(BookingViewTest, PollImportsChangesByServerTimeAndDropsDeletedBlocks)
{
    // The view opens at 09:00 by the host's clock and polls at 09:01. The change and the deletion
    // below are stamped 09:00:30 and 09:00:40, between the two.
    hostNow = QDateTime(QDate::currentDate(), QTime(9, 0));
    auto view = OpenView();
    Paint(*view);
    // This block exists only in the chart and has no row in booking, so only the logged deletion
    // can make the poll remove it.
    view->Chart()->ImportItem(QStringLiteral("gone"), QStringLiteral("d1"), QString(), QStringLiteral("x"), QString(),
                              Today() + QStringLiteral(" 08:00:00"), Today() + QStringLiteral(" 08:30:00"), QString(), 0);
    // Stored after the paint on purpose: had it been there before, the paint would have loaded it
    // and the test couldn't tell whether the poll works.
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update booking set time_mark='%1 09:00:30'").arg(Today())));
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into operlog(id,obj_id,token,date) values('l1','gone',%1,'%2 09:00:40')")
                            .arg(NET_BOOKING_DELETED)
                            .arg(Today())));
    hostNow = QDateTime(QDate::currentDate(), QTime(9, 1));
    PollOnce(*view);
    const BookingItemPtr item = ChartItem(view->Chart(), QStringLiteral("a1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("名字a1"));
    EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("gone")));
}

// Another client holds table booking: the poll waits on its worker while
// the window keeps running (its timers tick, no notice needed), a second
// tick meanwhile starts nothing, and the change is shown once the table is
// free. A result that arrives while a save waits is held until that wait ends.
TEST_F(BookingViewTest, PollBehindAHeldTableKeepsTheWindowRunningAndShowsTheChangeAfter)
{
    hostNow = QDateTime(QDate::currentDate(), QTime(9, 0));
    auto view = OpenView();
    Paint(*view);
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    ASSERT_TRUE(db.Exec(QStringLiteral("update booking set time_mark='%1 09:00:30'").arg(Today())));
    hostNow = QDateTime(QDate::currentDate(), QTime(9, 1));

    // Both tables the poll depends on are locked by the test's own connection, so reads from
    // another connection wait. Until UNLOCK TABLES this connection may itself use only these two.
    ASSERT_TRUE(db.Exec("LOCK TABLES booking WRITE, operlog WRITE"));
    QElapsedTimer clock;
    clock.start();
    view->OnTimer();
    EXPECT_LT(clock.elapsed(), 300) << "the tick waited for the table";
    ASSERT_TRUE(view->PollUnderWay());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // Runs the event loop until half a second after the tick. A 20 ms timer could fire about 25
    // times in that span; 5 are enough to show the thread was not blocked, even on a slow machine.
    while (clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    view->OnTimer();   // the next tick finds the read still waiting
    EXPECT_GE(ticks, 5) << "the interface thread ran on";
    EXPECT_TRUE(view->PollUnderWay());
    EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("a1")));

    {
        // A save's wait runs when the read comes back: nothing changes the chart inside it.
        CWaitGate::Hold saving;
        // The lock is released while the hold is still in force, so the read can finish and its
        // result arrive during the next half second. The chart must nevertheless stay as it was
        // until the block ends.
        ASSERT_TRUE(db.Exec("UNLOCK TABLES"));
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("a1")));
    }
    // The hold is gone, so the kept result can now be shown. The 10 seconds count from the first
    // tick, not from here.
    while (view->PollUnderWay() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(view->PollUnderWay());
    const BookingItemPtr item = ChartItem(view->Chart(), QStringLiteral("a1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("名字a1"));
}

// Ticks the confirmation three times: without the right, with a failing database, and with
// success. After the first two the box must be empty again and nothing sent; the third stores it,
// announces it, and the announcement is then fed back as if received.
TEST_F(BookingViewTest, ConfirmationIsStoredAnnouncedOrPutBack)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    // An appointment of today is confirmed at a host time in 2024. The stored time mark can only
    // match if it is taken from the host's clock and not from the workstation's.
    hostNow = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    auto view = OpenView();
    CGridCtrl *grid = view->Grid();
    // Does what a click does: the check is set first and the view is told afterwards. The cell is
    // then read again, so the return value is what the view left standing, false when it took the
    // tick back.
    auto tick = [&] {
        grid->GetCellAs<CGridCellCheck>(1, 0)->SetCheck(true);
        view->OnGridSelChanging(1);
        return grid->GetCellAs<CGridCellCheck>(1, 0)->GetCheck();
    };
    fakes.heldRights.remove(801);
    EXPECT_FALSE(tick());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")});
    EXPECT_TRUE(fakes.sent.isEmpty());

    fakes.heldRights << 801;
    // Renaming the table makes the statement fail while the connection stays usable, so it can be
    // renamed back and the same view tried again. Other tests below use the same means.
    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    EXPECT_FALSE(tick());   // not stored: not shown as stored
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));
    EXPECT_TRUE(fakes.sent.isEmpty());

    EXPECT_TRUE(tick());
    EXPECT_EQ(db.Value("select concat(confirmed,'|',time_mark,'|',operator) from booking"),
              QStringLiteral("1|2024-03-05 08:00:00|d1"));
    ASSERT_EQ(fakes.sent.size(), 1);
    const QByteArray data = fakes.sent.first().data;
    EXPECT_EQ(fakes.sent.first().event, NET_BOOKING_CONFIRMED);
    // Layout checked here: the new state at offset 34, the 19 characters of the time at 35 to 53,
    // and the user's id from 55 to the end. With the id "d1" that makes 57 bytes.
    EXPECT_EQ(data.size(), 55 + 2);
    EXPECT_EQ(data.at(34), 1);
    EXPECT_EQ(data.mid(35, 19), QByteArray("2024-03-05 08:00:00"));
    EXPECT_EQ(data.mid(55), QByteArray("d1"));

    // The echo brings the stored state into the row.
    const NET_RECORD echo{NET_BOOKING_CONFIRMED, data.constData(), uint32_t(data.size())};
    view->OnNetRecord(echo);
    EXPECT_EQ(grid->GetItemData(1, 0), 1);
    EXPECT_EQ(grid->GetItemText(1, 10), QStringLiteral("2024-03-05 08:00:00"));
}

// A range drawn by hand is moved as a whole, begin and end by the same amount, so its length
// stays. 09:27 to 09:57 moves on by 3 minutes and 09:03 to 09:33 back by 3. 09:15, as far from the
// full hour as from the half, stays, and so does 23:58, which would otherwise move into the next
// day.
TEST_F(BookingViewTest, NewRangeStartsOnTheNearbyHalfOrFullHour)
{
    struct Case {
        QTime begin, end;
        QDateTime roundedBegin, roundedEnd;
    };
    const QDate day(2024, 3, 5);
    const Case cases[] = {
        {QTime(9, 27), QTime(9, 57), QDateTime(day, QTime(9, 30)), QDateTime(day, QTime(10, 0))},
        {QTime(9, 58), QTime(10, 28), QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(10, 30))},
        {QTime(9, 3), QTime(9, 33), QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(9, 30))},
        {QTime(9, 15), QTime(9, 45), QDateTime(day, QTime(9, 15)), QDateTime(day, QTime(9, 45))},
        {QTime(23, 58), QTime(23, 59), QDateTime(day, QTime(23, 58)), QDateTime(day, QTime(23, 59))},
    };
    for (const Case &c : cases) {
        _BOOKING_ITEM item;
        item.begin = QDateTime(day, c.begin);
        item.end = QDateTime(day, c.end);
        CFormBookingList::RoundNewRange(item);
        EXPECT_EQ(item.begin, c.roundedBegin) << c.begin.toString().toStdString();
        EXPECT_EQ(item.end, c.roundedEnd) << c.begin.toString().toStdString();
    }
}

// The return value decides what the chart does with its block: 0 lets it go, 1 keeps it. The four
// attempts cover an appointment already gone, a failing database, a user who cancels, and a real
// deletion.
TEST_F(BookingViewTest, ChartDeletionRemovesTheBlockOnlyWhenDeleted)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    auto view = OpenView();
    _BOOKING_ITEM item;
    item.id = QStringLiteral("missing");
    item.begin = QDateTime(QDate::currentDate(), QTime(9, 0), Qt::UTC);
    item.end = item.begin.addSecs(1800);
    // The notification holds a pointer to the item, so giving item another id below changes what
    // the same notification asks for.
    LUROVIN_NOTIFY notify{view->Chart(), 4005, LUROVIN_DELETE_ITEM, &item, {}, {}, {}, {}};
    // Already gone: the block goes, and the user is told.
    EXPECT_EQ(view->OnLurovinNotify(notify), 0);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kChangedElsewhere));
    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    EXPECT_EQ(view->OnLurovinNotify(notify), 1);
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kFailed));

    item.id = QStringLiteral("a1");
    answer = QMessageBox::Cancel;
    EXPECT_EQ(view->OnLurovinNotify(notify), 1);
    answer = QMessageBox::Ok;
    EXPECT_EQ(view->OnLurovinNotify(notify), 0);
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    // One announcement in all: the missing appointment, the failure and the cancelled attempt must
    // have sent nothing.
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_BOOKING_DELETED);
}

// A block is dragged to another doctor and another day. Without right 801 the chart is told 1 and
// takes the move back; with it the new place is stored. The fields for the old place stay empty
// here, and the move is stored all the same.
TEST_F(BookingViewTest, ChartMoveIsStoredWithServerTimeAndAnnounced)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), QStringLiteral("2024-03-05"), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    hostNow = QDateTime(QDate(2024, 3, 1), QTime(7, 0));
    auto view = OpenView();
    _BOOKING_ITEM item;
    item.id = QStringLiteral("a1");
    item.rowId = QStringLiteral("d2");
    item.begin = QDateTime(QDate(2024, 3, 6), QTime(10, 0), Qt::UTC);
    item.end = QDateTime(QDate(2024, 3, 6), QTime(10, 30), Qt::UTC);
    LUROVIN_NOTIFY notify{view->Chart(), 4005, LUROVIN_ITEM_CHANGED, &item, {}, {}, {}, {}};
    fakes.heldRights.remove(801);
    EXPECT_EQ(view->OnLurovinNotify(notify), 1);
    fakes.heldRights << 801;
    EXPECT_EQ(view->OnLurovinNotify(notify), 0);
    // The date column has to follow the day of the new begin, or the appointment would be listed
    // under the old day. The time mark is the host's 07:00, not a time of the move itself.
    EXPECT_EQ(db.Value("select concat(doctor,'|',date,'|',begin,'|',end,'|',time_mark) from booking"),
              QStringLiteral("d2|2024-03-06|2024-03-06 10:00:00|2024-03-06 10:30:00|2024-03-01 07:00:00"));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_BOOKING_CHANGED);
    EXPECT_EQ(logs, QStringList{QStringLiteral("修改")});
}

// Only the head office leaves a branch's appointment to its branch: a
// branch deletes its own appointments with log and record like any other.
TEST_F(BookingViewTest, BranchAppointmentGoesWithoutLogOrRecordOnlyAtTheHeadOffice)
{
    for (const bool atHeadOffice : {true, false}) {
        SCOPED_TRACE(atHeadOffice);
        headOffice = atHeadOffice;
        // Both passes share the fixture, so what the first one sent and logged is cleared. The id
        // a1 can be booked again because the first pass deleted its row.
        fakes.sent.clear();
        logs.clear();
        Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"),
             QStringLiteral("d1"), QStringLiteral("'b1',4"));
        auto view = OpenView();
        // Lists this one appointment by its id, so row 1 is known to be a1 whatever the day's list
        // shows in either kind of office.
        view->FillGrid(BookingListData::ByIdSql(QStringLiteral("a1")));
        // This value in column 4 marks the row as a branch's appointment, which the head office's
        // deletion depends on.
        ASSERT_EQ(view->Grid()->GetItemData(1, 4), 1);
        view->Grid()->SetFocusCell(1, 0);
        view->OnDeleteBooking();
        EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
        EXPECT_EQ(fakes.sent.size(), atHeadOffice ? 0 : 1);
        EXPECT_EQ(logs, atHeadOffice ? QStringList() : QStringList{QStringLiteral("删除")});
        if (atHeadOffice) {
            EXPECT_EQ(view->Grid()->GetRowCount(), 1);
        }
    }
}

// Two desks delete one appointment: the row is read locked, so the desk
// that comes second finds it gone and neither announces, logs nor queues a
// text; the grid tells a failed delete and drops a row another desk deleted.
TEST_F(BookingViewTest, OnlyTheDeskWhoseDeleteRemovedTheRowAnnouncesIt)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    // The deletion stays uncommitted, so the row is locked but not yet gone for others. That is
    // the moment at which a second desk has to wait.
    ASSERT_TRUE(db.Exec("begin"));
    ASSERT_TRUE(db.Exec("delete from booking where id='a1'"));
    // Starts with a value the test doesn't expect, so a call that never assigned its result can't
    // pass.
    BookingStore::Result second = BookingStore::Result::Done;
    std::thread deskA([&] { second = module->DeleteBooking(QStringLiteral("a1")); });
    // Waits until the other thread really hangs on the row's lock. Committing earlier would let it
    // find no row without ever waiting, and the case of two desks at once would not be tested.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("commit"));
    // second is written by the other thread, so it may be read only after the join.
    deskA.join();
    EXPECT_EQ(second, BookingStore::Result::ChangedElsewhere);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());

    Book(QStringLiteral("a2"), QStringLiteral("p0000000002"), Today(), QStringLiteral("10:00:00"), QStringLiteral("10:30:00"));
    auto view = OpenView();
    ASSERT_EQ(view->Grid()->GetRowCount(), 2);
    view->Grid()->SetFocusCell(1, 0);
    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    // The failed deletion keeps its row, and the focus with it, so the next OnDeleteBooking works
    // on the same appointment without choosing it again.
    view->OnDeleteBooking();
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));
    EXPECT_EQ(boxes.last(), QString::fromUtf8(kFailed));
    EXPECT_EQ(view->Grid()->GetRowCount(), 2);

    ASSERT_TRUE(db.Exec("delete from booking where id='a2'"));   // the other desk
    view->OnDeleteBooking();
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kChangedElsewhere));
    EXPECT_EQ(view->Grid()->GetRowCount(), 1);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
}

// Another desk holds the appointment: the list stays painted while the
// deletion waits, shows that it is saving, tells the busy database and
// keeps the row; nothing is deleted or announced. The next try deletes.
TEST_F(BookingViewTest, DeletingAHeldAppointmentIsToldBusyAndTheNextTryDeletes)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    auto view = OpenView();
    ASSERT_EQ(view->Grid()->GetRowCount(), 2);
    view->Grid()->SetFocusCell(1, 0);
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    // Locks the row without changing it: the appointment stays in place, and only the deletion
    // from the other connection has to wait.
    ASSERT_TRUE(db.Exec("select id from booking where id='a1' for update"));
    bool noticeSeen = false;
    {
        // Lives only for this deletion. Its counts and the notice are read before the block ends,
        // and it is gone before the test uses the connection again for the rollback.
        CLockWaitEnder ender(db);
        view->OnDeleteBooking();
        EXPECT_GE(ender.Ended(), 1);
        EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
        noticeSeen = ender.NoticeSeen();
    }
    // Releases the row. Without it the second deletion at the end would meet the same lock.
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("1"));
    EXPECT_EQ(view->Grid()->GetRowCount(), 2);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());

    view->OnDeleteBooking();
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_BOOKING_DELETED);
    EXPECT_EQ(logs, QStringList{QStringLiteral("删除")});
}

// A chart still showing where another desk's move took the appointment from
// is refused: the stored appointment is shown again, nothing is written.
TEST_F(BookingViewTest, ChartMoveOfAnAppointmentMovedElsewhereIsRefusedAndReloaded)
{
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    auto view = OpenView();
    Paint(*view);   // today's blocks loaded
    ASSERT_TRUE(db.Exec(QStringLiteral("update booking set doctor='d2', begin='%1 11:00:00', end='%1 11:30:00' where id='a1'").arg(Today())));
    _BOOKING_ITEM item;
    item.id = QStringLiteral("a1");
    item.rowId = QStringLiteral("d1");
    item.begin = QDateTime(QDate::currentDate(), QTime(10, 0), Qt::UTC);
    item.end = QDateTime(QDate::currentDate(), QTime(10, 30), Qt::UTC);
    LUROVIN_NOTIFY notify{view->Chart(), 4005, LUROVIN_ITEM_CHANGED, &item, {}, {}, {}, {}};
    // The old place is what this chart still shows, 09:00 with d1, while the table already says
    // 11:00 with d2. The view can notice the other desk's move only by comparing these fields with
    // the stored row.
    notify.oldRowId = QStringLiteral("d1");
    notify.oldBegin = QDateTime(QDate::currentDate(), QTime(9, 0), Qt::UTC);
    notify.oldEnd = QDateTime(QDate::currentDate(), QTime(9, 30), Qt::UTC);
    EXPECT_EQ(view->OnLurovinNotify(notify), 1);
    EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kChangedElsewhere));
    EXPECT_EQ(db.Value("select concat(doctor,'|',begin) from booking"), QStringLiteral("d2|") + Today() + QStringLiteral(" 11:00:00"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
    // The block must show neither where the user dropped it nor where it was before, but the place
    // now stored, fetched again after the refusal.
    const BookingItemPtr shown = ChartItem(view->Chart(), QStringLiteral("a1"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rowId, QStringLiteral("d2"));
    EXPECT_EQ(shown->begin, QDateTime(QDate::currentDate(), QTime(11, 0), Qt::UTC));

    // From where the appointment is stored the move goes through.
    notify.oldRowId = QStringLiteral("d2");
    notify.oldBegin = QDateTime(QDate::currentDate(), QTime(11, 0), Qt::UTC);
    notify.oldEnd = QDateTime(QDate::currentDate(), QTime(11, 30), Qt::UTC);
    EXPECT_EQ(view->OnLurovinNotify(notify), 0);
    EXPECT_EQ(db.Value("select concat(doctor,'|',begin) from booking"), QStringLiteral("d1|") + Today() + QStringLiteral(" 10:00:00"));
}

// A new holiday entered in the duty schedule editor is shaded at once: the
// chart fetches its range, dated entries with it, again.
TEST_F(BookingViewTest, DatedScheduleChangeReachesTheOpenChart)
{
    auto view = OpenView();
    QStringList seen;
    // Uses the same loader as the view but notes the dated entries each fetch brings. It runs only
    // when the chart asks for a range, so seen also tells whether a fetch took place at all.
    view->Chart()->SetCallbackFunc([&seen](BookingItemList &items, ScheduleList &dated, QString &from, QString &to,
                                           const QString *rowId) {
        const int loaded = BookingListData::LoadChartRange(&CTestBus::BusSend, items, dated, from, to, rowId, QString());
        seen.clear();
        for (const SchedulePtr &entry : std::as_const(dated))
            seen << entry->id;
        return loaded;
    });
    Paint(*view);
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into schedule(id,type,dayofweek,begin,end,worker,valid) "
                                       "values('h1',2,1,'%1 00:00:00','%1 23:00:00','',0)").arg(Today())));
    // The first flag stands for weekly entries, the second for dated ones. h1 is already in the
    // table, so seen staying empty after the paint proves that the chart did not fetch again.
    view->OnSchedulesChanged(true, false);   // a weekly change leaves the loaded range
    Paint(*view);
    EXPECT_TRUE(seen.isEmpty());
    view->OnSchedulesChanged(false, true);
    Paint(*view);
    EXPECT_EQ(seen, QStringList{QStringLiteral("h1")});
}

// The head office's poll: a deletion logged for the branch an appointment
// was moved away from leaves it alone; the chosen branch's and unnamed
// deletions drop their blocks; a registered patient's block is titled with
// the patient's name, as the loader titles it.
TEST_F(BookingViewTest, HeadOfficePollKeepsMovedAppointmentsAndTitlesPatients)
{
    headOffice = true;
    hostNow = QDateTime(QDate::currentDate(), QTime(9, 0));
    auto view = OpenView();
    module->SetSelectedBranch(QStringLiteral("b2"));
    Paint(*view);
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"),
         QStringLiteral("d1"), QStringLiteral("'b2',4"));
    // Without a stored name the block's title can only come from the patient module, which is what
    // the expected 名p0000000001 checks.
    ASSERT_TRUE(db.Exec("update booking set name='' where id='a1'"));
    for (const char *id : {"a2", "a3"})
        view->Chart()->ImportItem(QString::fromLatin1(id), QStringLiteral("d1"), QString(), QStringLiteral("x"), QString(),
                                  Today() + QStringLiteral(" 08:00:00"), Today() + QStringLiteral(" 08:30:00"), QString(), 0);
    // Three deletions, all for the current day: a1 logged for b1 although it is now stored under
    // b2, a2 for the chosen branch b2, and a3 without a branch. a2 and a3 have no row in booking,
    // a1 has one.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into operlog(id,obj_id,token,date,domain) values"
                                       "('l1','a1',%1,'%2 08:50:00','b1'),('l2','a2',%1,'%2 08:51:00','b2'),"
                                       "('l3','a3',%1,'%2 08:52:00','')")
                            .arg(NET_BOOKING_DELETED)
                            .arg(Today())));
    // The second round runs at the same host time over the same log lines. It makes sure that a1,
    // once shown, isn't dropped by the old deletion when that is read again.
    for (int poll = 0; poll < 2; ++poll) {
        PollOnce(*view);
        const BookingItemPtr moved = ChartItem(view->Chart(), QStringLiteral("a1"));
        ASSERT_TRUE(moved) << poll;
        EXPECT_EQ(moved->title, QStringLiteral("名p0000000001"));
        EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("a2")));
        EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("a3")));
    }
}

// The registration returns an id both times; what differs is whether the booking can be updated
// with it. As long as that fails, the row must go on showing a temporary patient and nobody may be
// told.
TEST_F(BookingViewTest, TemporaryPatientRegistersIntoRowAndBookingOnlyWhenStored)
{
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    ASSERT_TRUE(db.Exec("update booking set mobile='139'"));
    newPatient = QStringLiteral("p0000000009");
    ASSERT_TRUE(db.AddSavedPatients({newPatient}));   // the registration made his row
    auto view = OpenView();
    view->Grid()->SetFocusCell(1, 0);

    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    view->OnRegister();
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kFailed)});
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_EQ(view->Grid()->GetCellName(1, 1), QString());

    view->OnRegister();
    // The temporary patient's name and mobile from the booking are handed to the registration, so
    // they needn't be typed again.
    EXPECT_EQ(seeds.last(), QStringLiteral("名字a1|139"));
    // Registering also counts as arriving: missed goes from 1 to 0 together with the new patient
    // id.
    EXPECT_EQ(db.Value("select concat(patient,'|',missed) from booking"), QStringLiteral("p0000000009|0"));
    EXPECT_EQ(view->Grid()->GetCellName(1, 1), newPatient);
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().data, BookingChanges::AppointmentRecord(QStringLiteral("a1"), Today() + QStringLiteral(" 09:00:00")));
}

// Sends records as another client would, changing the table first where the view has to read the
// new state. The steps build on each other: a2 starts out tomorrow, comes into today's list, moves
// out again and is finally deleted.
TEST_F(BookingViewTest, ChangeRecordsKeepGridChartAndPanelCurrent)
{
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    Book(QStringLiteral("a1"), QStringLiteral("p0000000001"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    Book(QStringLiteral("a2"), QStringLiteral("p0000000001"), tomorrow, QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    auto view = OpenView();
    Paint(*view);
    CGridCtrl *grid = view->Grid();
    // The record points into the byte array it is given, so the arrays have to be named variables
    // that outlive the call.
    auto record = [](uint16_t code, const QByteArray &data) { return NET_RECORD{code, data.constData(), uint32_t(data.size())}; };

    // Another day's appointment: rewritten in place when listed, never added.
    QByteArray a2 = BookingChanges::AppointmentRecord(QStringLiteral("a2"), QString());
    view->OnNetRecord(record(NET_BOOKING_CHANGED, a2));
    // Heading and a1: the record about tomorrow's a2 adds no row.
    EXPECT_EQ(grid->GetRowCount(), 2);
    ASSERT_TRUE(db.Exec(QStringLiteral("update booking set date='%1', begin='%1 08:00:00', end='%1 08:30:00' where id='a2'").arg(Today())));
    view->OnNetRecord(record(NET_BOOKING_ADDED, a2));
    EXPECT_EQ(Column(grid, 0, true), (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
    // a2 goes back to tomorrow but already has a row. That row stays and takes over the new note,
    // so the grid keeps heading plus two.
    ASSERT_TRUE(db.Exec(QStringLiteral("update booking set note='改' , date='%1', begin='%1 08:00:00' where id='a2'").arg(tomorrow)));
    view->OnNetRecord(record(NET_BOOKING_CHANGED, a2));
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetItemText(1, 8), QStringLiteral("改"));
    EXPECT_TRUE(ChartItem(view->Chart(), QStringLiteral("a2")));

    // A registration marks today's rows only.
    QByteArray registration(68, '\0');
    registration += QByteArray("p0000000001");
    registration.resize(68 + 34, '\0');
    view->OnNetRecord(record(NET_PATIENT_REGISTRATION_CHANGED, registration));
    // Both rows belong to this patient, but a2 is tomorrow's by now, so only a1 gets the tick.
    EXPECT_EQ(Column(grid, 1), (QStringList{QString(), QStringLiteral("√")}));

    // The row of a2 is still in the table. The view takes it out of grid and chart on the word of
    // the record alone.
    view->OnNetRecord(record(NET_BOOKING_DELETED, a2));
    EXPECT_EQ(Column(grid, 0, true), QStringList{QStringLiteral("a1")});
    EXPECT_FALSE(ChartItem(view->Chart(), QStringLiteral("a2")));
}

// The panel lists only rows still marked missed, so a2, set to 0, is left out. The colour of a1 is
// then checked one second before and one second after its begin at 09:00: white first, red once
// the time has passed.
TEST_F(BookingViewTest, PanelListsTodaysMissedAndColoursThosePastTheirTime)
{
    Book(QStringLiteral("a1"), QStringLiteral("0"), Today(), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"));
    Book(QStringLiteral("a2"), QStringLiteral("0"), Today(), QStringLiteral("10:00:00"), QStringLiteral("10:30:00"));
    ASSERT_TRUE(db.Exec("update booking set missed=0 where id='a2'"));
    CFormNoArrival panel(*module, nullptr);
    ASSERT_EQ(Column(panel.Grid(), 0, true), QStringList{QStringLiteral("a1")});
    EXPECT_TRUE(panel.ClockRuns());
    struct Tick {
        QTime now;
        QColor colour;
    };
    for (const Tick &tick : {Tick{QTime(8, 59, 59), Qt::white}, Tick{QTime(9, 0, 1), QColor(255, 200, 200)}}) {
        // The clock reads the loop's current entry by reference. It is replaced in each round and
        // removed in TearDown, so it isn't used after its entry is gone. OnTimer is called by hand
        // instead of waiting for the panel's own clock.
        BookingClock::Set([&] { return QDateTime(QDate::currentDate(), tick.now); });
        panel.OnTimer();
        EXPECT_EQ(panel.Grid()->GetItemBkColour(1, 3), tick.colour) << tick.now.toString().toStdString();
    }
}

// One booking is stored for each ticked doctor. Saved speaks only about the doctor in whose row
// the meeting was drawn: with d2 ticked and d1 not, one row is stored, yet Saved is false and the
// item gets no id. With nobody ticked the dialog still closes as accepted and stores nothing.
TEST_F(BookingViewTest, PatientFreeDialogBooksTickedDoctorsTogether)
{
    struct Case {
        QStringList ticked;   // doctors ticked besides the preset one's state
        bool ownTicked;
        int rows;
        bool saved;
    };
    const Case cases[] = {
        {{QStringLiteral("d2"), QStringLiteral("d3")}, true, 3, true},
        {{QStringLiteral("d2")}, false, 1, false},
        {{}, false, 0, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.Exec("delete from booking"));
        fakes.sent.clear();
        // The dialog works on this item by reference and writes the new id into it, so each case
        // needs a fresh one with an empty id.
        _BOOKING_ITEM item = DrawnMeeting();
        CDlgBooking2 dialog(*module, item, nullptr);
        CGridCtrl *doctors = dialog.Doctors();
        for (int row = 1; row < doctors->GetRowCount(); ++row) {
            const QString id = doctors->GetCellName(row, 1);
            // d1 is preset by the item's row, so its tick is set to the case's choice explicitly
            // instead of being left as it was found.
            doctors->GetCellAs<CGridCellCheck>(row, 0)->SetCheck(id == QLatin1String("d1") ? c.ownTicked : c.ticked.contains(id));
        }
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The name 会议 isn't given by the test. It comes from the booking item whose tag matches
        // the kind "03;".
        EXPECT_EQ(db.Value("select count(*) from booking where patient='' and name='会议' and begin='2024-03-05 14:00:00'"),
                  QString::number(c.rows));
        EXPECT_EQ(fakes.sent.size(), c.rows);
        EXPECT_EQ(dialog.Saved(), c.saved);
        if (c.saved)
            EXPECT_EQ(db.Value(QStringLiteral("select doctor from booking where id='%1'").arg(item.id)), QStringLiteral("d1"));
        else
            EXPECT_TRUE(item.id.isEmpty());
    }
}

TEST_F(BookingViewTest, PatientFreeDialogStoresNoDoctorWhenOneInsertFails)
{
    // Each new id is the same, so the second doctor's insert collides with the first one's.
    bus.AddHandler(PM_DB_NEW_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("same"); });
    _BOOKING_ITEM item = DrawnMeeting();
    CDlgBooking2 dialog(*module, item, nullptr);
    // Row 2 is ticked besides the preset doctor, so two inserts are needed. The first one succeeds
    // by itself, and the count of 0 below shows that it is undone when the second fails.
    dialog.Doctors()->GetCellAs<CGridCellCheck>(2, 0)->SetCheck(true);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kFailed)});
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_FALSE(dialog.Saved());
}

// Both commands are tried without and with their right: the refusal has to be one message box, and
// the permitted call has to open a window and show no box.
TEST_F(BookingViewTest, ItemTypeAndScheduleCommandsNeedTheirRights)
{
    auto view = OpenView();
    struct Case {
        void (CFormBookingList::*command)();
        int right;
    };
    for (const Case &c : {Case{&CFormBookingList::OnItemTypes, 804}, Case{&CFormBookingList::OnSchedule, 805}}) {
        boxes.clear();
        fakes.heldRights.remove(c.right);
        (view.get()->*c.command)();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("对不起，您无此权限!")}) << c.right;
        boxes.clear();
        fakes.heldRights << c.right;
        // With the right its editor opens; it is closed as soon as it shows.
        QString opened;
        // Queued before the command, because the command doesn't return while its dialog is open.
        // The dialog's own event loop runs this, notes the title and closes it. If no dialog
        // opens, the title stays empty and the check below fails.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->windowTitle();
                modal->close();
            }
        });
        (view.get()->*c.command)();
        EXPECT_TRUE(boxes.isEmpty()) << c.right;
        EXPECT_FALSE(opened.isEmpty()) << c.right;
    }
}
