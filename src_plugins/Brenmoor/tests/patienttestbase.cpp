/*
 * Runs the built modules against a database made for the single test and plays the rest of the
 * host on a test bus. Fake handlers answer the clock, settings and user from fields of the
 * fixture, and record there what the modules send, such as table descriptors and queued messages.
 * Modules are loaded first, then the fakes are added, then the host init runs, since the modules
 * register during init. Tests either start the modules or create the tables with the schema code
 * directly. TearDown checks the visits' summary, stops the modules and resets the process-wide
 * state.
 */
#include "patienttestbase.h"

#include "dayvisits.h"
#include "keptrows.h"

#include "bufferfunctions.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientschema.h"

#include <unistd.h>
#include "recordsetlease.h"

namespace {

// Needs a running test, which holds in the constructor because GoogleTest builds a new fixture for
// each one. Slashes come from parameterized test names, and the cut to 60 characters stays below
// MySQL's limit of 64 for a database name.
QString TestDatabaseName()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("q8_pat_%1_%2_%3")
                       .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))
                       .arg(getpid());
    return name.replace(u'/', u'_').left(60);
}

} // namespace

PatientTestBase::PatientTestBase()
    : db(TestDatabaseName())
{
}

void PatientTestBase::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
}

void PatientTestBase::TearDown()
{
    // Whatever the test wrote, through whichever path, the visits' summary kept up.
    const KeptRows visits = ReadKeptRows(db, DayVisits::Summary());
    EXPECT_EQ(visits.kept, visits.rebuilt) << "day_visits differs from the visits";
    StopModules();
    // These globals belong to the test process and outlive the fixture, so the next test would
    // start with this one's buffer, current patient and parameters. They are reset after
    // StopModules, which still closes the buffer in the state the test left it.
    QuickBuffer.deleteOnClose = false;
    QuickBuffer.count = 0;
    QuickBuffer.used = 0;
    QuickBuffer.status = 0;
    memset(QuickBuffer.refreshTime, 0, sizeof QuickBuffer.refreshTime);
    CurrentPatient.Clear();
    PatientParameters = PATIENT_PARAMETERS();
}

void PatientTestBase::AddFakes()
{
    bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) { *reinterpret_cast<QDateTime *>(a) = now; });
    // A key that was never set reads as an empty string, which tests also use to check that a
    // setting is blank.
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = parameters.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    bus.AddHandler(PM_SETTING_SET, [this](intptr_t a, intptr_t b) {
        parameters[QString::fromUtf8(reinterpret_cast<const char *>(a))] =
            QString::fromUtf8(reinterpret_cast<const char *>(b));
    });
    fakes.Install(bus, CTestFakes::Rights);
    bus.AddHandler(PM_USER_GET_ID, [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = userId; });
    bus.AddHandler(PM_PATIENT_CHANGED, [this](intptr_t, intptr_t) { ++patientChanged; });
    bus.AddHandler(PM_STAT_REGISTER_KIND, [this](intptr_t a, intptr_t) {
        statOwner = reinterpret_cast<const STAT_KIND *>(a)->owner;
    });
    // Copies the fields into strings at once, so the tests do not depend on how long the sender
    // keeps its structures.
    bus.AddHandler(PM_SMS_QUEUE, [this](intptr_t a, intptr_t b) {
        const auto *to = reinterpret_cast<const SMS_RECIPIENT *>(a);
        const auto *text = reinterpret_cast<const SMS_TEXT *>(b);
        queuedSms.append({QString::fromUtf8(to->name), QString::fromUtf8(to->mobile), QString::fromUtf8(text->text),
                          QString::fromUtf8(text->sendTime)});
    });
    // Keeps the pointers themselves; StopModules later deletes each descriptor together with its
    // record.
    bus.AddHandler(PM_TABLE_REGISTER,
                   [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
}

void PatientTestBase::StartDatabaseModule()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    AddFakes();
    bus.RunHostInit();
    // The patient code linked into the test has to be given the bus by hand here, as the built
    // module is not loaded.
    BindPatientBus(&CTestBus::BusSend, nullptr);
}

