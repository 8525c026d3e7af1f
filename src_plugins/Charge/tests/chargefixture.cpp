// The shared fixture of the charge database tests.
#include "chargefixture.h"

#include "chargeevents.h"

#include "chargemodule.h"
#include "dayitems.h"
#include "dayrepaid.h"
#include "dayreceipts.h"
#include "dayvisits.h"
#include "firsttakings.h"
#include "keptrows.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "tablestemplate.h"
#include "tablerecord.h"

#include <QTimer>

#include <unistd.h>

#include <vector>

// The database name carries the test's name and the process id, so test processes running side by
// side on one server don't share tables. The running test is known here because GoogleTest builds
// the fixture for each test.
ChargeDatabaseTest::ChargeDatabaseTest()
    : db(QStringLiteral("q8_charge_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
             .arg(getpid()))
{
}

// Brings up database, modules and bus answers in the order they depend on each other, with the
// host init last so that the modules find the handlers already answering. The ASSERTs end only
// this function, so a derived SetUp has to ask HasFatalFailure() before going on.
void ChargeDatabaseTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // The term table comes first, as the term module makes it.
    ASSERT_TRUE(db.Exec("CREATE TABLE term (id char(32) NOT NULL PRIMARY KEY, code int default NULL,"
                        "name char(255) default '', spell char(20) default '', class int default NULL)"));
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Charge"))) << bus.LastError().toStdString();
    // The descriptors and the records they point to are kept for UpgradeAll and the table
    // template, and TearDown deletes them.
    bus.AddHandler(PM_TABLE_REGISTER,
                   [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    // The handlers read the fixture's members when a message comes, so a test can change params,
    // now or userId at any time. A setting that isn't in params is answered with a null string.
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = params.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) {
        // With no time set the caller's value stays untouched, so a test that doesn't care about
        // the clock needn't set one.
        if (now.isValid())
            *reinterpret_cast<QDateTime *>(a) = now;
    });
    bus.AddHandler(PM_USER_GET_ID, [this](intptr_t, intptr_t b) { *reinterpret_cast<QString *>(b) = userId; });
    bus.AddHandler(PM_ORG_GET_DOMAINS, [this](intptr_t, intptr_t b) {
        if (hasDirectory)
            *reinterpret_cast<DOMAIN_LIST **>(b) = &domains;
    });
    // A derived fixture's extra modules have to be on the bus before the host init below, or they
    // would miss it.
    LoadMoreModules();
    bus.RunHostInit();
}

namespace {

// A summary whose triggers are all made equals its rebuild from the rows.
void ExpectKept(CTestDatabase &db, const KeptSummary::Definition &summary)
{
    const KeptRows rows = ReadKeptRows(db, summary);
    // Equality alone doesn't show that the summary holds anything. A test that relies on rows
    // being there must check that itself, as ExpectShareAsTheRows does.
    EXPECT_EQ(rows.kept, rows.rebuilt) << summary.table << " differs from the rows it sums";
}

} // namespace

void ChargeDatabaseTest::ExpectDayItemsKept()
{
    ExpectKept(db, DayItems::Summary());
}

void ChargeDatabaseTest::ExpectDayRepaidKept()
{
    ExpectKept(db, DayRepaid::Summary());
}

void ChargeDatabaseTest::ExpectStaffSummariesKept()
{
    ExpectKept(db, DayItems::Staff::Summary());
    ExpectKept(db, DayRepaid::Staff::Summary());
}

void ChargeDatabaseTest::ExpectDayReceiptsKept()
{
    ExpectKept(db, DayReceipts::Summary());
}

// Both summaries read the visits, so the test makes its patlog table before calling this.
void ChargeDatabaseTest::KeepVisits()
{
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs && DayVisits::Summary().Install(rs.Get()));
    ASSERT_NO_FATAL_FAILURE(KeepFirstTakings());
}

void ChargeDatabaseTest::KeepFirstTakings()
{
    CRecordsetLease rs(&CTestBus::BusSend);
    ASSERT_TRUE(rs && FirstTakings::Summary().Install(rs.Get()));
}

