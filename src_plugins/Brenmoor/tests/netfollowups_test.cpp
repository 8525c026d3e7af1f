// The built module's follow-ups of workstation records: this workstation's
// echo of a registration, a charge receipt or a finished treatment updates
// the patient or the registration and announces the change again; a record
// from another workstation changes nothing.
#include "patienttestbase.h"

#include <QCoreApplication>

#include <cstring>
#include <thread>

namespace {

// The doctors differ so that an expected value shows where it came from: the record, the
// registration row or the patient row.
const QString kDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");
const QString kOtherDoctor = QStringLiteral("d0c0000000000000000000000000d0c2");
const QString kThirdDoctor = QStringLiteral("d0c0000000000000000000000000d0c3");
const QString kFavorit = QStringLiteral("fa0000000000000000000000000000f1");

// The zero-ended text in a record's data at offset, within width when given.
QString Slot(const QByteArray &data, int offset, int width = 0)
{
    // mid() clips at the end of the data, and strnlen stops at the first NUL or at the end of the
    // part. A slot filled to its full width without a NUL, or a last field without one, therefore
    // still reads correctly.
    const QByteArray part = width ? data.mid(offset, width) : data.mid(offset);
    return QString::fromUtf8(part.constData(), qsizetype(strnlen(part.constData(), size_t(part.size()))));
}

// Fixture that feeds records to the module over the bus, then compares the patient and patlog
// tables, the records sent out and the log lines. With echoSent on, a record the module sends also
// returns to it, so one Receive can set off a chain of follow-ups before it returns.
class NetFollowUpsTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartModulesWithPatients({{PatientId(1), "王五", "ww", "000001", "010-1", "13900000001"},
                                  {PatientId(2), "赵六", "zl", "000002", "010-2", "13900000002"}});
        // As the messaging service does: the record comes back at once as this workstation's echo.
        fakes.echoSent = true;
        fakes.Install(bus, CTestFakes::NetSend);
        // Copies the log record's texts into a row of oper, obj, objId, note and token, so that a
        // test can compare a whole entry after the handler has returned.
        bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
            const auto *log = reinterpret_cast<const LOG_RECORD *>(a);
            logs.append(QStringList{log->oper, log->obj, log->objId, QString::fromUtf8(log->note)} <<
                        QString::number(log->token));
        });
        Select(PatientId(1));
    }

    void Select(const QString &id)
    {
        // The message carries a bare pointer, so the bytes need a named owner that lives until
        // Send returns.
        const QByteArray raw = id.toUtf8();
        bus.Send(PM_PATIENT_SELECT, reinterpret_cast<intptr_t>(raw.constData()));
    }

    QString CurrentLastDoctor()
    {
        QString out[2];
        bus.Send(PM_PATIENT_GET_LAST_DOCTOR, 0, reinterpret_cast<intptr_t>(out));
        return out[0];
    }

    // Writes the row straight to the table, so no record is sent for it. The fee type is fixed at
    // 3, which is the value the visit tests expect to find on the patient. A failed insert ends
    // only this helper, not the calling test.
    void AddRegistration(const QString &id, const QString &patient, const QString &start, const QString &doctor,
                         const QString &startDoctor = {}, int origin = 0, int state = 0)
    {
        // The order of the arg() calls matters, as each one fills the lowest markers still left:
        // the four texts take %1 to %4, origin %5, the two times %6 and %7, and state %8.
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO patlog(id,patient,doctor,favorit,aim,bOrigin,feeType,"
                                           "start_patient,start_doctor,state) VALUES('%1','%2','%3','%4','洗牙',%5,3,"
                                           "'%6','%7',%8)")
                                .arg(id, patient, doctor, kFavorit)
                                .arg(origin)
                                .arg(start, startDoctor)
                                .arg(state)))
            << db.LastError().toStdString();
    }

    // Fixed fields of 34 bytes (the last slot to its own width), NUL-padded.
    static QByteArray Payload(const QStringList &fields, int lastWidth = 34)
    {
        QByteArray data;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QByteArray slot = fields[i].toUtf8();
            // Text longer than its slot would be cut and lose its closing NUL.
            slot.resize(i + 1 < fields.size() ? 34 : lastWidth, '\0');
            data += slot;
        }
        return data;
    }

    void Receive(uint16_t code, const QByteArray &data, bool echo)
    {
        // The record only points into data, which must live until Send returns. The second message
        // parameter is what marks the record as this workstation's echo.
        NET_RECORD record{code, data.constData(), uint32_t(data.size())};
        bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), echo ? 1 : 0);
    }

    void ReceiveRegistration(const QString &registration, const QString &patient, bool echo,
                             const QString &doctor = kDoctor, const QString &favorit = kFavorit)
    {
        // Offsets that result: registration 0, doctor 34, patient 68, favorit 102, start time 136
        // in 20 bytes (19 characters and a NUL). The aim follows from 156 to the end without a
        // NUL.
        QByteArray data = Payload({registration, doctor, patient, favorit, "2024-03-05 14:00:00"}, 20);
        data += "洗牙";
        Receive(NET_PATIENT_REGISTRATION_CHANGED, data, echo);
    }

    QStringList PatientVisit(const QString &id)
    {
        const auto rows = db.Rows("SELECT first_doctor,first_date,last_doctor,last_date,favorit,feeType FROM patient "
                                  "WHERE id='" + id + "'");
        // value(0) gives an empty list when no row matches, so a missing patient fails the
        // comparison instead of indexing out of range.
        return rows.value(0);
    }

    QStringList Registration(const QString &id, const char *columns)
    {
        // The column text goes into the query as it stands, so one call can fetch several columns
        // separated by commas.
        return db.Rows(QStringLiteral("SELECT %1 FROM patlog WHERE id='%2'").arg(QLatin1String(columns), id)).value(0);
    }

    int SentCount(uint16_t code) const
    {
        return int(std::count_if(sent.begin(), sent.end(), [code](const CTestFakes::SentRecord &s) { return s.event == code; }));
    }

    // Refers to the fakes' own list, so clearing it here resets what the fakes have recorded.
    QList<CTestFakes::SentRecord> &sent = fakes.sent;
    QList<QStringList> logs;
};

