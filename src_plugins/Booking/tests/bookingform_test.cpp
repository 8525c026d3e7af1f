// The appointment list form offscreen against the fixture server, with the
// patient, staff, rights and messaging modules faked: the week's blocks, a
// save that moves only the same patient's appointment, temporary patients
// from booking to registration, and which packets reload the week.
#include "bookingviewsfixture.h"
#include "logintransaction.h"

#include "bookingchanges.h"
#include "cdlgtmppatient.h"
#include "ckvbookingform.h"
#include "gridctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include <memory>

namespace {

// The shown week is 2026-03-02 to 2026-03-08, and grid column c is kMonday plus c - 1 days, so
// 2026-03-03 is column 2. Rows 0 and 1 are headings; with 30-minute slots row r starts at 07:00
// plus r - 2 half hours, so row 4 is 08:00 and row 8 is 10:00. The row and column numbers in the
// tests below follow from this.
const QDate kMonday(2026, 3, 2);

// The fakes answer from the members below at the moment they are asked, so a test steers the form
// by changing current, now or fakes.heldRights, and reads what the form asked of other modules
// from selected, registered and logs. Appointments are put in with Book, the form is made by Open,
// and Select plays the user's click.
class BookingFormTest : public BookingViewsTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base returns from the base's SetUp only, hence the check before
        // the database is used here.
        BookingViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        // A save looks for its patient in the save's transaction.
        ASSERT_TRUE(db.Exec("CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY) ENGINE=InnoDB"));
        // p1, p2 and p9 are the patients the tests book for; pNew is the id the registration fake
        // below hands out.
        ASSERT_TRUE(db.Exec("insert into patient values('p1'),('p2'),('p9'),('pNew')"));
        // 801 is the one a temporary patient needs: the test for it takes 801 away and expects no
        // dialog.
        fakes.heldRights = {801, 802};
        bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_CURRENT>(b) = current; });
        // An id missing from patientNames gets an empty name, as QMap::value returns a default
        // one.
        bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) {
            *BusArgB<PM_PATIENT_GET_NAME>(b) = patientNames.value(QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a)));
        });
        // Id and name, as the patient module answers.
        bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [](intptr_t, intptr_t b) {
            // Two elements are written, so the asker has to pass an array of at least two strings.
            BusArgB<PM_PATIENT_GET_LAST_DOCTOR>(b)[0] = QStringLiteral("d1");
            BusArgB<PM_PATIENT_GET_LAST_DOCTOR>(b)[1] = QStringLiteral("李医生");
        });
        bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) { selected << QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a)); });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });
        bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) { *BusArgA<PM_HOST_NOW>(a) = now; });
        // The list receives pointers into terms, which stay valid only while that vector is
        // neither resized nor reassigned.
        bus.AddHandler(PM_TERM_LIST, [this](intptr_t, intptr_t b) {
            for (TERM_ITEM &term : terms)
                BusArgB<PM_TERM_LIST>(b)->push_back(&term);
        });
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            if (LogLineInTransaction(BusArgA<PM_LOG_WRITE>(a)))
                logs << QStringLiteral("%1|%2").arg(QString::fromUtf8(BusArgA<PM_LOG_WRITE>(a)->oper)).arg(BusArgA<PM_LOG_WRITE>(a)->token);
        });
        bus.AddHandler(PM_PATIENT_REGISTER_VISIT, [this](intptr_t a, intptr_t b) {
            // The second argument carries the doctor in and the new patient's id out, so it is
            // recorded before it is overwritten. With a null first argument there is nobody new to
            // register: the record starts with "-" and the string is left as it was.
            registered << (a ? BusArgA<PM_PATIENT_REGISTER_VISIT>(a)->name : QStringLiteral("-")) + QLatin1Char('|') + *BusArgB<PM_PATIENT_REGISTER_VISIT>(b);
            if (a)
                *BusArgB<PM_PATIENT_REGISTER_VISIT>(b) = QStringLiteral("pNew");
        });
        // Changing this moves every row number used in the tests.
        module->Options().precision = 30;
        module->Options().bTodayFirst = false;
        terms = {{"t1", "初诊", "", 25, 1}, {"t2", "带片子", "", 25, 2}};
    }

    void TearDown() override
    {
        // The form has to go while the modules, the database and the bus it works with are still
        // up.
        form.reset();
        BookingViewsTest::TearDown();
    }

    void Open()
    {
        // Calling Open again replaces the form, so a loop starts each round without the selection
        // and the current appointment of the round before.
        form = std::make_unique<CKvBookingForm>();
        form->resize(900, 700);
        form->OnInitialUpdate();
        // Pins the week to fixed dates, whatever day the tests run on.
        form->SetFirstDay(kMonday);
    }

    // begin holds date and time, end only a time on the same day: "2026-03-03 08:00" and "09:00"
    // store the date 2026-03-03 with 08:00:00 to 09:00:00 on it. Patient "0" with a name is a
    // temporary patient; missed 0 is one who has arrived. operator and time_mark are left out, so
    // a value found there later comes from a save.
    void Book(const char *id, const char *patient, const char *name, const char *begin, const char *end, int missed = 1)
    {
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,name,doctor,date,begin,end,missed) values"
                                           "('%1','%2','%3','d1','%4','%4 %5:00','%4 %6:00',%7)")
                                .arg(id, patient, name, QString::fromUtf8(begin).left(10),
                                     QString::fromUtf8(begin).mid(11), QString::fromUtf8(end), QString::number(missed))));
    }

    // Selects rows top-bottom of a day column as the user would.
    void Select(int top, int bottom, int col)
    {
        // The range is in place before OnCellSelected runs, as it would be after a real click.
        // Both end rows count: rows 4 to 6 are the slots from 08:00 to 09:30.
        form->Grid()->SetFocusCell(top, col);
        form->Grid()->SetSelectedRange(top, col, bottom, col);
        form->OnCellSelected(top, col);
    }

    QString PatientShown() const { return form->findChild<QLineEdit *>(QStringLiteral("patient"))->text(); }

    std::unique_ptr<CKvBookingForm> form;
    PATIENT_ID_NAME current{QStringLiteral("p1"), QStringLiteral("张三")};
    // p1 and p9 share a name on purpose: code that matched patients by name instead of id would
    // pick the wrong appointment.
    QMap<QString, QString> patientNames{{"p1", "张三"}, {"p2", "李四"}, {"p9", "张三"}};
    // 2026-03-03 08:00, the time a save is expected to write as time_mark.
    QDateTime now{kMonday.addDays(1), QTime(8, 0)};
    std::vector<TERM_ITEM> terms;
    QStringList logs, selected, registered;
};

} // namespace

