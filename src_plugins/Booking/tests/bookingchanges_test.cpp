// Appointments going with their patient or one by one, and arrivals marked
// when the front desk registers a patient.
#include "bookingfixture.h"
#include "logintransaction.h"
#include "testcapture.h"
#include "listpatientcases.h"
#include "testfakes.h"

#include "bookingchanges.h"
#include "bookingitemcache.h"
#include "bookingitemtypes.h"
#include "schedulestore.h"

#include <QDateTime>
#include <QMap>

#include <functional>
#include <thread>

#include <gtest/gtest.h>


namespace {

// Drives the booking code through a test bus and a real test database, and checks the rows, change
// records and log lines it leaves. The base fixture answers for the patient, log, host and
// settings modules; BookingSmsTest builds on it with message handlers and a set of appointments
// around a fixed day. Handlers append what they receive to lists such as logs and queued, which a
// test clears between its steps. The switches refuseLog and chainMode are read at the moment of
// each call, so a test can flip them halfway.
class BookingChangesTest : public BookingDatabaseTest {
protected:
    void SetUp() override
    {
        BookingDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        fakes.Install(bus, CTestFakes::NetSend);
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t b) {
            auto *log = reinterpret_cast<LOG_RECORD *>(a);
            // Clearing the object id is how this handler reports a refused line back to the
            // writer.
            if (refuseLog)
                log->objId = nullptr;
            // A line that is refused, or for which LogLineInTransaction returns false, is not
            // collected, so the counts in the tests cover accepted lines only.
            if (refuseLog || !LogLineInTransaction(log))
                return;
            // Gives operation|object|note|token|section, as in "删除|b1|...|20515|S1"; a null second
            // argument shows as "-".
            logs << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(QString::fromUtf8(log->oper), QString::fromUtf8(log->objId), QString::fromUtf8(log->note))
                        .arg(log->token)
                        .arg(b ? QString::fromUtf8(reinterpret_cast<const char *>(b)) : QStringLiteral("-"));
        });
        bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("张三"); });
        // Fixes today as 2024-03-04, 10:00. The dates in the tests are chosen around it: 03-05 is
        // one day ahead and 03-03 one day back.
        bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
            *reinterpret_cast<QDateTime *>(a) = QDateTime(QDate(2024, 3, 4), QTime(10, 0));
        });
        // Answers whatever setting is asked for with the same text, empty until a test sets it to
        // "1".
        bus.AddHandler(PM_SETTING_GET, [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = chainMode; });
        // The tables must be in place before a test inserts rows, so a failed upgrade ends the
        // set-up here.
        ASSERT_EQ(Upgrade("booking", 0), 24);
        ASSERT_EQ(Upgrade("booking_item", 0), 2);
    }

    CBookingItemCache items{&CTestBus::BusSend};
    CTestFakes fakes;
    // An alias of the fake's own list: clearing it also clears what the fake has recorded.
    QList<CTestFakes::SentRecord> &sent = fakes.sent;
    QStringList logs;
    QString chainMode;
    bool refuseLog = false;
};

// Thirty-two characters, which leaves room for a terminator in the 34-byte id fields of the
// records.
const char kPatient[] = "0123456789abcdef0123456789abcdef";