// The summaries are compared first, while bus and database still work. Then the module goes, then
// the registered records, and the bus last, since deleting a record runs code of the module that
// made it.
void ChargeDatabaseTest::TearDown()
{
    // Whatever the test wrote, through whichever path, the summaries kept up.
    ExpectDayItemsKept();
    ExpectDayRepaidKept();
    ExpectStaffSummariesKept();
    ExpectDayReceiptsKept();
    ExpectKept(db, DayVisits::Summary());
    ExpectKept(db, FirstTakings::Summary());
    // These times are shared by the whole process, so a test that called ShortLockWaits would
    // otherwise pass its short ones on to the next.
    CSaveWait::SetDefaultTimes(CSaveWait::kShowAfterMs, CSaveWait::kBusyAfterMs);
    module.reset();
    // The prototypes' code leaves with the module.
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc->detailRecord;
        delete desc->detailRecord2;
        delete desc;
    }
    qDeleteAll(domains);
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// The version goes out by address and the module that owns the table writes the new one back. If
// nobody answers, the number passed in is returned, which UpgradeAll then reports as a mismatch.
int ChargeDatabaseTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void ChargeDatabaseTest::UpgradeAll()
{
    for (TABLE_DESC *desc : descriptors) {
        const QByteArray name = desc->record->GetTableName().toUtf8();
        // Upgrading from 0 runs through all steps up to the registered version and ends one above
        // it: a table registered with version 3 must answer 4. The name is held in a local because
        // the message carries only a pointer to its characters.
        ASSERT_EQ(Upgrade(name.constData(), 0), desc->version + 1) << name.constData();
    }
}

QStringList ChargeDatabaseTest::Columns(const QString &table)
{
    QStringList names;
    for (const QStringList &row : db.Rows(QStringLiteral("SHOW COLUMNS FROM %1").arg(table)))
        names << row.first();
    return names;
}

void ChargeDatabaseTest::CreateOperlog()
{
    ASSERT_TRUE(db.Exec("CREATE TABLE operlog (id int NOT NULL auto_increment PRIMARY KEY,"
                        "date varchar(20) NOT NULL default '', token int NOT NULL default 0)"));
}

void ChargeDatabaseTest::AddPatients(const QStringList &ids)
{
    ASSERT_TRUE(db.AddSavedPatients(ids)) << db.LastError().toStdString();
}

void ChargeDatabaseTest::AddWorkers(const QStringList &ids)
{
    ASSERT_TRUE(db.AddSavedWorkers(ids)) << db.LastError().toStdString();
}

// Needs the table from CreateOperlog.
void ChargeDatabaseTest::LogReceipt(const QString &date, int token)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO operlog(date,token) VALUES('%1',%2)").arg(date).arg(token)));
}

void ChargeDatabaseTest::KillSession(IDbRecordset *connection)
{
    // The session id must be asked on the connection that is to die; the KILL then comes from the
    // fixture's own connection, which lives on for later checks.
    ASSERT_GT(connection->Query("select CONNECTION_ID() as session"), 0);
    const QString session = QString::fromUtf8(connection->GetField("session"));
    ASSERT_TRUE(db.Exec("KILL " + session)) << db.LastError().toStdString();
}

void ChargeDatabaseTest::ShortLockWaits()
{
    // Borrowed together, so every idle connection of the pool is among them.
    std::vector<CRecordsetLease> leases;
    for (int i = 0; i < 6; ++i) {
        leases.emplace_back(&CTestBus::BusSend);
        ASSERT_TRUE(leases.back());
        // Session settings stay with the connection after its lease ends, so a later borrower of
        // any of these six gives up on a lock after one second.
        ASSERT_TRUE(leases.back().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1, lock_wait_timeout=1")));
    }
    // Shown after 100 ms and busy after 500 ms, both well before the one-second lock timeout set
    // above, so a test can see each stage of the wait.
    CSaveWait::SetDefaultTimes(100, 500);
}

// Locks rows on the fixture's connection, runs the act against them and returns how often a 10 ms
// timer fired meanwhile. The timer can fire only while the act lets events through, so a count
// near zero means the window stood still. With givenBack the lock is released during the wait and
// the act can finish; without it the lock stays until the act has returned.
int ChargeDatabaseTest::TicksWhileHeld(const QString &lockSql, bool givenBack, const std::function<void()> &act)
{
    // Given back from a tick once the act's statement is seen waiting for the
    // row, and the window has ticked a while meanwhile.
    constexpr int kTicksBeforeGivenBack = 6;
    int ticks = 0;
    bool held = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // The sixth tick comes after about 60 ms. Waiting also for LockWaiters() keeps the lock
        // from being released before the act has reached it. A successful rollback sets held to
        // false, so it is done once; a failed one is tried again on the next tick.
        if (givenBack && held && ticks >= kTicksBeforeGivenBack && db.LockWaiters() > 0)
            held = !db.Exec(QStringLiteral("ROLLBACK"));
    });
    EXPECT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
    held = db.Exec(lockSql);
    EXPECT_TRUE(held) << db.LastError().toStdString();
    ticker.start(10);
    act();
    ticker.stop();
    // With givenBack this fails if the act never waited for the lock, for then no tick released
    // it.
    EXPECT_EQ(held, !givenBack) << "given back while the act waited";
    if (held) {
        EXPECT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
    }
    return ticks;
}