TEST_F(BookingFormTest, WeekBlocksListEveryAppointmentOfACellOnceInDrawingOrder)
{
    // a1 covers rows 4 and 5, a2 rows 4 to 6. They overlap, so they form one block, and row 6
    // lists a1 as well although a1 ends at 09:00.
    Book("a1", "p2", "", "2026-03-03 08:00", "09:00");
    Book("a2", "0", "临客", "2026-03-03 08:00", "09:30");
    // Runs from 06:00 to 07:30 while the grid starts at 07:00, so only its last half hour, row 2,
    // can be drawn.
    Book("a3", "p1", "", "2026-03-04 06:00", "07:30", 0);
    Book("a4", "p1", "", "2026-03-09 08:00", "09:00"); // next week
    Open();
    CGridCtrl *grid = form->Grid();
    // Two heading rows and 28 half hours, 07:00 to 21:00.
    ASSERT_EQ(grid->GetRowCount(), 2 + 28);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("2"));
    for (int row : {4, 5, 6}) {
        EXPECT_EQ(grid->GetItemText(row, 2), QStringLiteral("李四,临客")) << row;
        EXPECT_EQ(grid->GetCellName(row, 2), QStringLiteral("a1,a2")) << row;
    }
    EXPECT_EQ(grid->GetMergedRange(5, 2).minRow, 4);
    EXPECT_EQ(grid->GetMergedRange(5, 2).maxRow, 6);
    EXPECT_EQ(grid->GetItemBkColour(4, 2), QColor(88, 145, 250));
    // Before the start hour: from the first slot row, on its own day; arrived colour wins.
    EXPECT_EQ(grid->GetItemText(2, 3), QStringLiteral("张三"));
    EXPECT_EQ(grid->GetItemBkColour(2, 3), QColor(88, 250, 100));
    EXPECT_EQ(grid->GetItemText(2, 2), QString());
    // a4 is on the Monday after, at the same hour; without a limit to the shown week it could turn
    // up in row 4.
    for (int c = 1; c <= 7; ++c)
        EXPECT_NE(grid->GetCellName(4, c), QStringLiteral("a4"));

    // A temporary appointment shows its own name and leaves the current patient alone.
    Select(4, 4, 2);
    ASSERT_EQ(form->Appointments()->count(), 2);
    EXPECT_EQ(form->Current().GetId(), QStringLiteral("a1"));
    // Opening a1 asks the patient module to make p2 current. The same check after the move to a2
    // shows that no second request went out for the temporary patient.
    EXPECT_EQ(selected, QStringList{"p2"});
    form->Appointments()->setCurrentRow(1);
    EXPECT_EQ(form->Current().GetId(), QStringLiteral("a2"));
    EXPECT_EQ(PatientShown(), QStringLiteral("临客"));
    EXPECT_EQ(selected, QStringList{"p2"});
}