// As the patient form sends it once his row is gone: his name comes with the message.
TEST_F(BookingChangesTest, DeletedPatientTakesEveryAppointmentWithALogRowInItsDomain)
{
    // Three appointments of one patient with different sections, and one of another patient that
    // has to survive.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,doctor,begin,section) values"
                                       "('b1','%1','d','2024-03-04 09:00:00','S1'),"
                                       "('b2','%1','d','2024-03-05 09:00:00','S2'),"
                                       "('b3','%1','d','2024-03-06 09:00:00',''),"
                                       "('other','p2','d','2024-03-06 09:00:00','')").arg(kPatient)));
    // The name handler would answer 张三, so finding 李四 in the log proves that the name was taken
    // from the message.
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>(kPatient), reinterpret_cast<intptr_t>(u8"李四"));
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("1"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].event, NET_BOOKING_DELETED);
    // A change record is the id in a field of 34 bytes followed by the 19 characters of the begin,
    // 53 bytes in all.
    EXPECT_EQ(sent[0].data.size(), 34 + 19);
    EXPECT_EQ(sent[0].data.left(2), QByteArray("b1"));
    // The zero right after the two characters of "b1" shows that the rest of the id field is
    // padded.
    EXPECT_EQ(sent[0].data.at(2), '\0');
    EXPECT_EQ(sent[0].data.mid(34), QByteArray("2024-03-04 09:00:00"));
    ASSERT_EQ(logs.size(), 3);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("删除|b1|患者：李四 时间：2024-03-04 09:00:00,医生：")));
    EXPECT_TRUE(logs[0].endsWith(QStringLiteral("删除患者时被关联删除|20515|S1")));
    EXPECT_TRUE(logs[1].endsWith(QStringLiteral("|S2")));
}

TEST_F(BookingChangesTest, OneAppointmentGoesWithItsLogUnlessItConcernsNoPatient)
{
    // Gives the tag 01 a name, so that the aim "01;" can be logged as 洁牙.
    ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag) values('i','洁牙','01')"));
    // One booking with the temporary patient "0", one with no patient at all, and one with an
    // ordinary id.
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,doctor,begin,aim,section) values"
                        "('a','0','临时','d','2024-03-04 09:00:00','01;','S'),"
                        "('free','','会议','d','2024-03-04 10:00:00','',''),"
                        "('x','p','x','d','2024-03-04 10:00:00','','')"));
    EXPECT_TRUE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "a"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("删除|a|患者：临时, 医生：")));
    EXPECT_TRUE(logs[0].endsWith(QStringLiteral(",预约时间：2024-03-04 09:00:00,事项：洁牙|20515|S")));

    logs.clear();
    sent.clear();
    EXPECT_TRUE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "free"));
    // The deletion is still announced to the other workstations; only the log line is left out.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(logs.isEmpty());

    // Moved at another desk between the read and the deletion: it still goes,
    // logged as it was deleted.
    logs.clear();
    // Reading and deleting are called separately here so that the update below can fall between
    // them.
    BookingChanges::DeletedBooking read = BookingChanges::ReadForDeletion(&CTestBus::BusSend, items, QStringLiteral("x"));
    ASSERT_TRUE(db.Exec("update booking set doctor='d9', begin='2024-03-04 11:00:00' where id='x'"));
    EXPECT_EQ(BookingChanges::DeleteStored(&CTestBus::BusSend, QStringLiteral("x"), read), BookingStore::Result::Done);
    // DeleteStored brings the caller's copy up to date, so what is told afterwards matches the row
    // that went.
    EXPECT_EQ(read.begin, QStringLiteral("2024-03-04 11:00:00"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("删除|x|患者：x, 医生：d9,预约时间：2024-03-04 11:00:00,事项：|"))) << logs[0].toStdString();
    // Puts x back, so that the two failing calls below have a row they could wrongly remove.
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,doctor,begin) values('x','p','x','d','2024-03-04 10:00:00')"));

    // The quotes must be treated as part of an id that matches nothing. Read as a condition they
    // would take x as well, and the count at the end would be 0.
    EXPECT_FALSE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "x' or '1'='1"));
    EXPECT_FALSE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "missing"));
    EXPECT_EQ(db.Value("select count(*) from booking"), QStringLiteral("1"));
}

// The registration record as the patient module writes it: three 34-byte fields.
QByteArray Registration(const char *patient)
{
    // Filler for the first two fields, 2 x 34 = 68 bytes; the patient id then starts at offset 68
    // and the whole record is 102 bytes long.
    QByteArray data(68, 'r');
    QByteArray id(patient);
    id.resize(34, '\0');
    return data + id;
}

