// Two workstations on one database, each its own process with its own
// module state: the front desk registers a new patient on A, the doctor on
// B sees him in today's work, accepts and finishes him, A sees that; an
// edit saved on A reaches B; a call on B's phone box lands in B's calls.
// The parent relays every workstation record one child sends to the other.
#include "twostationchild.h"

#include "patientbus.h"
#include "patientschema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <ostream>
#include <utility>

// Texts in failures as texts.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kTwoStationsDoctor = QStringLiteral("d0c0000000000000000000000000d0c1");
constexpr int kAnswerMs = 10000;

// A workstation process and its side of the line protocol.
class Station {
public:
    explicit Station(const QString &role)
        : m_role(role)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=StationChild.DISABLED_Serve"),
                         QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--station=") + role});
    }

    ~Station()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kAnswerMs);
        }
    }

    // The answer's text after "ok "; a "fail" answer or none fails the test.
    QString Ask(const QString &command)
    {
        m_process.write((command + u'\n').toUtf8());
        const QDeadlineTimer deadline(kAnswerMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                if (line.startsWith(QLatin1String("net ")))
                    records.append(line.mid(4));
                else if (line.startsWith(QLatin1String("ok")))
                    return line.mid(3);
                else if (line.startsWith(QLatin1String("fail"))) {
                    ADD_FAILURE() << m_role.toStdString() << " " << command.toStdString() << ": "
                                  << line.toStdString();
                    return line;
                } else
                    m_output.append(line);
            }
            if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        ADD_FAILURE() << m_role.toStdString() << " gave no answer to " << command.toStdString() << "\n"
                      << Output();
        return {};
    }

    // Ends the child; true when its own checks passed.
    bool Quit()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(kAnswerMs) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    // What the child printed besides its answers (its own test's report).
    std::string Output()
    {
        m_output.append(QString::fromUtf8(m_process.readAll()));
        return m_output.join(u'\n').toStdString();
    }

    QStringList records;   // "flags base64" of each record sent and not yet relayed

private:
    QString m_role;
    QProcess m_process;
    QStringList m_output;
};

class TwoStationsTest : public PatientTestBase {
protected:
    void SetUp() override
    {
        PatientTestBase::SetUp();
        StartDatabaseModule();
        CreateTables({"callin", "first_exam", "friends", "overall_check"});
        ASSERT_TRUE(db.Exec("CREATE TABLE charge_total(client char(32) NOT NULL PRIMARY KEY, balance double NOT NULL "
                            "default 0)"));
        ASSERT_TRUE(db.Exec("CREATE TABLE booking(id char(32) NOT NULL PRIMARY KEY, patient char(32) NOT NULL "
                            "default '', doctor char(32) NOT NULL default '', missed int NOT NULL default 0, begin "
                            "char(19) NOT NULL default '', end char(19) NOT NULL default '', aim char(100) NOT NULL "
                            "default '', note char(100) NOT NULL default '')"));
        ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO worker(id,name) VALUES('%1','李医生')").arg(kTwoStationsDoctor)));
    }

    // Runs a command on one workstation, then hands what it sent to the
    // other (and what that sends back in turn) until both are quiet.
    QString Step(Station &on, Station &other, const QString &command)
    {
        const QString answer = on.Ask(command);
        Relay(on, other);
        return answer;
    }

    static void Relay(Station &from, Station &to)
    {
        for (int round = 0; round < 10 && (!from.records.isEmpty() || !to.records.isEmpty()); ++round) {
            for (const QString &record : std::exchange(from.records, {}))
                to.Ask(QStringLiteral("recv ") + record);
            for (const QString &record : std::exchange(to.records, {}))
                from.Ask(QStringLiteral("recv ") + record);
        }
        EXPECT_TRUE(from.records.isEmpty() && to.records.isEmpty()) << "records keep bouncing";
    }

    // The front desk's new patient 陈新 with an untriaged visit; his id.
    QString Register(Station &a, Station &b)
    {
        const QString patient = Step(a, b, QStringLiteral("register 陈新 13700000001"));
        EXPECT_EQ(patient.size(), 32) << patient.toStdString();
        return patient;
    }

    // Sets both workstations' clock (the server time they ask).
    void Clock(Station &a, Station &b, const QString &time)
    {
        for (Station *station : {&a, &b})
            station->Ask(QStringLiteral("clock 2024-03-05T") + time);
    }
};