// With origin 1 the echo fills both the first and the last visit fields and sends one first-visit
// record. With origin 0 it fills only the last visit fields and sends none.
TEST_F(NetFollowUpsTest, RegistrationEchoSetsTheVisitFieldsAndOnlyAFirstVisitIsAnnounced)
{
    const struct {
        int origin;
        QStringList visit;
        int firstVisitRecords;
    } cases[] = {
        {1, {kDoctor, "20240305", kDoctor, "20240305", kFavorit, "3"}, 1},
        {0, {"", "", kDoctor, "20240305", kFavorit, "3"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.origin);
        // No WHERE clause: both patients are reset, as patient 2 is checked for empty fields too.
        ASSERT_TRUE(db.Exec("UPDATE patient SET first_doctor='',first_date='',last_doctor='',last_date='',favorit='',"
                            "feeType=0"));
        ASSERT_TRUE(db.Exec("DELETE FROM patlog"));
        sent.clear();
        logs.clear();
        AddRegistration("r1", PatientId(1), "2024-03-05 14:00:00", kDoctor, {}, c.origin);

        ReceiveRegistration("r1", PatientId(2), false);   // another workstation's: windows only
        EXPECT_EQ(PatientVisit(PatientId(2)), (QStringList{"", "", "", "", "", "0"}));

        ReceiveRegistration("r1", PatientId(1), true);
        EXPECT_EQ(PatientVisit(PatientId(1)), c.visit);
        EXPECT_EQ(CurrentLastDoctor(), kDoctor);
        ASSERT_EQ(SentCount(NET_PATIENT_FIRST_VISIT_CHANGED), c.firstVisitRecords);
        if (c.firstVisitRecords) {
            // 34 bytes of patient id, 34 of doctor id and 8 date digits without a closing NUL make
            // 76.
            EXPECT_EQ(sent[0].data.size(), 76);
            EXPECT_EQ(Slot(sent[0].data, 0, 34), PatientId(1));
            EXPECT_EQ(Slot(sent[0].data, 34, 34), kDoctor);
            EXPECT_EQ(Slot(sent[0].data, 68), "20240305");
        }
        // Exactly one entry also shows that the other workstation's record logged nothing. The
        // note carries the visit date in both cases, even where first_date stays empty.
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logs[0], (QStringList{"修改", "患者", PatientId(1),
                                         "姓名：王五，电话：010-1,手机：13900000001,初诊日期：20240305", "20497"}));
    }
}