// The head office's copy is made from the log: a change whose line cannot be
// written is not stored, and the next try stores both.
TEST_F(BookingChangesTest, AChangeWhoseLogLineIsRefusedIsNotStored)
{
    const QByteArray registration = Registration(kPatient);
    // The record only points at the bytes, so registration has to stay alive as long as arrived is
    // sent.
    const NET_RECORD arrived{NET_PATIENT_REGISTRATION_CHANGED, registration.constData(), uint32_t(registration.size())};
    struct Case {
        const char *name;
        std::function<void()> run;
        const char *stored;   // rows|missed once the change is stored
    };
    // Each change runs twice, first with the log refused and then accepted. A deletion ends as
    // "0|-", no rows and no sum; an arrival ends as "1|0", the row kept and its missed flag
    // cleared.
    const Case cases[] = {
        {"patient deleted", [&] { bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>(kPatient), 0); }, "0|-"},
        {"one appointment", [&] { BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "c1"); }, "0|-"},
        {"arrival at a chain", [&] { bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&arrived), 1); }, "1|0"},
    };
    // Without this the arrival would write no log line, and refusing the log could not hold it
    // back.
    chainMode = QStringLiteral("1");
    const CTestCapture capture;   // the deletion's failure is told
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same single row, since the case before may have deleted or
        // marked it.
        ASSERT_TRUE(db.Exec("delete from booking"));
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,doctor,begin,date,section) values"
                                           "('c1','%1','d','2024-03-04 09:00:00','2024-03-04','S1')").arg(kPatient)));
        // The sum over no rows is null, and concat with a null gives null, hence the "-" in its
        // place.
        const auto state = [&] { return db.Value("select concat(count(*),'|',ifnull(sum(missed),'-')) from booking"); };
        const QString unchanged = state();
        logs.clear();
        sent.clear();
        refuseLog = true;
        c.run();
        EXPECT_EQ(state(), unchanged);
        // Other workstations must not hear of a change that was not stored.
        EXPECT_TRUE(sent.isEmpty());
        refuseLog = false;
        // The same call again, now with the log accepted: it must succeed with nothing left over
        // from the refused try.
        c.run();
        EXPECT_EQ(state(), QString::fromLatin1(c.stored));
        EXPECT_EQ(logs.size(), 1);
    }
}

TEST_F(BookingChangesTest, RegistrationEchoMarksTodaysAppointmentsKept)
{
    // The missed flag is not given, so each row starts with the column's default of 1. Two rows
    // are this patient's today, one is his tomorrow and one is another patient's today.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,date) values"
                                       "('t1','%1','2024-03-04'),('t2','%1','2024-03-04'),('n','%1','2024-03-05'),"
                                       "('o','p2','2024-03-04')").arg(kPatient)));
    const QByteArray data = Registration(kPatient);
    NET_RECORD record{NET_PATIENT_REGISTRATION_CHANGED, data.constData(), uint32_t(data.size())};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0); // another workstation's: not ours to mark
    // Four rows with a flag of 1 each: nothing has been marked yet.
    EXPECT_EQ(db.Value("select sum(missed) from booking"), QStringLiteral("4"));
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 1);
    EXPECT_EQ(db.Rows("select id,missed from booking order by id"),
              (QList<QStringList>{{"n", "1"}, {"o", "1"}, {"t1", "0"}, {"t2", "0"}}));
    // With the chain setting empty an arrival is stored without a log line; the same record sent
    // in chain mode below writes one for each row.
    EXPECT_TRUE(logs.isEmpty());

    // A record too short to hold the patient id changes nothing.
    ASSERT_TRUE(db.Exec("update booking set missed=1"));
    // The bytes are all there, but the stated size of 68 ends just where the patient id would
    // begin. The echo flag is 1, so only the length can stop this one.
    NET_RECORD shortRecord{NET_PATIENT_REGISTRATION_CHANGED, data.constData(), 68};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&shortRecord), 1);
    EXPECT_EQ(db.Value("select sum(missed) from booking"), QStringLiteral("4"));

    chainMode = QStringLiteral("1");
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 1);
    // One line for each row that really changed, t1 and t2; n and o are still missed and get none.
    EXPECT_EQ(logs, (QStringList{"修改|t1|因失约状态变化而生成日志以更新总部记录|20514|-",
                                 "修改|t2|因失约状态变化而生成日志以更新总部记录|20514|-"}));
    logs.clear();
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 1); // registered twice: nothing left to mark
    EXPECT_TRUE(logs.isEmpty());
}

