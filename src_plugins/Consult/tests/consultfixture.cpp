/*
 * Runs the Consult module against a database of its own and a bus whose other participants are
 * played by handlers here. SetUp checks the database, loads the modules, installs the handlers,
 * and only then starts the host init, upgrades the consult table and adds patients and workers.
 * The handlers read fixture members such as currentPatient, refuseLog and syncAnswer when a
 * message arrives, so a test can change them midway, and they collect what the module sends in
 * lists the test can inspect. TearDown releases the view and the descriptors before the bus exits.
 */
#include "consultfixture.h"
#include "logintransaction.h"

#include "messagebox.h"
#include "tablerecord.h"

#include <QDateTime>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

// Test name and process id keep parallel runs apart: a test SavesRow in process 4711 gets
// q8_consult_savesrow_4711. Names that agree in their first 40 characters get the same database
// name within one process.
ConsultTest::ConsultTest()
    : db(QStringLiteral("q8_consult_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void ConsultTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    // Every box text is recorded; without an answer function the reply is Ok, so no test waits for
    // a click.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return answer ? answer(request.text) : QMessageBox::Ok;
    });
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    consult = bus.Load(CTestBus::ModulePath("Consult"));
    ASSERT_TRUE(consult) << bus.LastError().toStdString();
    fakes.holdsEveryRight = true;
    fakes.echoSent = true;
    fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
    fakes.staffNames[QStringLiteral("d2")] = QStringLiteral("王医生");
    fakes.staffNames[QStringLiteral("k1")] = QStringLiteral("赵咨询");
    fakes.Install(bus);
    for (const char *aim : {"种植", "矫正", "洁牙"})
        terms.push_back(TERM_ITEM{QString::fromUtf8(aim), QString::fromUtf8(aim), QString(), 9, int(terms.size())});
    bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("患者") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
    });
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
        BusArgB<PM_PATIENT_GET_CURRENT>(b)->id = currentPatient;
        BusArgB<PM_PATIENT_GET_CURRENT>(b)->name = currentPatient.isEmpty() ? QString() : QStringLiteral("患者") + currentPatient;
    });
    // The clock stands at 10:00 on kConsultToday, so date results do not depend on the day of the
    // run.
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
        *BusArgA<PM_HOST_NOW>(a) = QDateTime(QDate::fromString(QString::fromUtf8(kConsultToday), Qt::ISODate), QTime(10, 0));
    });
    bus.AddHandler(PM_REMIND_REGISTER_TAB,
                   [this](intptr_t a, intptr_t) { tabs << QString::fromUtf8(BusArgA<PM_REMIND_REGISTER_TAB>(a)); });
    // A refused line goes back with a null objId and is not recorded. A line that fails
    // LogLineInTransaction is dropped too, so logs and logNotes keep matching indexes.
    bus.AddHandler(PM_LOG_WRITE, [this](intptr_t a, intptr_t) {
        LOG_RECORD *record = BusArgA<PM_LOG_WRITE>(a);
        if (refuseLog)
            record->objId = nullptr;
        if (refuseLog || !LogLineInTransaction(record))
            return;
        logs << QStringLiteral("%1|%2|%3|%4")
                    .arg(QString::fromUtf8(record->oper), QString::fromUtf8(record->obj), QString::fromUtf8(record->objId))
                    .arg(record->token);
        logNotes << QString::fromUtf8(record->note);
    });
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t a, intptr_t b) {
        WORKER_LIST *workers = BusArgB<PM_STAFF_LIST_ACTIVE>(b);
        if (a & WORKER_SORT_DOCTOR)
            workers->push_back({QStringLiteral("d1"), QStringLiteral("李医生")});
        if (a & WORKER_SORT_COUNSELLOR)
            workers->push_back({QStringLiteral("k1"), QStringLiteral("赵咨询")});
    });
    // The receiver gets pointers into terms, so adding to that vector while they are in use can
    // leave them dangling.
    bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
        for (TERM_ITEM &term : terms)
            if (term.classId == a)
                BusArgB<PM_TERM_LIST>(b)->push_back(&term);
    });
    bus.AddHandler(PM_DB_NEW_ID, [this](intptr_t, intptr_t b) {
        *BusArgB<PM_DB_NEW_ID>(b) = QStringLiteral("%1").arg(++newIds, 32, 10, QLatin1Char('0'));
    });
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = openView; });
    // The host builds a view from the module's own class.
    bus.AddHandler(PM_VIEW_OPEN, [this](intptr_t a, intptr_t) {
        // An open view is reused. A new one has no parent, which is why TearDown deletes it.
        if (!openView)
            openView = qobject_cast<QWidget *>(BusArgA<PM_VIEW_OPEN>(a)->newInstance(Q_ARG(QWidget *, nullptr)));
    });
    bus.AddHandler(PM_SYNC_QUERY, [this](intptr_t a, intptr_t b) {
        // Without syncAnswer the query stays unanswered. Otherwise the result is computed now but
        // delivered through the event loop, after the send has returned.
        if (!syncAnswer)
            return;
        QMetaObject::invokeMethod(BusArgB<PM_SYNC_QUERY>(b)->notify, "syncQueryDone", Qt::QueuedConnection,
                                  Q_ARG(QString, QString::fromUtf8(BusArgA<PM_SYNC_QUERY>(a))), Q_ARG(int, syncAnswer()));
    });
    bus.RunHostInit();
    started = true;
    ASSERT_EQ(Upgrade("consult", 0), 4);
    ASSERT_TRUE(db.AddSavedPatients({"p1", "p2", "fedcba9876543210fedcba9876543210"})) << db.LastError().toStdString();
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2"})) << db.LastError().toStdString();
}

// Also runs when an assertion stops SetUp early; started then keeps the bus exit from being
// expected of a host that never ran its init.
void ConsultTest::TearDown()
{
    SetMessageBoxAnswerer({});
    delete openView;
    openView = nullptr;
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

// The handler gets the address of the local version and can raise it in place; if nothing changes
// it, the starting value comes back.
int ConsultTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void ConsultTest::AddConsult(const QString &id, const QString &patient, const QString &nextDate, const QString &section,
                             const QString &doctor, const QString &consulter)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into consult(id,date,patient,doctor,consult_question,consult_answer,result,"
                                       "consulter,aim,nextDate,section) values('%1','20260315','%2','%3','种植多少钱','看情况',2,"
                                       "'%4','种植;','%5','%6')")
                            .arg(id, patient, doctor, consulter, nextDate, section)))
        << db.LastError().toStdString();
}