// Return and referral echo without a doctor, an accept without a wished
// doctor: the stored ones stay, in the table and on the current patient.
TEST_F(NetFollowUpsTest, RegistrationEchoWithoutADoctorKeepsTheStoredOnes)
{
    const struct {
        const char *what;
        int origin;
        QString doctor, favorit;
        QStringList visit;
    } cases[] = {
        {"return of a first visit", 1, "", "", {kOtherDoctor, "20240305", kOtherDoctor, "20240305", kThirdDoctor, "3"}},
        {"referral", 0, "", kFavorit, {kOtherDoctor, "20240101", kOtherDoctor, "20240305", kFavorit, "3"}},
        {"accept", 0, kDoctor, "", {kOtherDoctor, "20240101", kDoctor, "20240305", kThirdDoctor, "3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Exec(QStringLiteral("UPDATE patient SET first_doctor='%1',first_date='20240101',last_doctor='%1',"
                                           "last_date='20240101',favorit='%2',feeType=0")
                                .arg(kOtherDoctor, kThirdDoctor)));
        ASSERT_TRUE(db.Exec("DELETE FROM patlog"));
        // The update above went to the table behind the module's back, so patient 1 is selected
        // afresh by way of patient 2.
        Select(PatientId(2));
        Select(PatientId(1));
        // The row names kDoctor even where the record's doctor is empty. Those cases still expect
        // kOtherDoctor, so an empty field in the record must not be filled from the row.
        AddRegistration("r1", PatientId(1), "2024-03-05 14:00:00", kDoctor, {}, c.origin);

        ReceiveRegistration("r1", PatientId(1), true, c.doctor, c.favorit);
        EXPECT_EQ(PatientVisit(PatientId(1)), c.visit);
        EXPECT_EQ(CurrentLastDoctor(), c.visit[2]);
    }
}

TEST_F(NetFollowUpsTest, RegistrationOfAnotherPatientMakesThatPatientCurrent)
{
    AddRegistration("r2", PatientId(2), "2024-03-05 14:00:00", kDoctor);
    ReceiveRegistration("r2", PatientId(2), true);
    EXPECT_EQ(CurrentPatientId(), PatientId(2));
    EXPECT_EQ(PatientVisit(PatientId(2)).value(2), kDoctor);
}

// Two registrations today: the later with another doctor, the earlier with
// none (and a referral mark that stays).
TEST_F(NetFollowUpsTest, ReceiptMarksTheLatestRegistrationOfItsDoctorOrOfNone)
{
    // The earlier registration starts with state 8. A receipt of type 0 adds 4 when paid is 1,
    // giving 12, and 2 when paid is 0, giving 10. Type 1, or a record that is no echo, leaves 8.
    const struct {
        const char *type;
        const char *paid;
        bool echo;
        int earlierState;
    } cases[] = {
        {"0", "1", true, 8 | 4},
        {"0", "0", true, 8 | 2},
        {"1", "1", true, 8},
        {"0", "1", false, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.paid << c.echo);
        ASSERT_TRUE(db.Exec("DELETE FROM patlog"));
        ASSERT_TRUE(db.Exec("UPDATE patient SET last_doctor=''"));
        sent.clear();
        AddRegistration("early", PatientId(1), "2024-03-05 09:00:00", "", {}, 0, 8);
        AddRegistration("late", PatientId(1), "2024-03-05 10:00:00", kOtherDoctor);
        // Inserted last although it starts first, so choosing by insertion order instead of start
        // time would fail the test.
        AddRegistration("yesterday", PatientId(1), "2024-03-04 16:00:00", "");
        // The receipt's doctor matches neither of today's rows. The later one belongs to another
        // doctor and is passed over, which leaves the earlier one without a doctor.
        QByteArray data = Payload({"receipt1", PatientId(1), kThirdDoctor, c.type}, 4);
        data += QByteArray(c.paid) + '\0';
        Receive(NET_CHARGE_RECEIPT_ADDED, data, c.echo);

        EXPECT_EQ(Registration("early", "state"), QStringList{QString::number(c.earlierState)});
        EXPECT_EQ(Registration("late", "state"), QStringList{"0"});
        EXPECT_EQ(Registration("yesterday", "state"), QStringList{"0"});
        const bool marked = c.earlierState != 8;
        // The announced registration comes back as an echo as well; a count of one shows that this
        // echo does not announce it again.
        ASSERT_EQ(SentCount(NET_PATIENT_REGISTRATION_CHANGED), marked ? 1 : 0);
        if (marked) {
            EXPECT_EQ(Slot(sent[0].data, 0, 34), "early");
            EXPECT_EQ(Slot(sent[0].data, 68, 34), PatientId(1));
            EXPECT_EQ(Slot(sent[0].data, 136, 20), "2024-03-05 09:00:00");
            EXPECT_EQ(Slot(sent[0].data, 156), "洗牙");
            EXPECT_EQ(sent[0].data.size(), 156 + QByteArray("洗牙").size());
        }
    }
}

