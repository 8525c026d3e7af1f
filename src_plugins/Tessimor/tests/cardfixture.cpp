/*
 * Builds the surroundings a card test runs in and takes them down again. SetUp loads the database
 * and card modules, puts the answering handlers on the bus, runs the host's start-up and then
 * fills the test's database with the module's tables. The handlers go in before the start-up
 * because modules register their tables and ask for user and time through the bus. The Add helpers
 * write rows straight into the database, past the module's own checks, so they need the tables to
 * exist. Balances reads a card back as one line for comparing.
 */
#include "cardfixture.h"

#include "messagebox.h"
#include "tablerecord.h"
#include "tablestemplate.h"

#include <QDateTime>

#include <unistd.h>

// The name joins the running test's name in lower case with the process id, so test processes
// running side by side do not share a database.
CardTest::CardTest()
    : db(QStringLiteral("q8_card_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower())
             .arg(getpid()))
{
}

void CardTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Tessimor"))) << bus.LastError().toStdString();
    fakes.holdsEveryRight = true;
    fakes.Install(bus);
    // The descriptors sent here are kept for the template's key and freed in TearDown.
    bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { descriptors.push_back(BusArgA<PM_TABLE_REGISTER>(a)); });
    bus.AddHandler(PM_USER_GET_ID, [](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = QStringLiteral("u1"); });
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t b) {
        *BusArgA<PM_HOST_NOW>(a) = QDateTime(QDate::fromString(QString::fromUtf8(kToday), Qt::ISODate), QTime(10, 0));
        // The second argument may be null when the sender wants only the time.
        if (char *trusted = BusArgB<PM_HOST_NOW>(b))
            *trusted = 1;
    });
    // Each question is answered Yes, so code under test goes on past its confirmations; the texts
    // are kept in boxes in the order shown.
    SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Yes;
    });
    LoadMoreModules();
    bus.RunHostInit();
    // Set only once start-up has run. An ASSERT that fails earlier leaves it false, and TearDown
    // then skips the bus's exit.
    started = true;
    if (!makeTables)
        return;
    // Made by the module once for the tables and versions on this bus, copied for every later case.
    ASSERT_TRUE(CTablesTemplate::Apply(db, QStringLiteral("card ") + CTablesTemplate::KeyOf(descriptors), [this] {
        // EXPECT lets the loop go on, so one run names each table that failed; HasFailure then
        // tells the template whether the result may be used.
        for (const char *table : {"tessimorbase", "tessimoroper", "membercat", "discount_item", "item_times"})
            EXPECT_GT(Upgrade(table, 0), 1) << table;
        return !HasFailure();
    })) << db.LastError().toStdString();
    // The holders and payers cards are saved for: a save reads his row first.
    ASSERT_TRUE(db.AddSavedPatients({"p1", "p2"})) << db.LastError().toStdString();
}

void CardTest::TearDown()
{
    // The answerer holds this fixture's address and must not outlive it.
    SetMessageBoxAnswerer({});
    for (TABLE_DESC *desc : descriptors) {
        delete desc->record;
        delete desc;
    }
    if (started) {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }
}

// The handler writes the reached version back through the pointer. If nobody handles the table,
// the version passed in comes back, so the template's Upgrade(table, 0) gives 0 and its check
// fails.
int CardTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

void CardTest::AddCard(const QString &id, const QString &code, const QString &patient, const QString &plan,
                       double money, double bonus, int points, int state, const QString &endDate,
                       const QString &password)
{
    // Each arg call fills the lowest markers still left, so the calls must follow the column
    // order. %2 occurs twice: code M0001 also gives the name 持卡人M0001.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into tessimorbase(id,cardid,code,patientid,name,membercat,curcurrency,bonus,"
                                       "npoints,state,enddate,password,startdate,lastdate) values('%1','','%2','%3',"
                                       "'持卡人%2','%4',%5,%6,%7,%8,'%9','%10','2026-01-01','2026-03-01')")
                            .arg(id, code, patient, plan)
                            .arg(money)
                            .arg(bonus)
                            .arg(points)
                            .arg(state)
                            .arg(endDate, password)))
        << db.LastError().toStdString();
}

void CardTest::AddPlan(const QString &id, const QString &name, int type, double feeratio, int times, int used,
                       const QString &start, const QString &end, double pointRatio)
{
    // ASSERT returns from this helper only, not from the calling test, which records the failure
    // and carries on.
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into membercat(id,catname,type,feeratio,times,used_times,start,end,bActive,"
                                       "bEdit,pointRatio) values('%1','%2',%3,%4,%5,%6,'%7','%8',1,1,%9)")
                            .arg(id, name)
                            .arg(type)
                            .arg(feeratio)
                            .arg(times)
                            .arg(used)
                            .arg(start, end)
                            .arg(pointRatio)))
        << db.LastError().toStdString();
}

void CardTest::AddItem(const QString &id, const QString &plan, int type, const QString &item, const QString &category,
                       int times, int span, int radio, double sum)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into discount_item(id,plan,type,item,itemid,times,span,radio,sum) "
                                       "values('%1','%2',%3,'%4','%5',%6,%7,%8,%9)")
                            .arg(id, plan)
                            .arg(type)
                            .arg(item, category)
                            .arg(times)
                            .arg(span)
                            .arg(radio)
                            .arg(sum)))
        << db.LastError().toStdString();
}

// Gives an empty string when the card has no row. The three sums are written with two decimals, so
// 1234.5 reads 1234.50; points and state stay as the database returns them.
QString CardTest::Balances(const QString &cardId)
{
    const QList<QStringList> rows = db.Rows(
        QStringLiteral("select curcurrency,bonus,consumeall,npoints,state from tessimorbase where id='%1'").arg(cardId));
    if (rows.isEmpty())
        return QString();
    const QStringList &row = rows.first();
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row[0].toDouble(), 0, 'f', 2)
        .arg(row[1].toDouble(), 0, 'f', 2)
        .arg(row[2].toDouble(), 0, 'f', 2)
        .arg(row[3], row[4]);
}