TEST_F(BookingFormTest, SavingMovesOnlyTheSamePatientsAppointment)
{
    Book("x", "p1", "", "2026-03-03 08:00", "09:00");
    Book("y", "p9", "", "2026-03-04 08:00", "09:00"); // a namesake
    Open();
    // x fills rows 4 and 5; taking in row 6 as well asks for an end at 09:30 instead of 09:00.
    Select(4, 6, 2);
    form->OnSave();
    // The id stays x, so the row was changed and not replaced. The time_mark equals the start only
    // because now is 08:00 on that day too.
    EXPECT_EQ(db.Rows("select id, begin, end, operator, time_mark from booking where patient='p1'"),
              (QList<QStringList>{{"x", "2026-03-03 08:00:00", "2026-03-03 09:30:00", "u1", "2026-03-03 08:00:00"}}));
    // The log line's token is the code of the change; the save itself sends no packet.
    EXPECT_EQ(logs, QStringList{QStringLiteral("修改|%1").arg(NET_BOOKING_CHANGED)});
    EXPECT_TRUE(fakes.sent.isEmpty());

    // This slot belongs to p9, but the select fake only records the request, so p1 is still the
    // current patient. The save must therefore leave p9's row alone and give p1 an appointment of
    // its own; x, on another day, stays too, which makes three rows at the end.
    Select(4, 4, 3);
    ASSERT_EQ(form->Appointments()->item(0)->text(), QStringLiteral("张三"));
    form->OnSave();
    EXPECT_EQ(db.Value("select count(*) from booking where patient='p9'"), QStringLiteral("1"));
    EXPECT_EQ(db.Rows("select begin, doctor from booking where patient='p1' and id!='x'"),
              (QList<QStringList>{{"2026-03-04 08:00:00", "d1"}}));
    EXPECT_EQ(form->Grid()->GetItemText(4, 3), QStringLiteral("张三,张三"));

    // Without a slot selected nothing is stored.
    boxes.clear();
    // Rows 0 and 1 are both headings, so the range contains no time slot.
    form->Grid()->SetSelectedRange(0, 1, 1, 1);
    form->OnSave();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择一个有效的预约时间段！"));
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("3"));
}