// The text-message tasks: the reminder before the day and the missed notice
// after it, each message composed from its appointment row.
class BookingSmsTest : public BookingChangesTest {
protected:
    // Runs the whole base set-up first, as the handlers and appointments here need its bus and
    // tables.
    void SetUp() override
    {
        BookingChangesTest::SetUp();
        if (HasFatalFailure())
            return;
        // Keeps each message as name|mobile|text. The check on the send time is made for every
        // message queued in these tests: none may carry one.
        bus.AddHandler(PM_SMS_QUEUE, [this](intptr_t a, intptr_t b) {
            const auto *to = reinterpret_cast<const SMS_RECIPIENT *>(a);
            const auto *text = reinterpret_cast<const SMS_TEXT *>(b);
            queued << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(to->name), QString::fromUtf8(to->mobile),
                                                     QString::fromUtf8(text->text));
            EXPECT_EQ(text->sendTime, nullptr);
        });
        // The number for a patient whose booking has no mobile of its own, as r1 below.
        bus.AddHandler(PM_PATIENT_GET_MOBILE, [](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = QStringLiteral("139"); });
        // Patients whose id starts with "refuse" want no messages. The ids are kept so that a test
        // can tell who was asked about.
        bus.AddHandler(PM_PATIENT_REFUSES_SMS, [this](intptr_t a, intptr_t b) {
            asked << QString::fromUtf8(reinterpret_cast<const char *>(a));
            *reinterpret_cast<bool *>(b) = QByteArray(reinterpret_cast<const char *>(a)).startsWith("refuse");
        });
        bus.AddHandler(PM_PATIENT_GET_SALUTATION, [this](intptr_t a, intptr_t b) {
            salutations << QString::fromUtf8(reinterpret_cast<const char *>(a));
            *reinterpret_cast<QString *>(b) = QStringLiteral("先生");
        });
        fakes.staffNames["d"] = QStringLiteral("李医生");   // the doctor of every booking below
        fakes.Install(bus, CTestFakes::StaffNames);
        // Leaves the caller's pointer alone when no task of that kind is active, so by default
        // there is no deletion or confirmation message.
        bus.AddHandler(PM_SMS_FIND_TASK, [this](intptr_t a, intptr_t b) {
            if (active.contains(int(a)))
                *reinterpret_cast<SMS_TASK **>(b) = &active[int(a)];
        });
        // Tomorrow has r1 from the patient table, r2 a temporary one and r3 who refuses; today has
        // r4. Yesterday has m1, still missed, and m2, who came. r1 has neither name nor mobile, so
        // both must come from the patient module.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,name,doctor,date,begin,mobile,missed) values"
                                           "('r1','%1','','d','2024-03-05','2024-03-05 09:00:00','',0),"
                                           "('r2','0','临时','d','2024-03-05','2024-03-05 10:30:00','138',1),"
                                           "('r3','refuse0123456789','拒','d','2024-03-05','2024-03-05 11:00:00','137',1),"
                                           "('r4','0','今天','d','2024-03-04','2024-03-04 09:00:00','136',1),"
                                           "('m1','0','失约','d','2024-03-03','2024-03-03 08:00:00','135',1),"
                                           "('m2','0','来了','d','2024-03-03','2024-03-03 09:00:00','134',0)").arg(kPatient)));
    }
    // Sends a task as the scheduler would: kind selects the message, parameter is the number of
    // days from today. The task lives on this stack frame, so it is valid only until Send returns.
    void Run(int kind, const char *parameter, const char *text)
    {
        const SMS_TASK task{QStringLiteral("t"), QStringLiteral("task"), QString::fromUtf8(text), QString::fromUtf8(parameter),
                            QStringLiteral("08:00"), QString(), kind, true};
        bus.Send(PM_SMS_RUN_TASK, reinterpret_cast<intptr_t>(&task), 0);
    }

    void Activate(int kind, const char *text)
    {
        // The map owns the task and the find handler hands out a pointer into it, so an entry must
        // stay in place while a message is being made.
        active[kind] = SMS_TASK{QStringLiteral("a"), QStringLiteral("task"), QString::fromUtf8(text), QString(),
                                QStringLiteral("08:00"), QString(), kind, true};
    }

    QStringList queued, asked, salutations;
    QMap<int, SMS_TASK> active;
};

