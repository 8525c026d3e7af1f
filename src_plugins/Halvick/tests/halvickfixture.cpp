// The shared fixture of the treatment database tests.
#include "halvickfixture.h"

#include "logintransaction.h"

#include "tablerecord.h"
#include "treatmentbus.h"

#include <unistd.h>

// Builds the surroundings of a treatment database test: a database named after the test and the
// process id, so that runs side by side do not meet, the loaded modules, and handlers that answer
// or record what they send. SetUp collects the table descriptors, UpgradeAll makes the tables from
// them, and BindModuleCode puts the code linked into the test on the same bus. Rows can be added
// only after that. TearDown undoes it in reverse, with the bus last.
HalvickDatabaseTest::HalvickDatabaseTest()
    : db(QStringLiteral("q8_treat_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
             .arg(getpid()))
{
}

void HalvickDatabaseTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // The term table comes first, as the term module makes it.
    ASSERT_TRUE(db.Exec("CREATE TABLE term (id char(32) NOT NULL PRIMARY KEY, code int default NULL,"
                        "name char(255) default '', spell char(20) default '', class int default NULL)"));
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    module = bus.Load(CTestBus::ModulePath("Halvick"));
    ASSERT_TRUE(module) << bus.LastError().toStdString();
    // The handlers are in place before RunHostInit, so that what the modules register while
    // starting is caught. The descriptors kept here are deleted in TearDown.
    bus.AddHandler(PM_TABLE_REGISTER,
                   [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    bus.AddHandler(PM_SEARCH_REGISTER_PAGE, [this](intptr_t a, intptr_t) {
        searchPages.push_back(reinterpret_cast<const SEARCH_PAGE *>(a)->page);
    });
    bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = patientNames.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    fakes.Install(bus, CTestFakes::StaffNames | CTestFakes::NetSend);
    // Kept only when handed over inside the save's transaction.
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        auto *log = reinterpret_cast<LOG_RECORD *>(a);
        if (!LogLineInTransaction(log))
            return;
        logLines << QStringList{QString::fromUtf8(log->oper), QString::fromUtf8(log->obj),
                                QString::fromUtf8(log->objId), QString::fromUtf8(log->note),
                                QString::number(log->token)}
                        .join(u'|');
    });
    bus.RunHostInit();
}

void HalvickDatabaseTest::TearDown()
{
    // Only tests that called BindModuleCode have something to undo. The variable would otherwise
    // outlive the test and name a file in a temporary directory that goes with the fixture.
    if (codeBound) {
        BindTreatmentBus(nullptr, nullptr);
        qunsetenv("Q8_CONFIG_XML");
    }
    // The prototypes' code leaves with the module.
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// version is this function's own copy: the receiver writes the new number through the pointer, and
// the caller gets it as the result.
int HalvickDatabaseTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void HalvickDatabaseTest::UpgradeAll()
{
    for (TABLE_DESC *desc : descriptors) {
        const QByteArray name = desc->record->GetTableName().toUtf8();
        // Starting from 0, a table has to end one above its descriptor's version, so version 3
        // must come back as 4. The name is kept in a local because the message carries only a
        // pointer to its bytes.
        ASSERT_EQ(Upgrade(name.constData(), 0), desc->version + 1) << name.constData();
    }
}

QStringList HalvickDatabaseTest::Columns(const QString &table)
{
    QStringList names;
    for (const QStringList &row : db.Rows(QStringLiteral("SHOW COLUMNS FROM %1").arg(table)))
        names << row.first();
    return names;
}

// The values go into the statement as they are, so pass none with a quote in it. Columns not
// listed take the table's defaults.
void HalvickDatabaseTest::AddRecord(const QString &id, const QString &patient, const QString &doctor,
                                    const QString &date, const QString &section)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO treatment(id,patient,doctor,date,section) "
                                       "VALUES('%1','%2','%3','%4','%5')")
                            .arg(id, patient, doctor, date, section)));
}

// Call it after SetUp: with no descriptors collected yet, UpgradeAll would loop over nothing and
// make no table.
void HalvickDatabaseTest::BindModuleCode()
{
    UpgradeAll();
    qputenv("Q8_CONFIG_XML", configDir.filePath("Config.xml").toUtf8());
    BindTreatmentBus(&CTestBus::BusSend, nullptr);
    codeBound = true;
}

void HalvickDatabaseTest::CreatePatientTable()
{
    // A plain CREATE TABLE, which fails if the table exists, so call this once in a test.
    ASSERT_TRUE(db.Exec("CREATE TABLE patient (id char(32) NOT NULL PRIMARY KEY, str1 char(20) default '',"
                        "name char(40) default '', sex char(4) default '', birthday int default 0,"
                        "birthdaydate char(8) default '', occupation char(20) default '', address char(100) "
                        "default '', phone char(20) default '', mobile char(20) default '', work_unit char(50) "
                        "default '', first_doctor char(32) default '')"));
    // The doctors records are saved for: a save reads each one's row first.
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2", "d9"})) << db.LastError().toStdString();
}