TEST_F(TwoStationsTest, RegistrationActionsEditsAndCallsReachTheOtherWorkstation)
{
    Station a(QStringLiteral("A"));
    Station b(QStringLiteral("B"));
    Clock(a, b, QStringLiteral("09:00:00"));

    // The front desk enters a new patient with an untriaged visit; the
    // doctor's today's work lists him as the front desk's does, and B's
    // quick-lookup cache and patient list know him.
    const QString patient = Register(a, b);
    const QString waiting = QStringLiteral("陈新||09:00:00||");
    EXPECT_EQ(a.Ask(QStringLiteral("today")), waiting);
    EXPECT_EQ(b.Ask(QStringLiteral("today")), waiting);
    EXPECT_EQ(b.Ask(QStringLiteral("patient ") + patient), QStringLiteral("陈新|-|-|陈新"));

    // The doctor accepts him, later finishes him: A follows each step.
    Clock(a, b, QStringLiteral("09:12:00"));
    Step(b, a, QStringLiteral("action 10 ") + patient);
    const QString accepted = QStringLiteral("陈新|李医生|09:00:00|09:12:00|");
    EXPECT_EQ(b.Ask(QStringLiteral("today")), accepted);
    EXPECT_EQ(a.Ask(QStringLiteral("today")), accepted);
    Clock(a, b, QStringLiteral("09:40:00"));
    Step(b, a, QStringLiteral("action 14 ") + patient);
    const QString finished = QStringLiteral("陈新|李医生|09:00:00|09:12:00|09:40:00");
    EXPECT_EQ(b.Ask(QStringLiteral("today")), finished);
    EXPECT_EQ(a.Ask(QStringLiteral("today")), finished);
    EXPECT_EQ(db.Rows("select doctor,start_doctor,end_doctor from patlog where patient='" + patient + "'"),
              (QList<QStringList>{{kTwoStationsDoctor, "2024-03-05 09:12:00", "2024-03-05 09:40:00"}}));

    // A saves a new name in the form: B's cache, current patient, patient
    // list and today's work take it.
    EXPECT_EQ(a.Ask(QStringLiteral("open ") + patient), QStringLiteral("陈新|陈新|陈新|陈新"));
    Step(a, b, QStringLiteral("edit 1100 陈新华"));
    EXPECT_EQ(a.Ask(QStringLiteral("patient ") + patient), QStringLiteral("陈新华|陈新华|陈新华|陈新华"));
    EXPECT_EQ(b.Ask(QStringLiteral("patient ") + patient), QStringLiteral("陈新华|陈新华|-|陈新华"));
    EXPECT_EQ(b.Ask(QStringLiteral("today")), QStringLiteral("陈新华|李医生|09:00:00|09:12:00|09:40:00"));
    EXPECT_EQ(db.Value("select name from patient where id='" + patient + "'"), QStringLiteral("陈新华"));

    // A call on B's phone box: B lists it with the patient it found under
    // his new name; A's calls stay empty.
    Clock(a, b, QStringLiteral("10:05:30"));
    EXPECT_EQ(Step(b, a, QStringLiteral("call 1 13700000001")),
              QStringLiteral("13700000001|陈新华|10:05:30|2线 notice=来电提醒|来电号码：13700000001   来电通道： 2线 "
                             "来电患者：陈新华    病历号：2024030501"));
    EXPECT_EQ(a.Ask(QStringLiteral("calls")), QString());

    EXPECT_TRUE(a.Quit()) << a.Output();
    EXPECT_TRUE(b.Quit()) << b.Output();
}

// B has the patient open while A saves a new name: B's later save must not
// write the old name back.
TEST_F(TwoStationsTest, SaveOnTheOtherWorkstationKeepsAnEditSavedMeanwhile)
{
    Station a(QStringLiteral("A"));
    Station b(QStringLiteral("B"));
    Clock(a, b, QStringLiteral("09:00:00"));
    const QString patient = Register(a, b);
    EXPECT_EQ(a.Ask(QStringLiteral("open ") + patient), QStringLiteral("陈新|陈新|陈新|陈新"));
    EXPECT_EQ(b.Ask(QStringLiteral("open ") + patient), QStringLiteral("陈新|陈新|陈新|陈新"));

    Step(a, b, QStringLiteral("edit 1100 陈新华"));
    EXPECT_EQ(b.Ask(QStringLiteral("patient ") + patient), QStringLiteral("陈新华|陈新华|陈新华|陈新华"));
    Step(b, a, QStringLiteral("edit 1102 010-5555"));
    EXPECT_EQ(db.Rows("select name,phone from patient where id='" + patient + "'"),
              (QList<QStringList>{{QStringLiteral("陈新华"), "010-5555"}}));

    EXPECT_TRUE(a.Quit()) << a.Output();
    EXPECT_TRUE(b.Quit()) << b.Output();
}

} // namespace

// The workstation's side: run by the program in its child processes only.
TEST_F(StationChild, DISABLED_Serve)
{
    Serve();
}