TEST_F(BookingSmsTest, ReminderTakesTheDayAheadWhateverItsMissedFlag)
{
    // One day from 03-04 is 03-05. r1 with a flag of 0 and r2 with a flag of 1 are both reminded,
    // r3 refuses, and the begin is cut to the minute.
    Run(101, "1", "<Call><PatName>,<DateTime>,<DoctorName>");
    EXPECT_EQ(queued, (QStringList{"张三|139|先生张三,2024-03-05 09:00,李医生", "临时|138|先生临时,2024-03-05 10:30,李医生"}));
    EXPECT_EQ(asked, (QStringList{kPatient, "refuse0123456789"})); // "0" is never asked about refusing
    // r3 is missing here: once a patient has refused, his salutation is not asked for.
    EXPECT_EQ(salutations, (QStringList{kPatient, "0"}));

    queued.clear();
    salutations.clear();
    // Two days ahead is 03-06, which has no appointment.
    Run(101, "2", "无称呼"); // no salutation asked without "<Call>"
    EXPECT_TRUE(queued.isEmpty());
    // Zero days is today, so r4 is taken although its time of 09:00 has passed.
    Run(101, "0", "无称呼");
    EXPECT_EQ(queued, QStringList{"今天|136|无称呼"});
    EXPECT_TRUE(salutations.isEmpty());

    queued.clear();
    Run(100, "1", "x"); // other kinds are not run here
    // A null task must be ignored as well, not dereferenced.
    bus.Send(PM_SMS_RUN_TASK, 0, 0);
    EXPECT_TRUE(queued.isEmpty());
}

// The table's patient, one who refuses, one deleted from the table, the
// temporary "0" and none, all without a mobile of the booking's own: the
// messages a question per appointment gave.
TEST_F(BookingSmsTest, ReminderTakesEachPatientAsTheModuleAnswers)
{
    ASSERT_TRUE(AddListPatients(db)) << db.LastError().toStdString();
    AnswerListPatients();
    QStringList expected;
    int n = 0;
    for (const ListPatientCase &c : ListPatientCases()) {
        // The counter fills both the id and the last digit of the minutes: 0 gives c0 at 09:00 and
        // 3 gives c3 at 09:03. It has to stay below ten for the time to be valid. The date lies
        // six days ahead, away from the appointments of the fixture.
        ASSERT_TRUE(db.Exec(QStringLiteral("insert into booking(id,patient,name,doctor,date,begin,mobile,missed) values"
                                           "('c%1','%2','','d','2024-03-10','2024-03-10 09:0%1:00','',0)")
                                .arg(n++)
                                .arg(c.id)));
        // A message is expected only where a mobile is known, and a refusal counts only for a
        // patient who is in the table.
        if (!c.mobile.isEmpty() && !(c.inTable && c.refusesSms))
            expected << c.name + QLatin1Char('|') + c.mobile + QLatin1Char('|') + c.name;
    }
    Run(101, "6", "<PatName>");
    // Both lists are sorted because the order of the messages is not what is tested here.
    queued.sort();
    expected.sort();
    EXPECT_EQ(queued, expected);
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_EQ(expected.size(), 2);
    // Patients of the table must not cost a question each to the patient module.
    EXPECT_EQ(ListPatientTableAsks(), 0);
}

