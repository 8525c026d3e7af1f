// The search, remote refresh and one-doctor week dialogs offscreen against
// the fixture server: the statement each search scope builds and what it
// finds, a refresh answered, answered empty or not at all, and a block moved
// in the week dialog reaching the list view's chart through its owner.
#include "bookingviewsfixture.h"

#include "cdlgremoterefresh.h"
#include "cdlgsearch.h"
#include "cdlgsingletable.h"
#include "lurovin.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>


namespace {

// Each row differs where a search scope looks: b1 has a known patient, b2 has patient '0' with
// only a name and mobile, and b3 has an empty patient. The handlers answer what the dialogs ask on
// the bus.
class BookingSearchTest : public BookingViewsTest {
protected:
    void SetUp() override
    {
        BookingViewsTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // inserts would still run.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,mobile,doctor,date,begin,end,section,confirmed,missed) values"
                            "('b1','p1','','','d1','2026-03-03','2026-03-03 08:00:00','2026-03-03 09:00:00','',0,1),"
                            "('b2','0','临客','139','d2','2026-03-04','2026-03-04 10:00:00','2026-03-04 10:30:00','s1',1,0),"
                            "('b3','','会议','','d1','2026-03-05','2026-03-05 10:00:00','2026-03-05 11:00:00','s1',0,1)"));
        fakes.staffNames["d1"] = QStringLiteral("李医生");
        // Reads the member when asked, so a test may change current before it opens a dialog.
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_CURRENT>(b) = current; });
        // A key other than p1 leaves the answer string as it was; the pick of "nobody" counts on
        // that.
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
            if (QByteArray(BusArgA<PM_PATIENT_GET_NAME>(a)) == "p1")
                *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("张三");
        });
        // The signed-in user is d2, so with right 807 held the search is expected to find b2
        // alone.
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("d2"); });
    }

    // Runs the dialog's own statement and keeps the first column, which is the id under select *.
    // The ids stay in the statement's order, by begin, so b1 comes before b2.
    QStringList Found(const QString &sql)
    {
        QStringList ids;
        for (const QStringList &row : db.Rows(sql))
            ids << row.value(0);
        return ids;
    }

    PATIENT_ID_NAME current{QStringLiteral("p1"), QStringLiteral("张三")};
};

} // namespace

