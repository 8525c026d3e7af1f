// The booking dialog offscreen against the fixture server, with the patient,
// staff, rights, directory and messaging modules faked: a caller's booking
// through the bus, the time and length rules, the save with its broadcast and
// logs, and a head-office move logged for the old branch only once stored.
#include "bookingfixture.h"
#include "logintransaction.h"

#include "bookingchanges.h"
#include "bookinglistdata.h"
#include "bookingmodule.h"
#include "bookingrecord.h"
#include "bookingstore.h"
#include "cdlgbooking.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "patientlock.h"
#include "replacingdesk.h"
#include "testfakes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>


#include <functional>
#include <memory>
#include <thread>

namespace {

// Drives CDlgBooking, and in places BookingStore directly, against a real test database while the
// other modules are faked on the bus. SetUp registers handlers that read the fixture's fields when
// called, so a test can switch the head office, the branches or the log refusal after the module
// exists. The fakes collect what a save gives off: message texts in boxes, log lines in logs,
// packets in fakes.sent. The tests fill the dialog's fields by object name, call accept()
// themselves and compare those lists with the rows in the booking table. Where two desks meet, a
// second thread saves while the test's own connection holds a row lock.
class BookingDialogTest : public BookingDatabaseTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base only leaves the base's SetUp, so the result has to be looked
        // at before going on with a database that may not be there.
        BookingDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateAll();
        // Two types with type 0 and one with type 1. The dialog lists the first two, so grid row 1
        // is 洁牙 with 30 minutes and row 2 is 复诊 with 20.
        ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag,defLong,type) values('i1','洁牙','01',30,0),"
                            "('i2','复诊','02',20,0),('i3','会议','03',60,1)"));
        fakes.heldRights = {801};
        fakes.Install(bus);
        // The order matters: the tests choose by combo index, where 0 gives d1 and 1 gives d2.
        bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({"d1", "李医生"});
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back({"d2", "王医生"});
        });
        // The doctor's id is made from the branch asked for, b1 giving db1 and b2 giving db2, so a
        // stored doctor shows which branch's list it was taken from.
        bus.AddHandler(PM_STAFF_LIST_BY_DOMAIN, [](intptr_t a, intptr_t b) {
            BusArgB<PM_STAFF_LIST_BY_DOMAIN>(b)->push_back({"d" + QString::fromUtf8(BusArgA<PM_STAFF_LIST_BY_DOMAIN>(a)->domainId), "店医生"});
        });
        bus.AddHandler(PM_SETTING_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_SETTING_IS_HEAD_OFFICE>(b) = headOffice; });
        // Hands out the address of the fixture's own list, so the list and its items must outlive
        // the module that asks for them.
        bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) { *BusArgB<PM_ORG_GET_DOMAINS>(b) = &domains; });
        bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });
        // Stands in for the log module. With refuseLog set it clears objId, which the saves in
        // these tests take as a refusal, and records nothing.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t b) {
            auto *log = BusArgA<PM_LOG_WRITE>(a);
            if (refuseLog)
                log->objId = nullptr;
            // A line for which LogLineInTransaction returns false is not recorded either, so a
            // test expecting the line then fails.
            if (refuseLog || !LogLineInTransaction(log))
                return;
            // One entry is operation|token|branch, with "-" when the sender gave no branch, for
            // example 删除, the token and b1 for a move away from b1.
            logs << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(log->oper)).arg(log->token).arg(b ? BusArgB<PM_LOG_WRITE>(b) : "-");
        });
        // Answers at once and keeps the text, so no box waits for a user and a test can compare
        // exactly what was told.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
        // Created after the handlers, so that whatever it asks of the bus meets a fake.
        module = std::make_unique<CBookingModule>(&CTestBus::BusSend, nullptr);
    }

    void TearDown() override
    {
        // The module goes first, while the bus handlers and the branch items it may use still
        // exist.
        module.reset();
        // The answerer captures this fixture and must not outlive it.
        SetMessageBoxAnswerer({});
        // Frees the items but leaves their pointers in the list, so nothing may read domains after
        // this.
        qDeleteAll(domains);
        BookingDatabaseTest::TearDown();
    }

    // Looks a child up by object name and type. It gives null when either does not match, and the
    // callers dereference the result unchecked, so renaming a field in the dialog breaks them at
    // run time.
    template <typename T>
    static T *Field(QWidget *dialog, const char *name)
    {
        return dialog->findChild<T *>(QString::fromUtf8(name));
    }

    // The end is set last, so it stands whatever the dialog does to it when the start changes.
    static void Times(QWidget *dialog, QTime start, QTime end)
    {
        Field<QTimeEdit>(dialog, "start")->setTime(start);
        Field<QTimeEdit>(dialog, "end")->setTime(end);
    }

    // Row 0 is the header, so types start at row 1. The dialog's handler is called directly after
    // the cell is changed, to have the length and end time follow the tick.
    static void Tick(CDlgBooking &dialog, int row)
    {
        dialog.Items()->GetCellAs<CGridCellCheck>(row, 0)->SetCheck(true);
        dialog.OnItemsChanged();
    }

    CTestFakes fakes;
    std::unique_ptr<CBookingModule> module;
    // Raw pointers owned by the fixture. A test fills the list and TearDown deletes the items.
    DOMAIN_LIST domains;
    int32_t headOffice = 0;
    QStringList logs;
    // Makes the log fake refuse the next lines. A test can switch it between two accept() calls on
    // the same dialog.
    bool refuseLog = false;
    QStringList boxes;
};

} // namespace