TEST_F(BookingSmsTest, MissedNoticeLooksBackAtTheStillMissedOnly)
{
    // One day back is 03-03: m1 is still missed, and m2 is left out because its flag is 0. The
    // doctor's placeholder is not filled in by this notice and stays in the text as written.
    Run(103, "1", "<PatName> <DateTime> <DoctorName>");
    EXPECT_EQ(queued, QStringList{"失约|135|失约 2024-03-03 08:00 <DoctorName>"});
}

TEST_F(BookingSmsTest, TaskRunsOnTheSenderThread)
{
    std::thread sender([this] { Run(103, "1", "<PatName>"); });
    // The queue handler appends on the sender's thread, so the list may be read only after the
    // join.
    sender.join();
    EXPECT_EQ(queued, QStringList{"失约|135|失约"});
}

TEST_F(BookingSmsTest, DeletionNoticeOnlyForOneAppointmentWithAPatient)
{
    EXPECT_TRUE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "r2"));
    EXPECT_TRUE(queued.isEmpty()); // no active task
    // The same kind of deletion now finds an active task. Unlike the missed notice, this one does
    // fill in the doctor's name.
    Activate(100, "<PatName> <DateTime> <DoctorName>");
    EXPECT_TRUE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "m1"));
    EXPECT_EQ(queued, QStringList{"失约|135|失约 2024-03-03 08:00 李医生"});

    queued.clear();
    // This booking has a mobile, so its silence can only come from the empty patient.
    ASSERT_TRUE(db.Exec("insert into booking(id,patient,name,mobile) values('free','','会议','133')"));
    EXPECT_TRUE(BookingChanges::DeleteBookings(&CTestBus::BusSend, items, "free"));
    bus.Send(PM_PATIENT_DELETING, reinterpret_cast<intptr_t>(kPatient), 0); // a deleted patient is told nothing
    // Shows that the patient's appointment really went, as a deletion that failed would queue
    // nothing either.
    EXPECT_EQ(db.Value("select count(*) from booking where patient='" + QString(kPatient) + "'"), QStringLiteral("0"));
    EXPECT_TRUE(queued.isEmpty());
}

TEST_F(BookingSmsTest, ConfirmationOnTheEchoOfAnAppointmentBookedHere)
{
    Activate(102, "<PatName>,<DateTime>,<DoctorName>");
    // Imitates the change record that comes back after a booking. The bytes are a local of the
    // lambda and the record only points at them, which is enough because Send has returned before
    // they go.
    const auto added = [&](const char *id, intptr_t echo) {
        const QByteArray data = BookingChanges::AppointmentRecord(QString::fromUtf8(id), QStringLiteral("2024-03-05 10:30:00"));
        NET_RECORD record{NET_BOOKING_ADDED, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), echo);
    };
    added("r2", 0); // booked elsewhere: that workstation confirms it
    EXPECT_TRUE(queued.isEmpty());
    added("r2", 1);
    EXPECT_EQ(queued, QStringList{"临时|138|临时,2024-03-05 10:30,李医生"});
    // Neither an id with quotes nor an unknown one finds an appointment, so the count stays at the
    // one message from r2.
    added("x' or '1'='1", 1);
    added("missing", 1);
    EXPECT_EQ(queued.size(), 1);
}

// Two desks giving one tag at once: the check and the write run under one
// lock of the server, so the desk that waited sees the other's type.
TEST_F(BookingChangesTest, OneTagIsGivenOnceWhenTwoDesksSaveAtOnce)
{
    // The test's own connection plays the second desk and holds the lock. Named locks span the
    // whole server, so the database name is part of this one.
    ASSERT_TRUE(db.Exec("select GET_LOCK(CONCAT('q8_booking_tag_', DATABASE()), 10)"));
    BookingItemType type{QString(), QStringLiteral("洁牙"), QStringLiteral("01"), 30, 0, 0};
    // Starts as Done so that the expected result can only have been set by Save.
    BookingItemTypes::Result saved = BookingItemTypes::Result::Done;
    std::thread deskA([&] { saved = BookingItemTypes::Save(&CTestBus::BusSend, type); });
    // Waits until the save is blocked on the lock. Otherwise it might start only after the insert
    // below, and a check made ahead of the lock would go unnoticed.
    EXPECT_TRUE(db.AwaitLockWait());
    ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag,defLong,type) values('other','洗牙','01',30,0)"));
    ASSERT_TRUE(db.Exec("select RELEASE_LOCK(CONCAT('q8_booking_tag_', DATABASE()))"));
    // The result is written on the other thread and may be read only after this.
    deskA.join();
    EXPECT_EQ(saved, BookingItemTypes::Result::TagTaken);
    EXPECT_EQ(db.Value("select count(*) from booking_item where tag='01'"), QStringLiteral("1"));
}