TEST_F(BookingSearchTest, EachScopeBuildsItsConditionsAndFindsItsAppointments)
{
    struct Case {
        const char *patient;  // radio of the patient scope
        QString name, mobile;
        bool oneDoctor;
        bool dates;
        bool ownOnly;         // right 807
        QString message;      // empty: accepted
        QStringList found;
    };
    // b3 is missing even from allPatients because its patient is empty. For temporary, a matching
    // name is enough: 临客 with mobile 000 still finds b2. A name with quotes in it must stay plain
    // text; taken as part of the condition it would match other rows.
    const Case cases[] = {
        {"allPatients", {}, {}, false, false, false, {}, {"b1", "b2"}},
        {"currentPatient", {}, {}, false, false, false, {}, {"b1"}},
        {"temporary", {}, QStringLiteral("139"), false, false, false, {}, {"b2"}},
        {"temporary", QStringLiteral("临客"), QStringLiteral("000"), false, false, false, {}, {"b2"}},
        {"temporary", QStringLiteral("x' or '1'='1"), {}, false, false, false, {}, {}},
        {"temporary", {}, {}, false, false, false, QStringLiteral("患者姓名和患者手机不能同时为空！"), {}},
        {"knownPatient", {}, {}, false, false, false, QStringLiteral("请通过快捷查询指定患者！"), {}},
        {"allPatients", {}, {}, true, false, false, {}, {"b2"}},
        {"allPatients", {}, {}, false, true, false, {}, {"b1"}},
        {"allPatients", {}, {}, false, false, true, {}, {"b2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.patient) + " " + c.name.toStdString() + c.mobile.toStdString());
        // Set before the dialog is built, so that whatever it reads while constructing already
        // belongs to this case.
        fakes.heldRights = c.ownOnly ? QSet<int>{807} : QSet<int>{};
        boxes.clear();
        CDlgSearch dialog;
        Field<QRadioButton>(&dialog, c.patient)->setChecked(true);
        Field<QLineEdit>(&dialog, "name")->setText(c.name);
        Field<QLineEdit>(&dialog, "mobile")->setText(c.mobile);
        if (c.oneDoctor) {
            Field<QRadioButton>(&dialog, "oneDoctor")->setChecked(true);
            // Entry 1 has to stand for d2, since the case expects b2 alone.
            Field<QComboBox>(&dialog, "doctor")->setCurrentIndex(1);
        }
        if (c.dates) {
            Field<QRadioButton>(&dialog, "someDates")->setChecked(true);
            Field<QDateEdit>(&dialog, "from")->setDate(QDate(2026, 3, 1));
            // Both ends belong to the range: b1 on 3 March is found with an end of 3 March, b2 on
            // the 4th is not.
            Field<QDateEdit>(&dialog, "to")->setDate(QDate(2026, 3, 3));
        }
        dialog.accept();
        // value(0) is an empty string when no box came up, so one comparison covers accepted and
        // refused cases.
        EXPECT_EQ(boxes.value(0), c.message);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.message.isEmpty());
        if (!c.message.isEmpty())
            continue;
        EXPECT_EQ(Found(dialog.Sql()), c.found) << dialog.Sql().toStdString();
    }
    // The last case held 807, which would narrow the statement whose exact text is compared below.
    fakes.heldRights = {};
    CDlgSearch all;
    Field<QRadioButton>(&all, "allPatients")->setChecked(true);
    all.accept();
    // Each scope left open puts in 1=1, so the number of conditions stays the same; patient!='' is
    // what keeps b3 out.
    EXPECT_EQ(all.Sql(), QStringLiteral("select * from booking where 1=1 and 1=1 and 1=1 and 1=1 and patient!='' order by begin"));
}

// Hands the pick to OnPatientPicked directly, without opening the quick search. The failed pick
// comes first, to show that the dialog still takes a good one after it.
TEST_F(BookingSearchTest, PatientPickedInTheQuickSearchIsSearchedByItsId)
{
    CDlgSearch dialog;
    Field<QRadioButton>(&dialog, "knownPatient")->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QWidget *>(QStringLiteral("search"))->isEnabled());
    EXPECT_FALSE(Field<QLineEdit>(&dialog, "name")->isEnabled());
    dialog.OnPatientPicked(2007, QStringLiteral("nobody"));
    EXPECT_EQ(boxes.value(0), QStringLiteral("没有找到患者！请重新输入!"));
    dialog.OnPatientPicked(2007, QStringLiteral("p1"));
    EXPECT_EQ(Field<QLineEdit>(&dialog, "pickedName")->text(), QStringLiteral("张三"));
    dialog.accept();
    EXPECT_EQ(Found(dialog.Sql()), QStringList{"b1"});
}