// With a temporary patient's appointment shown, 保 存 changes that
// appointment: it is never booked again for the current patient, nor for
// nobody when there is none.
TEST_F(BookingFormTest, SavingWhileATemporaryAppointmentIsShownChangesThatAppointment)
{
    for (const bool withCurrent : {true, false}) {
        SCOPED_TRACE(withCurrent);
        ASSERT_TRUE(db.Exec("delete from booking"));
        Book("t", "0", "临客", "2026-03-03 08:00", "09:00");
        // An empty PATIENT_ID_NAME stands for no current patient. It is set before Open so that
        // the new form never sees the other round's patient.
        current = withCurrent ? PATIENT_ID_NAME{QStringLiteral("p1"), QStringLiteral("张三")} : PATIENT_ID_NAME{};
        Open();
        Select(4, 5, 2);
        ASSERT_EQ(form->Current().GetId(), QStringLiteral("t"));
        ASSERT_EQ(PatientShown(), QStringLiteral("临客"));
        form->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("改约"));
        form->OnSave();
        // Comparing the whole table catches a second row as well as a changed patient or time;
        // only the note may differ from what Book stored.
        EXPECT_EQ(db.Rows("select id, patient, name, note, begin, end from booking"),
                  (QList<QStringList>{{"t", "0", "临客", "改约", "2026-03-03 08:00:00", "2026-03-03 09:00:00"}}));
    }
    // An empty cell without a current patient books nobody.
    boxes.clear();
    // Row 10 of column 4 is 2026-03-05 11:00, a free slot. The loop's last round left current
    // empty.
    Select(10, 10, 4);
    form->OnSave();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择一个患者！")});
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("1"));
}

// The entry panel shows an appointment another desk then moves or deletes:
// the panel's save is told and writes, logs and announces nothing.
TEST_F(BookingFormTest, SavingAnAppointmentMovedOrDeletedElsewhereIsTold)
{
    const struct {
        const char *otherDesk;
        // The expected note and begin of the rows left after the refused save. The moved row keeps
        // its empty note, and the deleted one must not come back.
        QList<QStringList> stored;
    } cases[] = {
        {"update booking set begin='2026-03-03 10:00:00',end='2026-03-03 11:00:00',time_mark='2026-03-02 17:00:00' "
         "where id='t'",
         {{"", "2026-03-03 10:00:00"}}},
        {"delete from booking where id='t'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherDesk);
        ASSERT_TRUE(db.Exec("delete from booking"));
        Book("t", "0", "临客", "2026-03-03 08:00", "09:00");
        Open();
        Select(4, 5, 2);
        ASSERT_EQ(form->Current().GetId(), QStringLiteral("t"));
        // Runs after Select has loaded the appointment and before OnSave, so the form is holding
        // an outdated copy when it saves.
        ASSERT_TRUE(db.Exec(c.otherDesk));
        // Emptied for each case, so that a message, log line or packet from an earlier step cannot
        // be taken for this save's.
        boxes.clear();
        logs.clear();
        fakes.sent.clear();
        form->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("改约"));
        form->OnSave();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(fakes.sent.isEmpty());
        EXPECT_EQ(db.Rows("select note, begin from booking"), c.stored);
    }
}