// The item type editor's save writes only what it changed: another desk's
// change of another field stays, one of the same field (or a deletion) is
// told and nothing is written.
TEST_F(BookingChangesTest, ItemTypeSaveKeepsOrTellsAnotherDesksChange)
{
    // The edit always changes the colour from 0 to 255. With the length changed elsewhere to 45
    // both changes end up in the row; with the colour changed elsewhere to 65280 that value stays;
    // a deleted row is not brought back.
    const struct {
        const char *otherDesk;
        BookingItemTypes::Result saved;
        QList<QStringList> stored;
    } cases[] = {
        {"update booking_item set defLong=45 where id='i1'", BookingItemTypes::Result::Done, {{"洁牙", "45", "255"}}},
        {"update booking_item set color=65280 where id='i1'", BookingItemTypes::Result::ChangedElsewhere,
         {{"洁牙", "30", "65280"}}},
        {"delete from booking_item where id='i1'", BookingItemTypes::Result::ChangedElsewhere, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.otherDesk);
        ASSERT_TRUE(db.Exec("delete from booking_item"));
        ASSERT_TRUE(db.Exec("insert into booking_item(id,name,tag,defLong,color,type) values('i1','洁牙','01',30,0,0)"));
        // Matches the row just inserted. It is what this desk believes is stored, and Save
        // compares with it to tell its own changes from another desk's.
        const BookingItemType loaded{QStringLiteral("i1"), QStringLiteral("洁牙"), QStringLiteral("01"), 30, 0, 0};
        // Falls between loading and saving, where the other desk's change would otherwise go
        // unseen.
        ASSERT_TRUE(db.Exec(c.otherDesk));
        BookingItemType edited = loaded;
        edited.color = 255;
        EXPECT_EQ(BookingItemTypes::Save(&CTestBus::BusSend, edited, &loaded), c.saved);
        EXPECT_EQ(db.Rows("select name,defLong,color from booking_item"), c.stored);
    }
}

// "删除选中项" of the duty schedule takes every selected entry or none.
TEST_F(BookingChangesTest, SelectedScheduleEntriesGoTogetherOrNotAtAll)
{
    // The shared set-up does not create this table, so the test does so itself.
    ASSERT_EQ(Upgrade("schedule", 0), 1);
    ASSERT_TRUE(db.Exec("insert into schedule(id,type) values('s1',1),('s2',1)"));
    // The second statement fails: the first entry stays.
    ASSERT_TRUE(db.Exec("create trigger refuse before delete on schedule for each row "
                        "begin if old.id='s2' then signal sqlstate '45000'; end if; end"));
    EXPECT_EQ(ScheduleStore::Delete(&CTestBus::BusSend, {QStringLiteral("s1"), QStringLiteral("s2")}),
              ScheduleStore::Result::Failed);
    EXPECT_EQ(db.Value("select count(*) from schedule"), QStringLiteral("2"));
    // With the trigger gone the same call must succeed, which shows that the refusal alone held
    // both entries.
    ASSERT_TRUE(db.Exec("drop trigger refuse"));
    EXPECT_EQ(ScheduleStore::Delete(&CTestBus::BusSend, {QStringLiteral("s1"), QStringLiteral("s2")}),
              ScheduleStore::Result::Done);
    EXPECT_EQ(db.Value("select count(*) from schedule"), QStringLiteral("0"));
}

} // namespace