// The bus call blocks while the module's dialog is modal, so the fields are filled from a timer
// that was started beforehand. It runs once with a save and once with a cancel, to see what the
// sender gets back in each case.
TEST_F(BookingDialogTest, CallerWithoutRecordIsBookedAsTemporaryPatientThroughTheBus)
{
    struct Run {
        bool save;
        QString name;   // what the sender gets back
    };
    for (const Run &run : {Run{true, QStringLiteral("来电者")}, Run{false, QString()}}) {
        bool seen = false;
        // Fires when an event loop next runs, which is the dialog's own loop inside the Send
        // below. Capturing locals by reference holds because Send returns only after the dialog
        // has closed.
        QTimer::singleShot(0, [&] {
            // The module's own copy of the class: known by its caption.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Another modal window is closed as well, or Send would never return. seen then stays
            // false and the test fails instead of hanging.
            if (dialog->windowTitle() != QStringLiteral("患者预约")) {
                dialog->reject();
                return;
            }
            seen = true;
            // The sender gave a mobile number but no patient, so the choice is fixed on casual and
            // both buttons are locked.
            EXPECT_TRUE(Field<QRadioButton>(dialog, "casual")->isChecked());
            EXPECT_FALSE(Field<QRadioButton>(dialog, "casual")->isEnabled());
            EXPECT_FALSE(Field<QRadioButton>(dialog, "registered")->isEnabled());
            EXPECT_EQ(Field<QLineEdit>(dialog, "mobile")->text(), QStringLiteral("13800000000"));
            Field<QLineEdit>(dialog, "name")->setText(QStringLiteral("来电者"));
            Field<QComboBox>(dialog, "doctor")->setCurrentIndex(0);
            Times(dialog, QTime(9, 0), QTime(9, 30));
            if (run.save)
                dialog->accept();
            // Covers the cancel run and also a save that was refused: the dialog must close either
            // way for the modal loop to end.
            if (dialog->isVisible())
                dialog->reject();
        });
        // Filled beforehand so that the cancelled run proves the module empties the sender's
        // string rather than leaving it alone.
        QString name = QStringLiteral("stale");
        bus.Send(PM_BOOKING_NEW, reinterpret_cast<intptr_t>("13800000000"), reinterpret_cast<intptr_t>(&name));
        EXPECT_TRUE(seen);
        EXPECT_EQ(name, run.name);
    }
    // Patient 0 stands for a casual patient, d1 is combo index 0 and u1 is the user the fake
    // reports.
    EXPECT_EQ(db.Value("select concat(patient,'|',name,'|',doctor,'|',mobile,'|',operator) from booking"),
              QStringLiteral("0|来电者|d1|13800000000|u1"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(BookingDialogTest, EndMustFollowStartAndItemsSetTheLengthInEveryDialog)
{
    // The second round shows that a further dialog of the same module starts afresh: ticks carried
    // over from the first would give another length than 50.
    for (int dialogs = 0; dialogs < 2; ++dialogs) {
        CDlgBooking dialog(*module);
        ASSERT_TRUE(dialog.Init());
        EXPECT_EQ(dialog.Items()->GetRowCount(), 3);   // the header, 洁牙 and 复诊: no meeting
        EXPECT_TRUE(Field<QRadioButton>(&dialog, "casual")->isChecked());   // no current patient
        Field<QTimeEdit>(&dialog, "start")->setTime(QTime(9, 0));
        Tick(dialog, 1);
        Tick(dialog, 2);
        // 30 minutes for 洁牙 and 20 for 复诊 make 50, and 09:00 plus 50 minutes gives an end of
        // 09:50.
        EXPECT_EQ(Field<QLineEdit>(&dialog, "length")->text(), QStringLiteral("50"));
        EXPECT_EQ(Field<QTimeEdit>(&dialog, "end")->time(), QTime(9, 50));
    }

    CDlgBooking dialog(*module);
    ASSERT_TRUE(dialog.Init());
    Field<QLineEdit>(&dialog, "name")->setText(QStringLiteral("赵六"));
    Field<QComboBox>(&dialog, "doctor")->setCurrentIndex(1);
    // An equal start and end is the nearest refused case. The same dialog is then used again, so
    // the refusal must leave it usable.
    Times(&dialog, QTime(9, 0), QTime(9, 0));
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("结束时间比开始时间至少迟一分钟！")});
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    Times(&dialog, QTime(9, 0), QTime(9, 1));
    Tick(dialog, 2);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The test sets no date, so only the time part is compared. The whole value is kept because
    // the packet below has to carry the same begin.
    const QString begin = db.Value("select begin from booking");
    EXPECT_TRUE(begin.endsWith(QStringLiteral(" 09:00:00"))) << begin.toStdString();
    // Index 1 is d2, and the ticked type is stored as its tag followed by a semicolon.
    EXPECT_EQ(db.Value("select concat(doctor,'|',aim) from booking"), QStringLiteral("d2|02;"));
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent.first().event, NET_BOOKING_ADDED);
    // The broadcast is built from the id the record got in the save and the begin as the server
    // stored it, so the packet and the row must agree.
    EXPECT_EQ(fakes.sent.first().data, BookingChanges::AppointmentRecord(dialog.Record().GetId(), begin));
    EXPECT_EQ(logs, QStringList{QStringLiteral("新增|%1|-").arg(NET_BOOKING_ADDED)});
}