TEST_F(NetFollowUpsTest, FinishedTreatmentClosesTheDaysLatestRegistration)
{
    // time_cure is the minutes from start_doctor to end_doctor: 13:07:09 to 14:07:09 gives 60,
    // 13:37:09 to 14:07:09 gives 30. A registration already accepted keeps its own doctor and
    // start, though kThirdDoctor finished the treatment.
    const struct {
        QString startDoctor;
        QString doctor;
        QStringList closed;   // start_doctor, doctor, end_doctor, time_cure
    } cases[] = {
        // No doctor accepted it: taken as accepted at registration time by the treating doctor.
        {"", "", {"2024-03-05 13:07:09", kThirdDoctor, "2024-03-05 14:07:09", "60"}},
        {"2024-03-05 13:37:09", kOtherDoctor, {"2024-03-05 13:37:09", kOtherDoctor, "2024-03-05 14:07:09", "30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startDoctor.toStdString());
        ASSERT_TRUE(db.Exec("DELETE FROM patlog"));
        sent.clear();
        AddRegistration("early", PatientId(1), "2024-03-05 08:00:00", kOtherDoctor, "2024-03-05 08:10:00");
        AddRegistration("late", PatientId(1), "2024-03-05 13:07:09", c.doctor, c.startDoctor);
        // The date slot is 8 digits and a NUL. The record holds no time of day, so the expected
        // end time cannot come from it.
        const QByteArray data = Payload({PatientId(1), kThirdDoctor, "20240305"}, 9);

        // The foreign record has to come first, while the registration is still open; after the
        // echo there would be nothing left to show that it was ignored.
        Receive(NET_TREAT_FINISHED, data, false);
        EXPECT_EQ(Registration("late", "end_doctor"), QStringList{""});
        EXPECT_TRUE(sent.isEmpty());

        Receive(NET_TREAT_FINISHED, data, true);
        EXPECT_EQ(Registration("late", "start_doctor,doctor,end_doctor,time_cure"), c.closed);
        // Accepted the same day and still open, yet untouched: one finished treatment closes a
        // single registration.
        EXPECT_EQ(Registration("early", "end_doctor"), QStringList{""});
        ASSERT_EQ(SentCount(NET_PATIENT_REGISTRATION_CHANGED), 1);
        EXPECT_EQ(Slot(sent[0].data, 0, 34), "late");
        EXPECT_EQ(Slot(sent[0].data, 34, 34), c.closed[1]);
        // Its echo brings the patient's visit fields up to date.
        EXPECT_EQ(PatientVisit(PatientId(1)).value(2), c.closed[1]);
    }
}

// A record handed over on another thread is copied and handled on the
// user-interface thread once it gets round to it.
TEST_F(NetFollowUpsTest, RecordFromAnotherThreadIsHandledOnTheUserInterfaceThread)
{
    AddRegistration("r1", PatientId(1), "2024-03-05 14:00:00", kDoctor);
    std::thread sender([this] { ReceiveRegistration("r1", PatientId(1), true); });
    // Joining first makes the next check certain: the sender is done and its local data is gone,
    // yet the table is unchanged until events are processed here.
    sender.join();
    EXPECT_EQ(PatientVisit(PatientId(1)).value(2), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(PatientVisit(PatientId(1)).value(2), kDoctor);
    EXPECT_EQ(CurrentLastDoctor(), kDoctor);
}

} // namespace