// The fakes must be in place before RunHostInit, or the table descriptors and the statistics owner
// sent during init would be lost.
void PatientTestBase::StartModules()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Brenmoor"))) << bus.LastError().toStdString();
    AddFakes();
    bus.RunHostInit();
}

// The first start only creates the two tables, up to their final versions 37 and 17. The rows are
// added while the modules are stopped, so the second start loads them into the cache like data
// from an earlier day.
void PatientTestBase::StartModulesWithPatients(const std::vector<PatientRow> &patients)
{
    StartModules();
    ASSERT_EQ(Upgrade("patient", 0), 37);
    ASSERT_EQ(Upgrade("patlog", 0), 17);
    StopModules();
    for (const PatientRow &row : patients)
        AddPatient(row);
    StartModules();
    bus.Send(PM_HOST_START);   // the cache loads
}

QString PatientTestBase::CurrentPatientId()
{
    PATIENT_ID_NAME current;
    bus.Send(PM_PATIENT_GET_CURRENT, 0, reinterpret_cast<intptr_t>(&current));
    return current.id;
}

// Runs in the middle of StartModulesWithPatients and again in TearDown, so it must leave nothing
// behind that a second call would release again.
void PatientTestBase::StopModules()
{
    CloseQuickBuffer();
    BindPatientBus(nullptr, nullptr);
    // The prototypes' code leaves with the module.
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    // Without this the next call would delete the same descriptors twice.
    descriptors.clear();
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

void PatientTestBase::CreateTables(std::initializer_list<const char *> moreTables)
{
    // The recordset belongs to the lease, so the lease has to stay in scope while the upgrades use
    // it.
    CRecordsetLease lease(&CTestBus::BusSend);
    IDbRecordset *rs = lease.Get();
    ASSERT_TRUE(rs);
    for (const char *table : {"patient", "patlog"})
        PatientSchema::Upgrade(table, rs, 0, &CTestBus::BusSend);
    for (const char *table : moreTables)
        PatientSchema::Upgrade(table, rs, 0, &CTestBus::BusSend);
    ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS operlog(id int auto_increment PRIMARY KEY, date varchar(20) NOT "
                        "NULL default '', oper varchar(10) default '', obj varchar(20) default '', obj_id char(32) "
                        "NOT NULL default '', token int NOT NULL default 0)"));
    ASSERT_TRUE(db.Exec("CREATE TABLE IF NOT EXISTS worker(id char(32) NOT NULL PRIMARY KEY, name char(20) default "
                        "'', state int NOT NULL default 0, time_mark char(19) NOT NULL default '')"));
}

// The values go between the quotes unchanged, so they must not contain a single quote. Passing
// them in one arg call replaces the places in one pass, and a "%1" inside a name is left alone.
void PatientTestBase::AddPatient(const PatientRow &row)
{
    const QString sql = QStringLiteral("INSERT INTO patient(id,name,spell,str1,phone,mobile,first_doctor,last_doctor) "
                                       "VALUES('%1','%2','%3','%4','%5','%6','%7','%8')")
                            .arg(row.id, row.name, row.spell, row.str1, row.phone, row.mobile, row.firstDoctor,
                                 row.lastDoctor);
    ASSERT_TRUE(db.Exec(sql)) << db.LastError().toStdString();
}

// Needs the operlog table, which CreateTables makes.
void PatientTestBase::AddLog(int token, const QString &date, const QString &objId)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token,obj_id) VALUES('%1',%2,'%3')")
                            .arg(date)
                            .arg(token)
                            .arg(objId)));
}

QString PatientTestBase::PatientId(int n)
{
    // Pads the number in hexadecimal to 32 digits: 1 gives 31 zeros and a 1, and 10 ends in "a".
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// The version travels both ways: the caller's value goes in by address and the module overwrites
// it with the one reached. Starting from 0 creates the table, so "patient" goes from 0 to 37.
int PatientTestBase::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}