TEST_F(BookingDialogTest, FailedSaveLeavesTheDialogOpenWithoutPacketOrLog)
{
    CDlgBooking dialog(*module);
    ASSERT_TRUE(dialog.Init());
    Field<QLineEdit>(&dialog, "name")->setText(QStringLiteral("O'Neil"));
    Field<QComboBox>(&dialog, "doctor")->setCurrentIndex(0);
    Times(&dialog, QTime(10, 0), QTime(10, 30));
    // Taking the table away after Init makes the save itself fail on the server, while the dialog
    // already holds what it loaded.
    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！")});
    // accept() is called without exec(), so result() becomes Accepted only if the dialog passes
    // the call on to QDialog after a good save.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fakes.sent.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));

    // The head office's copy is made from the log: no line, no appointment.
    boxes.clear();
    // The table is back, so the insert itself can work and the refused log line is the one thing
    // left to fail. The count of 0 below shows that the row is taken back with it.
    refuseLog = true;
    dialog.accept();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
    EXPECT_TRUE(fakes.sent.isEmpty());
    refuseLog = false;
    dialog.accept();
    // The third try on the same dialog succeeds. The apostrophe typed into the name is stored as a
    // backtick.
    EXPECT_EQ(db.Value("select name from booking"), QStringLiteral("O`Neil"));
    // One line for three tries: the two failures left nothing behind.
    EXPECT_EQ(logs, QStringList{QStringLiteral("新增|%1|-").arg(NET_BOOKING_ADDED)});
}