TEST_F(BookingFormTest, TemporaryPatientIsBookedOnlyWithTheRightAndANameThenRegistered)
{
    Open();
    struct Case {
        bool right;
        QString name;
        int stored;
    };
    // Without the right no dialog comes up; with it but without a name the dialog comes up and
    // nothing is stored; with both there is one row.
    for (const Case &c : {Case{false, QStringLiteral("临客"), 0}, Case{true, QString(), 0}, Case{true, QStringLiteral("临客"), 1}}) {
        fakes.heldRights = c.right ? QSet<int>{801, 802} : QSet<int>{802};
        bool shown = false;
        // The dialog is modal and OnTemporaryPatient does not return until it closes, so the
        // answer is queued beforehand and runs in the dialog's own event loop. If the timer fires
        // with no such dialog up, the handler does nothing and shown stays false.
        QTimer answer; // gone with the case when no dialog came
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<CDlgTmpPatient *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(c.name);
            // The two phrases are added one after the other, giving the note 初诊带片子 expected below.
            dialog->OnPhrase(0);
            dialog->OnPhrase(1);
            dialog->accept();
        });
        answer.start(0);
        // Column 5 is 2026-03-06, and rows 4 and 5 make 08:00 to 09:00.
        Select(4, 5, 5);
        form->OnTemporaryPatient();
        EXPECT_EQ(shown, c.right);
        EXPECT_EQ(db.Value("select count(*) from booking").toInt(), c.stored);
    }
    EXPECT_EQ(db.Rows("select patient, name, note, begin, end from booking"),
              (QList<QStringList>{{"0", "临客", "初诊带片子", "2026-03-06 08:00:00", "2026-03-06 09:00:00"}}));
    // Re-selected while reacting: the new appointment is the current one.
    EXPECT_EQ(form->Current().GetName(), QStringLiteral("临客"));
    EXPECT_EQ(form->Grid()->GetItemText(4, 5), QStringLiteral("临客"));
    EXPECT_TRUE(selected.isEmpty());

    // Read before registering, to be compared with the start of the packet's data.
    const QString id = db.Value("select id from booking");
    form->OnRegister();
    EXPECT_EQ(registered, QStringList{"临客|d1"});
    // Registration replaces patient "0" by the id the fake returned and marks the appointment as
    // arrived.
    EXPECT_EQ(db.Rows("select patient, missed from booking"), (QList<QStringList>{{"pNew", "0"}}));
    // fakes.sent is not cleared in this test, so a count of one also shows that booking the
    // temporary patient sent nothing.
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].event, NET_BOOKING_CHANGED);
    EXPECT_EQ(fakes.sent[0].data.left(id.size()), id.toUtf8());
    EXPECT_EQ(form->Current().GetPatient(), QStringLiteral("pNew"));

    // A registered patient's appointment goes to the registration as it is.
    form->OnRegister();
    EXPECT_EQ(registered.value(1), QStringLiteral("-|d1"));

    // Delete asks, removes and forgets the current appointment.
    Select(4, 4, 5);
    form->OnDelete();
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    EXPECT_TRUE(form->Current().GetId().isEmpty());
    boxes.clear();
    form->OnRegister();
    EXPECT_EQ(boxes.value(0), QStringLiteral("请选择要挂号的预约记录！"));
}

TEST_F(BookingFormTest, OnlyPacketsAboutTheShownWeekReloadIt)
{
    Open();
    // Stored after Open, so the form can know of n1 only by reading the week again. Its place is
    // row 8, column 4.
    Book("n1", "p2", "", "2026-03-05 10:00", "10:30");
    struct Case {
        uint16_t code;
        QString begin; // changed and deleted records carry it; the others use the host's clock
        QDateTime clock;
        bool reloads;
    };
    // The dates sit at the week's edges: 2026-03-01 is the day before it, kMonday plus 7 the day
    // after it, kMonday plus 6 its last day and 2026-03-02 its first. The added patient has a
    // clock inside the week and still must not cause a reload, so the code counts as well as the
    // date.
    const Case cases[] = {
        {NET_BOOKING_CHANGED, QStringLiteral("2026-03-12 10:00:00"), {}, false},
        {NET_BOOKING_DELETED, QStringLiteral("2026-03-01 10:00:00"), {}, false},
        {NET_BOOKING_ADDED, {}, QDateTime(kMonday.addDays(7), QTime(9, 0)), false},
        {NET_PATIENT_ADDED, {}, QDateTime(kMonday, QTime(9, 0)), false},
        {NET_BOOKING_ADDED, {}, QDateTime(kMonday.addDays(6), QTime(9, 0)), true},
        {NET_BOOKING_CHANGED, QStringLiteral("2026-03-02 10:00:00"), {}, true},
    };
    for (const Case &c : cases) {
        // Takes n1 off the grid again; otherwise the reload of the fifth case would make the sixth
        // pass by itself.
        form->LoadAppointments(QStringLiteral("nobody"));
        // Invalid for the changed and deleted records, whose date has to come from the record
        // itself.
        now = c.clock;
        const QByteArray data = BookingChanges::AppointmentRecord(QStringLiteral("n1"), c.begin);
        // The record only points into data, which must therefore live until OnNetRecord returns.
        const NET_RECORD record{c.code, data.constData(), uint32_t(data.size())};
        form->OnNetRecord(&record);
        EXPECT_EQ(form->Grid()->GetCellName(8, 4) == QStringLiteral("n1"), c.reloads) << c.code << c.begin.toStdString();
    }
}