// The test plays the remote side: OnOK sends the request over the bus, and syncRefreshDone is
// called by hand with the result. Imported rows come from the test database, where b2 is the one
// that fits the doctor and dates.
TEST_F(BookingSearchTest, RemoteRefreshImportsOnlyWhatItsOwnStatementFindsAfterAnAnswer)
{
    QList<QByteArray> requests;
    // Only notes the request and gives no answer, so the dialog stays waiting until the test calls
    // syncRefreshDone.
    bus.AddHandler(PM_SYNC_REFRESH, [&](intptr_t a, intptr_t) {
        const auto *request = BusArgA<PM_SYNC_REFRESH>(a);
        requests << QByteArray(request->key) + '|' + QByteArray(request->where);
    });
    // A minute is long enough that the guard cannot end the answered requests below.
    CDlgRemoteRefresh::SetGuardMs(60000);
    CLurovin chart; // showing the week of the answer
    chart.resize(900, 300);
    chart.InsertRow(QStringLiteral("王医生"), QStringLiteral("d2"), false);
    QStringList loaded;
    // Adds no items of its own, so whatever the chart holds later was imported by the dialog.
    chart.SetCallbackFunc([&](BookingItemList &, ScheduleList &, QString &from, QString &to, const QString *) {
        loaded << from + QLatin1Char('/') + to;
        return 1;
    });
    chart.Goto(QDate(2026, 3, 4));
    chart.show();
    chart.viewport()->repaint();
    QApplication::processEvents();
    chart.viewport()->repaint();
    // Stops here if the paints and events above never made the chart load its week.
    ASSERT_FALSE(loaded.isEmpty());
    CDlgRemoteRefresh dialog(nullptr, &chart);
    QPushButton *start = Button(&dialog, "开始远程请求");
    auto status = [&] { return Field<QLabel>(&dialog, "status")->text(); };

    dialog.OnOK();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择医生！"));
    EXPECT_TRUE(requests.isEmpty());

    dialog.findChild<QComboBox *>()->setCurrentIndex(1);
    // Found in the order they were created: start date first, then end date, as the request text
    // below confirms.
    auto dates = dialog.findChildren<QDateEdit *>();
    dates[0]->setDate(QDate(2026, 3, 1));
    dates[1]->setDate(QDate(2026, 3, 7));
    struct Case {
        int result;
        QString status;
        int imported;
    };
    // Result 0 has to come before 1: once b2 is imported, an empty chart could no longer show that
    // 0 imports nothing.
    for (const Case &c : {Case{0, QStringLiteral("请求已完成！"), 0}, Case{1, QStringLiteral("请求已完成！"), 1}}) {
        dialog.OnOK();
        EXPECT_EQ(status(), QStringLiteral("请求处理中..."));
        EXPECT_FALSE(start->isEnabled());
        dialog.Remote()->syncRefreshDone(QStringLiteral("booking"), c.result);
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(start->isEnabled());
        // Fatal, because first() below needs an item in the list.
        ASSERT_EQ(chart.GetItems()->size(), c.imported) << loaded.join(' ').toStdString();
    }
    EXPECT_EQ(requests.value(0), QByteArray("booking|select * from booking where section!='' and doctor='d2' "
                                            "and date>='2026-03-01' and date<='2026-03-07'"));
    const BookingItemPtr item = chart.GetItems()->first();
    EXPECT_EQ(item->id, QStringLiteral("b2"));
    EXPECT_EQ(item->title, QStringLiteral("临客"));
    // b2 is stored with confirmed 1 and missed 0, which gives both flags.
    EXPECT_EQ(item->flags, ITEM_CONFIRMED | ITEM_ARRIVED);

    // No answer: the dialog's own guard ends the request.
    CDlgRemoteRefresh::SetGuardMs(20);
    dialog.OnOK();
    QElapsedTimer clock;
    clock.start();
    // Handles events so that the guard can run out. The limit of five seconds turns a guard that
    // never ends into failed checks instead of a hang.
    while (!start->isEnabled() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(status(), QStringLiteral("请求超时！"));
    EXPECT_TRUE(start->isEnabled());
    // A late answer changes nothing.
    dialog.Remote()->syncRefreshDone(QStringLiteral("booking"), 1);
    EXPECT_EQ(status(), QStringLiteral("请求超时！"));
}

namespace {

// Stands in for the list view: saves a moved block by putting it into its own chart.
struct ListViewOwner : ILurovinOwner {
    // Not owned. It must be set before a notification arrives, and the chart must outlive the
    // dialog that notifies.
    CLurovin *main = nullptr;
    std::vector<int> codes;
    int OnLurovinNotify(const LUROVIN_NOTIFY &notify) override
    {
        // Noted before the filter, so the test can check that the change is the very first
        // notification.
        codes.push_back(notify.code);
        if (notify.code == LUROVIN_ITEM_CHANGED && notify.item) {
            const _BOOKING_ITEM &item = *notify.item;
            // Carries the id of a block the chart already holds; the test expects the import to
            // replace it and leave one item, not two.
            main->ImportItem(item.id, item.rowId, item.patientId, item.title, item.kind,
                             item.begin.toString("yyyy-MM-dd HH:mm:ss"), item.end.toString("yyyy-MM-dd HH:mm:ss"),
                             item.note, item.flags);
        }
        return 0;
    }
};

// Follows Qt's rules for a drag: a move names no button but still holds the left one down, while a
// release names the left button and holds none. sendEvent returns only after delivery, so the
// event may live on the stack.
void Mouse(QWidget *viewport, QEvent::Type type, const QPoint &pt)
{
    QMouseEvent e(type, QPointF(pt), viewport->mapToGlobal(QPointF(pt)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

TEST_F(BookingSearchTest, BlockMovedInTheWeekDialogReachesTheListViewsChart)
{
    CLurovin main;
    main.resize(900, 400);
    main.SetBeginEndHour(7, 21);
    main.AddTab(QStringLiteral("01"), QStringLiteral("洁牙"), 0xff, 30);
    main.AddSchedule(QStringLiteral("w"), SCHEDULE_WEEKLY, 3, false, {}, QStringLiteral("12:00"), QStringLiteral("13:00"));
    QList<QString> askedRows;
    // Notes who asked: "-" for no row, or the row id. The week dialog is expected to ask here for
    // d1 alone.
    main.SetCallbackFunc([&](BookingItemList &items, ScheduleList &, QString &, QString &, const QString *rowId) {
        askedRows << (rowId ? *rowId : QStringLiteral("-"));
        // Fills only an empty list, so a repeated load does not add b1 twice.
        if (items.isEmpty()) {
            auto item = std::make_shared<_BOOKING_ITEM>();
            item->id = QStringLiteral("b1");
            item->rowId = QStringLiteral("d1");
            item->title = QStringLiteral("张三");
            // In UTC like the time compared at the end; otherwise an unmoved block might look
            // moved.
            item->begin = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC);
            item->end = QDateTime(QDate(2026, 3, 3), QTime(10, 0), Qt::UTC);
            items << item;
        }
        return 1;
    });
    main.InsertRow(QStringLiteral("李医生"), QStringLiteral("d1"), false);
    main.Goto(QDate(2026, 3, 3));
    main.show();
    main.viewport()->repaint();
    ListViewOwner owner;
    owner.main = &main;
    // A full-time doctor: his week is open unless the schedule closes it.
    bus.AddHandler(PM_STAFF_GET_SORT, [](intptr_t, intptr_t b) { *BusArgB<PM_STAFF_GET_SORT>(b) = 0x401; });

    // 2 March 2026 is a Monday, so the block on Tuesday the 3rd lies in the week shown. The dialog
    // is declared after main and owner and is therefore destroyed before them.
    CDlgSingleTable dialog(nullptr, QStringLiteral("d1"), QDate(2026, 3, 2), &main, &owner);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("李医生"));
    CLurovin *week = dialog.Chart();
    EXPECT_TRUE(week->Properties() & LUROVIN_WEEK_VIEW);
    dialog.show();
    week->viewport()->repaint();
    QApplication::processEvents();
    week->viewport()->repaint();
    EXPECT_TRUE(askedRows.contains(QStringLiteral("d1")));
    ASSERT_EQ(week->GetItems()->size(), 1);
    const QRect block = week->GetItems()->first()->rect;
    // The drag starts from the painted rectangle, so without one the mouse events would hit
    // nothing.
    ASSERT_FALSE(block.isNull());

    const QPoint from = block.center();
    // Starting at the centre, a full height plus 12 pixels ends below the old rectangle, far
    // enough to change the time.
    const QPoint to = from + QPoint(0, block.height() + 12);
    Mouse(week->viewport(), QEvent::MouseButtonPress, from);
    Mouse(week->viewport(), QEvent::MouseMove, (from + to) / 2);
    Mouse(week->viewport(), QEvent::MouseMove, to);
    Mouse(week->viewport(), QEvent::MouseButtonRelease, to);
    ASSERT_FALSE(owner.codes.empty());
    EXPECT_EQ(owner.codes.front(), LUROVIN_ITEM_CHANGED);
    const QDateTime moved = week->GetItems()->first()->begin;
    // The exact time depends on pixels, so the test asks only that it changed and that both charts
    // agree on it.
    EXPECT_NE(moved, QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(main.GetItems()->size(), 1);
    EXPECT_EQ(main.GetItems()->first()->begin, moved);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(' ').toStdString();
}