// A change refused with its log line leaves the appointment as loaded, so
// the next try writes it instead of finding nothing changed.
TEST_F(BookingDialogTest, AChangeRefusedWithItsLogLineIsWrittenByTheNextTry)
{
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,doctor,date,begin,end,note,time_mark) values"
                        "('a1','0','孙七','d1','2024-03-05','2024-03-05 09:00:00','2024-03-05 09:30:00','旧备注',"
                        "'2024-03-04 17:00:00')"));
    // The third argument is null; the appointment is found by its id a1 and loaded in Init.
    CDlgBooking dialog(*module, QStringLiteral("a1"), nullptr);
    ASSERT_TRUE(dialog.Init());
    // The note is the one field changed, so the second accept() writes something only if the
    // dialog still knows that the note differs from the stored one.
    Field<QPlainTextEdit>(&dialog, "note")->setPlainText(QStringLiteral("带上片子"));
    refuseLog = true;
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refused log line undoes the update of the note as well.
    EXPECT_EQ(db.Value("select note from booking"), QStringLiteral("旧备注"));
    refuseLog = false;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Value("select note from booking"), QStringLiteral("带上片子"));
}

// The name and mobile take no more than their columns hold; a note the
// server refuses as too long is told as such, not as a connection failure.
TEST_F(BookingDialogTest, TextsTakeTheirColumnsAndTooLongIsToldAsSuch)
{
    CDlgBooking dialog(*module);
    ASSERT_TRUE(dialog.Init());
    auto *name = Field<QLineEdit>(&dialog, "name");
    EXPECT_EQ(name->maxLength(), 20);
    EXPECT_EQ(Field<QLineEdit>(&dialog, "mobile")->maxLength(), 20);
    // One character more than the limit. QLineEdit cuts text set by code at maxLength too, and it
    // counts characters, not bytes, so 20 Chinese characters remain.
    name->setText(QString(21, QChar(0x5F20)));
    EXPECT_EQ(name->text(), QString(20, QChar(0x5F20)));
    Field<QComboBox>(&dialog, "doctor")->setCurrentIndex(0);
    Times(&dialog, QTime(10, 0), QTime(10, 30));
    // QPlainTextEdit has no length limit of its own, so the whole text goes to the server and the
    // refusal comes from there.
    Field<QPlainTextEdit>(&dialog, "note")->setPlainText(QString(70000, QLatin1Char('x')));
    dialog.accept();
    // The message names the field by its caption, which tells the user what to shorten.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("内容过长：备注")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("0"));
}

// Desk A's dialog is open on a1 while desk B moves or deletes it: A's save
// of a note is told and closes the dialog; a1 stays as B left it, and A
// writes, logs and announces nothing.
TEST_F(BookingDialogTest, SaveAfterAnotherDeskMovedOrDeletedIsTold)
{
    // Plays desk B: gives the appointment's old place, d1 from 09:00 to 09:30, and its new one, d2
    // from 11:00 to 11:30, and is true only when the move was stored.
    const auto moveAtDeskB = [] {
        return BookingListData::Move(&CTestBus::BusSend, QStringLiteral("a1"),
                                     {QStringLiteral("d1"), QDateTime(QDate(2024, 3, 5), QTime(9, 0)),
                                      QDateTime(QDate(2024, 3, 5), QTime(9, 30))},
                                     {QStringLiteral("d2"), QDateTime(QDate(2024, 3, 5), QTime(11, 0)),
                                      QDateTime(QDate(2024, 3, 5), QTime(11, 30))},
                                     QStringLiteral("u2"), QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("移到下午"))
               == BookingListData::Result::Done;
    };
    const auto deleteAtDeskB = [this] { return db.Exec("delete from booking where id='a1'"); };
    const struct {
        const char *name;
        std::function<bool()> otherDesk;
        // The rows expected at the end as doctor, begin, end and note. The list is empty when desk
        // B deleted the appointment, so a save that inserted it again would show.
        QList<QStringList> stored;
    } cases[] = {
        {"moved", moveAtDeskB, {{"d2", "2024-03-05 11:00:00", "2024-03-05 11:30:00", "旧备注"}}},
        {"deleted", deleteAtDeskB, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases begin from the same a1, whatever the case before left behind.
        ASSERT_TRUE(db.Exec("delete from booking"));
        ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,doctor,date,begin,end,note,time_mark) values"
                            "('a1','0','孙七','d1','2024-03-05','2024-03-05 09:00:00','2024-03-05 09:30:00','旧备注',"
                            "'2024-03-04 17:00:00')"));
        boxes.clear();
        logs.clear();
        fakes.sent.clear();
        CDlgBooking dialog(*module, QStringLiteral("a1"), nullptr);
        ASSERT_TRUE(dialog.Init());
        // Must come after Init and before accept(): the dialog has to hold the state from before
        // desk B's change.
        ASSERT_TRUE(c.otherDesk());
        // Desk B logs through the same fake, so its lines are dropped here and what follows
        // belongs to desk A.
        logs.clear();
        Field<QPlainTextEdit>(&dialog, "note")->setPlainText(QStringLiteral("带上片子"));
        dialog.accept();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！")});
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_TRUE(fakes.sent.isEmpty());
        // The note is still the old one in the moved row, so desk A's text did not slip in beside
        // desk B's new place.
        EXPECT_EQ(db.Rows("select doctor,begin,end,note from booking"), c.stored);
    }
}