TEST_F(BookingFormTest, MenuCommandOpensTheFormAndPatientChangesAndRecordsReachIt)
{
    QList<QString> opened;
    bus.AddHandler(PM_VIEW_OPEN, [&](intptr_t a, intptr_t b) {
        opened << QString::fromUtf8(BusArgA<PM_VIEW_OPEN>(a)->className()) + QLatin1Char('|') + QString::fromUtf8(BusArgB<PM_VIEW_OPEN>(b));
    });
    // form is looked up at each call, so the answer is null until Open has run.
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = form.get(); });
    fakes.heldRights = {800};
    module->OnHostCommand(1, nullptr);
    EXPECT_EQ(opened, QStringList{"CKvBookingForm|预约编排"});
    fakes.heldRights = {};
    // The same command without the right must open nothing, so the count stays at one.
    module->OnHostCommand(1, nullptr);
    EXPECT_EQ(opened.size(), 1);

    Open();
    // Set before the module is told, because the form learns the new patient by asking for the
    // current one.
    current = {QStringLiteral("p2"), QStringLiteral("李四")};
    module->OnPatientChanged();
    EXPECT_EQ(PatientShown(), QStringLiteral("李四"));
    // Other workstations' records reach the open form through the module.
    Book("n1", "p2", "", "2026-03-05 10:00", "10:30");
    const QByteArray data = BookingChanges::AppointmentRecord(QStringLiteral("n1"), QStringLiteral("2026-03-05 10:00:00"));
    const NET_RECORD record{NET_BOOKING_CHANGED, data.constData(), uint32_t(data.size())};
    module->OnNetReceived(&record, false);
    EXPECT_EQ(form->Grid()->GetCellName(8, 4), QStringLiteral("n1"));
}

TEST_F(BookingFormTest, Screenshot)
{
    Book("a1", "p2", "", "2026-03-03 08:00", "09:00");
    Book("a2", "0", "临客", "2026-03-03 08:00", "09:30");
    Book("a3", "p1", "", "2026-03-04 10:00", "11:00", 0);
    Open();
    // Checks only that the picture could be written; how the form looks is left to whoever opens
    // it.
    ASSERT_TRUE(form->grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("booking-form.png")));
}

// Clicking a slot that holds another patient's appointment opens it: the
// patient module makes that patient current and tells the open form before
// the select returns. The opened appointment is then saved where it is.
TEST_F(BookingFormTest, AnAppointmentOpenedFromAnOccupiedSlotIsSavedAfterThePatientChangeItCauses)
{
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = form.get(); });
    bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
        const QString id = QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a));
        selected << id;
        // current changes before the module is told, and all of this happens inside the form's own
        // OnCellSelected. The form is thus re-entered while it is still opening the appointment
        // and must not lose it.
        current = {id, patientNames.value(id)};
        module->OnPatientChanged();
    });
    module->Options().bSwitch = false;
    // e1 covers rows 5 to 8 and e2 only row 6, so the click on row 6 meets both, and e2, first in
    // the cell's list, is opened.
    Book("e1", "p2", "", "2026-03-02 08:30", "10:00");
    Book("e2", "p2", "", "2026-03-02 09:00", "09:30");
    Open();
    Select(6, 6, 1);
    const QString opened = form->Current().GetId();
    ASSERT_EQ(opened, QStringLiteral("e2"));
    EXPECT_EQ(selected.value(0), QStringLiteral("p2"));
    EXPECT_EQ(PatientShown(), QStringLiteral("李四"));
    form->OnSave();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // e2 keeps its times and gains the operator, which proves that it was saved; e1, the same
    // patient's other appointment, is neither moved nor signed.
    EXPECT_EQ(db.Rows("select id, begin, end, operator from booking order by id"),
              (QList<QStringList>{{"e1", "2026-03-02 08:30:00", "2026-03-02 10:00:00", ""},
                                  {"e2", "2026-03-02 09:00:00", "2026-03-02 09:30:00", "u1"}}));
    EXPECT_EQ(form->Grid()->GetCellName(6, 1), QStringLiteral("e2,e1"));
}