// A paid receipt without debt, 10 needed and 10 taken. Without makeNumber the id serves as the
// receipt number too; with it the number is left for the save to make.
ChargeSaveInput ChargeDatabaseTest::NewReceiptInput(const QString &id, const QString &client, bool makeNumber)
{
    ChargeSaveInput input;
    input.isNew = true;
    input.makeNumber = makeNumber;
    input.receipt.SetId(id);
    if (!makeNumber)
        input.receipt.SetFid(id);
    input.receipt.SetClient(client);
    input.receipt.SetDate(QStringLiteral("20260310"));
    input.receipt.SetFeeNeed(10);
    input.receipt.SetFeeFact(10);
    input.receipt.SetIspayed(1);
    input.now = QStringLiteral("2026-03-10 15:00:00");
    return input;
}

CChargeSave::Failure ChargeDatabaseTest::RunSave(ChargeSaveInput &input,
                                                 const std::function<bool(IDbRecordset *)> &writeLog)
{
    CChargeSave save(Module());
    const QString id = input.receipt.GetId();
    // An empty writeLog stands for the usual log entry, written through the connection the save
    // hands over. The id is copied beforehand, so the entry doesn't depend on what the save does
    // to the input.
    return save.Run(input, writeLog ? writeLog : [id](IDbRecordset *connection) {
        return LogChargeChange(&CTestBus::BusSend, "新增", "收费单", id, QStringLiteral("x"), NET_CHARGE_RECEIPT_ADDED,
                               connection);
    });
}

// The flag is read through the pointer at each message, so a test can switch between head office
// and branch midway, and the variable must live as long as the bus may ask. For an unknown branch
// id the caller's string is left as it was.
void ChargeDatabaseTest::AnswerBranches(const int32_t *headOffice)
{
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE,
                   [headOffice](intptr_t, intptr_t b) { *reinterpret_cast<int32_t *>(b) = *headOffice; });
    bus.AddHandler(PM_ORG_GET_NAME, [this](intptr_t a, intptr_t b) {
        const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
        for (const DOMAIN_ITEM *domain : domains)
            if (domain->id == id)
                *reinterpret_cast<QString *>(b) = domain->name;
    });
}

// Pairs in more replace or add to the values: "fee_fact=5;section='B1'" sets two columns. The text
// goes into the statement as it stands, so strings bring their own quotes and no value may hold a
// semicolon; a further = in a value is kept. The map gives keys and values in the same order, so
// columns and values match.
void ChargeDatabaseTest::InsertRow(const QString &table, QMap<QString, QString> values, const QString &more)
{
    for (const QString &pair : more.split(';', Qt::SkipEmptyParts))
        values[pair.section('=', 0, 0)] = pair.section('=', 1);
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, values.keys().join(','), values.values().join(','))))
        << db.LastError().toStdString();
}

void ChargeDatabaseTest::UpgradeAndAnswerRights()
{
    UpgradeAll();
    fakes.Install(bus, CTestFakes::Rights);
}

// Made on the first call and then reused, so whatever the host init should see, such as params or
// further handlers, has to be set before that.
CChargeModule &ChargeDatabaseTest::Module()
{
    if (!module) {
        module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
        uint8_t proceed = 1;
        module->OnHostInit(&proceed);
    }
    return *module;
}

void ChargeTablesTest::SetUp()
{
    ChargeDatabaseTest::SetUp();
    if (HasFatalFailure())
        return;
    // Made by the modules once for the tables and versions on this bus, copied for every later case.
    ASSERT_TRUE(CTablesTemplate::Apply(db, QStringLiteral("charge ") + CTablesTemplate::KeyOf(descriptors), [this] {
        UpgradeAll();
        return !HasFatalFailure();
    })) << db.LastError().toStdString();
}

// Answers a card payment in two stages: the message only leaves a store function and reports 1,
// and the write runs when the caller calls that function with its connection. The function keeps a
// pointer to the payment, so the payment must live until then. A request without chooseOnly is
// left unanswered.
void ChargeDatabaseTest::AnswerCardPayments(std::function<bool(CARD_PAYMENT &, IDbRecordset *)> write)
{
    bus.AddHandler(PM_CARD_PAY, [write](intptr_t a, intptr_t b) {
        auto *payment = reinterpret_cast<CARD_PAYMENT *>(b);
        if (!payment->chooseOnly)
            return;
        payment->store = [payment, write](IDbRecordset *rs) { return write(*payment, rs); };
        *reinterpret_cast<int32_t *>(a) = 1;
    });
}