// The patient is read in the save's transaction: one deleted at another desk
// gets no appointment, whether the deletion came first or was still open
// (the save then waits for it); a casual patient has no row to look for.
TEST_F(BookingDialogTest, AnAppointmentForAPatientDeletedElsewhereIsRefused)
{
    // The store looks the patient up by id, so one column will do. InnoDB is named because the
    // last part depends on transactions and row locks.
    ASSERT_TRUE(db.Exec("CREATE TABLE patient(id char(32) NOT NULL PRIMARY KEY) ENGINE=InnoDB"));
    ASSERT_TRUE(db.Exec("insert into patient values('p1'),('p2')"));
    // Stores a new casual or registered appointment in one of two ways: for two doctors at once,
    // with the ids returned in a list, or for d1 alone with an id asked from the bus first.
    const auto save = [](const char *patient, bool multiple) {
        CBookingRecord record;
        record.SetPatient(QString::fromUtf8(patient));
        record.SetName(QStringLiteral("孙七"));
        record.SetBegin(QStringLiteral("2024-03-05 09:00:00"));
        record.SetEnd(QStringLiteral("2024-03-05 09:30:00"));
        if (multiple) {
            QStringList ids;
            return BookingStore::InsertForDoctors(&CTestBus::BusSend, record, {QStringLiteral("d1"), QStringLiteral("d2")}, &ids);
        }
        QString id;
        BusSend<PM_DB_NEW_ID>(&CTestBus::BusSend, 0, &id);
        record.SetId(id);
        record.SetDoctor(QStringLiteral("d1"));
        return BookingStore::Save(&CTestBus::BusSend, record, true);
    };
    struct Case {
        const char *patient;
        BookingStore::Result expected;
    };
    // p1 has a row, p9 has none and must be refused, and 0 has none either but is the casual
    // patient, for whom none is needed.
    const Case cases[] = {{"p1", BookingStore::Result::Done}, {"p9", BookingStore::Result::PatientGone}, {"0", BookingStore::Result::Done}};
    for (bool multiple : {false, true}) {
        for (const Case &c : cases) {
            ASSERT_TRUE(db.Exec("delete from booking"));
            EXPECT_EQ(save(c.patient, multiple), c.expected) << c.patient << multiple;
            // Done must leave rows and a refusal none, also when two doctors were asked for: no
            // half of the pair may stay.
            EXPECT_EQ(db.Value("select count(*) from booking") != "0", c.expected == BookingStore::Result::Done) << c.patient << multiple;
        }
    }

    ASSERT_TRUE(db.Exec("delete from booking"));
    // The deletion stays uncommitted on the test's connection and so holds the lock on p2's row.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("delete from patient where id='p2'"));
    // Starts as Done, so the expected PatientGone can only come from the thread's save.
    BookingStore::Result waited = BookingStore::Result::Done;
    // Runs in its own thread because it blocks until the lock is released.
    std::thread desk([&] { waited = save("p2", false); });
    // Committing before the save is really waiting would test the plain case again, in which the
    // deletion came first.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    // The join must come before waited is read, since the other thread writes it.
    desk.join();
    EXPECT_EQ(waited, BookingStore::Result::PatientGone);
    EXPECT_EQ(db.Value("select count(*) from booking"), "0");
}

