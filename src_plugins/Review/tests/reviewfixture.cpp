// The shared fixture of the revisit tests.
#include "reviewfixture.h"

#include "messagebox.h"
#include "reviewrules.h"

#include <QDateTime>
#include <QWidget>

#include <unistd.h>

// Puts the module under test on the bus, with a database named after the running test and the
// process id. SetUp makes that database the modules' own and routes message boxes into the
// fixture; Start loads the modules, adds handlers, runs the host start-up and upgrades the tables,
// so rows can be inserted only after it. The handlers capture the fixture and read its fields at
// call time, so a test can change currentPatient or doctors between two sends. TearDown takes this
// down in reverse.
ReviewTest::ReviewTest()
    : db(QStringLiteral("q8_rev_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40))
             .arg(getpid()))
{
}

void ReviewTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ReviewRules::Reset();
    // The text is recorded before whenBoxShown runs, so the hook already finds it in boxes.
    // Without an answer function the box is answered with Ok, so a test of a Yes question must set
    // one.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        if (whenBoxShown)
            whenBoxShown();
        return answer ? answer(request.text) : QMessageBox::Ok;
    });
}

void ReviewTest::Start()
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Log"))) << bus.LastError().toStdString();
    review = bus.Load(CTestBus::ModulePath("Review"));
    ASSERT_TRUE(review) << bus.LastError().toStdString();
    fakes.staffNames[QStringLiteral("u1")] = QStringLiteral("张前台");
    fakes.staffNames[QStringLiteral("d1")] = QStringLiteral("李医生");
    fakes.staffNames[QStringLiteral("d2")] = QStringLiteral("赵医生");
    fakes.Install(bus);
    patientNames[QStringLiteral("p1")] = QStringLiteral("王小明");
    // The apostrophe would break SQL text that pasted this name in unescaped.
    patientNames[QStringLiteral("p2")] = QStringLiteral("欧'阳娜");
    doctors = {{QStringLiteral("d1"), QStringLiteral("李医生")}, {QStringLiteral("d2"), QStringLiteral("赵医生")}};
    reviewers = {{QStringLiteral("u1"), QStringLiteral("张前台")}};
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) { *BusArgA<PM_HOST_NOW>(a) = QDateTime::currentDateTime(); });
    bus.AddHandler(PM_PATIENT_GET_CURRENT, [this](intptr_t, intptr_t b) {
        BusArgB<PM_PATIENT_GET_CURRENT>(b)->id = currentPatient;
        BusArgB<PM_PATIENT_GET_CURRENT>(b)->name = patientNames.value(currentPatient);
    });
    bus.AddHandler(PM_PATIENT_GET_NAME, [this](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NAME>(b) = patientNames.value(QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a)));
    });
    bus.AddHandler(PM_PATIENT_GET_NUMBER, [](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NUMBER>(b) = QStringLiteral("N-") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NUMBER>(a));
    });
    bus.AddHandler(PM_PATIENT_GET_LAST_DOCTOR, [](intptr_t, intptr_t b) {
        // The argument points at two strings in a row, the id first and the name second.
        QString *idAndName = BusArgB<PM_PATIENT_GET_LAST_DOCTOR>(b);
        idAndName[0] = QStringLiteral("d1");
        idAndName[1] = QStringLiteral("李医生");
    });
    bus.AddHandler(PM_PATIENT_SELECT, [this](intptr_t a, intptr_t) {
        // currentPatient must change before PM_PATIENT_CHANGED goes out, because receivers may ask
        // PM_PATIENT_GET_CURRENT at once and would otherwise get the previous patient.
        currentPatient = QString::fromUtf8(BusArgA<PM_PATIENT_SELECT>(a));
        selectedPatients << currentPatient;
        bus.Send(PM_PATIENT_CHANGED);
    });
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t, intptr_t b) {
        for (const WORKER_ITEM &worker : doctors)
            BusArgB<PM_STAFF_LIST_ACTIVE>(b)->push_back(worker);
    });
    bus.AddHandler(PM_STAFF_LIST_WITH_RIGHT, [this](intptr_t, intptr_t b) {
        for (const WORKER_ITEM &worker : reviewers)
            BusArgB<PM_STAFF_LIST_WITH_RIGHT>(b)->push_back(worker);
    });
    // Pointers into terms are handed out; a std::list keeps them valid while other terms are
    // added.
    bus.AddHandler(PM_TERM_LIST, [this](intptr_t a, intptr_t b) {
        for (TERM_ITEM &term : terms)
            if (term.classId == a)
                BusArgB<PM_TERM_LIST>(b)->push_back(&term);
    });
    bus.AddHandler(PM_VIEW_FIND, [this](intptr_t, intptr_t b) { *BusArgB<PM_VIEW_FIND>(b) = openView; });
    // The host builds a view from the module's own class.
    bus.AddHandler(PM_VIEW_OPEN, [this](intptr_t a, intptr_t) {
        // An open view is reused. A new one gets no parent widget, so the fixture owns it and
        // deletes it in TearDown.
        if (!openView)
            openView = qobject_cast<QWidget *>(BusArgA<PM_VIEW_OPEN>(a)->newInstance(Q_ARG(QWidget *, nullptr)));
    });
    bus.RunHostInit();
    // Set only once the start-up has run: if an assertion leaves Start earlier, TearDown skips
    // bus.Exit.
    started = true;
    ASSERT_GE(Upgrade("operlog", 0), 7);   // the log module's table, at whatever step it ends
    ASSERT_EQ(Upgrade("review", 0), 13);
    ASSERT_EQ(Upgrade("review_config", 0), 5);
}

void ReviewTest::TearDown()
{
    // The answerer captures this fixture, so it is withdrawn before the fixture goes. The view, an
    // object of the module's class, is deleted before the bus exits.
    SetMessageBoxAnswerer({});
    delete openView;
    openView = nullptr;
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

int ReviewTest::Upgrade(const char *table, int version)
{
    // The version goes by address and the receiver writes back the step it reached. If nothing
    // handles the table, the number passed in comes back unchanged.
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void ReviewTest::AddSavedPatients()
{
    ASSERT_TRUE(db.AddSavedPatients({"p1", "p2"})) << db.LastError().toStdString();
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2", "u1"})) << db.LastError().toStdString();
}

void ReviewTest::AddRevisit(const QString &id, const QString &patient, const QString &reviewDate, int contentment,
                            const QString &section)
{
    // The values are pasted between quotes, so they must not contain an apostrophe. An omitted
    // section is stored as an empty string, not as NULL.
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO review(id,patient,doctor,review_date,contentment,firstvisit,section,"
                                       "visitcon) VALUES('%1','%2','d1','%3',%4,-1,'%5','复查')")
                            .arg(id, patient, reviewDate)
                            .arg(contentment)
                            .arg(section)));
}

int ReviewTest::LogRows(const QString &condition)
{
    return db.Value(QStringLiteral("SELECT count(*) FROM operlog WHERE ") + condition).toInt();
}