// A doctor replaced while another desk saves his appointment: a save that
// comes after the replacement's mark waits for it and is refused with the
// worker's text; a save under way holds the mark off until its commit, and
// the replacement then moves its row with the others. No appointment is
// left on the doctor who left.
TEST_F(BookingDialogTest, AReplacementAndASaveAtOnceLeaveNoAppointmentOnTheDoctorWhoLeft)
{
    // A casual appointment, so no patient row matters here, for the doctor d1 and with one log
    // line to be written in the same save.
    const auto save = [] {
        CBookingRecord record;
        QString id;
        BusSend<PM_DB_NEW_ID>(&CTestBus::BusSend, 0, &id);
        record.SetId(id);
        record.SetPatient(QStringLiteral("0"));
        record.SetName(QStringLiteral("孙七"));
        record.SetDoctor(QStringLiteral("d1"));
        record.SetBegin(QStringLiteral("2024-03-05 09:00:00"));
        record.SetEnd(QStringLiteral("2024-03-05 09:30:00"));
        return BookingStore::Save(&CTestBus::BusSend, record, true, {{"新增", QStringLiteral("x"), NET_BOOKING_ADDED, QString()}});
    };

    // The test plays the replacing desk by hand: it locks d1's row, marks it with d2 and keeps the
    // transaction open.
    ASSERT_TRUE(db.Exec("START TRANSACTION"));
    ASSERT_TRUE(db.Exec("SELECT id FROM worker WHERE id='d1' FOR UPDATE"));
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing='d2' WHERE id='d1'"));
    BookingStore::Result late = BookingStore::Result::Done;
    std::thread lateDesk([&] { late = save(); });
    // Proves that the save reads the doctor's row under a lock: a plain read would not wait and
    // would still see the doctor as unmarked.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("COMMIT"));
    lateDesk.join();
    EXPECT_EQ(late, BookingStore::Result::WorkerGone);
    EXPECT_STREQ(BookingStore::GoneText(late), kWorkerGoneText);
    EXPECT_EQ(db.Value("select count(*) from booking"), "0");

    // Clears the mark from the first half, or the next save would be refused at once.
    ASSERT_TRUE(db.Exec("UPDATE worker SET replacing=''"));
    // The other order: this desk marks d1 while the save below is under way, and reports
    // afterwards whether its mark came after that save.
    CReplacingDesk replacing(bus, db, QStringLiteral("d1"), QStringLiteral("d2"));
    EXPECT_EQ(save(), BookingStore::Result::Done);
    EXPECT_TRUE(replacing.MarkedAfterTheSave());
    const STAFF_REPLACEMENT replaced{"d1", "d2"};
    // The mark alone moves nothing. This event makes the module hand d1's appointments to d2,
    // including the one just saved.
    bus.Send(PM_STAFF_REPLACED, 1, reinterpret_cast<intptr_t>(&replaced));
    EXPECT_EQ(db.Rows("select doctor from booking"), QList<QStringList>{{"d2"}});
}

TEST_F(BookingDialogTest, HeadOfficeMoveLogsTheOldBranchOnlyAfterTheSave)
{
    // Set before the dialog is built, so that Init already meets a head office.
    headOffice = 1;
    CBookingRecord dictionary;   // as the module does at the head office
    // Made on a separate record, yet the dialog's save below writes both columns: the skip setting
    // is shared by the records, not kept in one of them.
    dictionary.SetFieldSkip(QStringLiteral("section"), false);
    dictionary.SetFieldSkip(QStringLiteral("state"), false);
    // Only b1 and b2 are to be offered. b3 has 1 in its fifth value where the others have 0, and
    // lab differs in the upper half of its type value.
    domains = {new DOMAIN_ITEM{"b1", "", "一店", (4 << 16) | 2, 0, ""}, new DOMAIN_ITEM{"b2", "", "二店", (4 << 16) | 2, 0, ""},
               new DOMAIN_ITEM{"b3", "", "隐藏店", (4 << 16) | 2, 1, ""}, new DOMAIN_ITEM{"lab", "", "加工所", (1 << 16) | 2, 0, ""}};
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,doctor,date,begin,end,section) values"
                        "('a1','0','孙七','db1','2024-03-05','2024-03-05 09:00:00','2024-03-05 09:30:00','b1')"));
    CDlgBooking dialog(*module, QStringLiteral("a1"), nullptr);
    ASSERT_TRUE(dialog.Init());
    auto *branch = Field<QComboBox>(&dialog, "branch");
    ASSERT_EQ(branch->count(), 2);
    EXPECT_EQ(branch->currentText(), QStringLiteral("一店"));
    // Worked out from the stored times: 09:00 to 09:30 gives 30.
    EXPECT_EQ(Field<QLineEdit>(&dialog, "length")->text(), QStringLiteral("30"));
    branch->setCurrentIndex(1);
    // Called directly so that the doctor list is the new branch's before index 0 is picked, which
    // then means db2.
    dialog.OnBranchChanged();
    Field<QComboBox>(&dialog, "doctor")->setCurrentIndex(0);

    ASSERT_TRUE(db.Exec("RENAME TABLE booking TO booking_away"));
    dialog.accept();
    // The line for the old branch would remove the appointment there, so it must not go out for a
    // move that was never stored.
    EXPECT_TRUE(logs.isEmpty());
    ASSERT_TRUE(db.Exec("RENAME TABLE booking_away TO booking"));
    dialog.accept();
    // The order counts: first the deletion addressed to the old branch b1, then the change, which
    // names no branch.
    EXPECT_EQ(logs, QStringList({QStringLiteral("删除|%1|b1").arg(NET_BOOKING_DELETED),
                                 QStringLiteral("修改|%1|-").arg(NET_BOOKING_CHANGED)}));
    EXPECT_EQ(db.Value("select concat(section,'|',state,'|',doctor) from booking where id='a1'"), QStringLiteral("b2|4|db2"));
    // Put back because the setting is shared and would otherwise reach the tests that run after
    // this one.
    dictionary.SetFieldSkip(QStringLiteral("section"), true);
    dictionary.SetFieldSkip(QStringLiteral("state"), true);
}

TEST_F(BookingDialogTest, Screenshot)
{
    CDlgBooking dialog(*module);
    ASSERT_TRUE(dialog.Init());
    Tick(dialog, 1);
    dialog.show();
    // grab() renders the dialog into a picture. The test checks that it can be drawn and written,
    // not what it looks like.
    ASSERT_TRUE(dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath("booking-dialog.png")));
}

TEST_F(BookingDialogTest, QuickSearchPickTakesOnlyAKnownPatient)
{
    // Answers for p1 and leaves the caller's string untouched for other ids, which is how an
    // unknown patient shows.
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        if (QByteArray(BusArgA<PM_PATIENT_GET_NAME>(a)) == "p1")
            *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("周八");
    });
    // Gives a number for whatever id is asked, so the missing name must be what refuses the
    // unknown patient.
    bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t, intptr_t b) { *BusArgB<PM_PATIENT_GET_MOBILE>(b) = QStringLiteral("137"); });
    CDlgBooking dialog(*module);
    ASSERT_TRUE(dialog.Init());
    dialog.OnPatientPicked(QStringLiteral("gone"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("没有找到患者！请重新输入!")});
    // The refused pick leaves the fields as they were, and the same dialog then takes p1.
    EXPECT_EQ(Field<QLineEdit>(&dialog, "name")->text(), QString());
    dialog.OnPatientPicked(QStringLiteral("p1"));
    EXPECT_EQ(Field<QLineEdit>(&dialog, "name")->text(), QStringLiteral("周八"));
    EXPECT_EQ(Field<QLineEdit>(&dialog, "mobile")->text(), QStringLiteral("137"));
    EXPECT_EQ(dialog.Record().GetPatient(), QStringLiteral("p1"));
}
