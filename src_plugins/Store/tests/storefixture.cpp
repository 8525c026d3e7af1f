// The shared fixture of the stock database tests.
#include "storefixture.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "tablerecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <unistd.h>

// Gives each test a database of its own and a bus with the MySQL and Store modules loaded, and
// records what is registered and which parameters are written. The database name joins a
// 9-character prefix, at most 40 characters of test name and an underscore, which leaves 14 for
// the process id. SetUp adds the capturing handlers before RunHostInit, and TearDown frees what
// they captured before the modules go. SetUp creates no tables, so a test calls CreateAll before
// AddItem or AddLine.
StoreDatabaseTest::StoreDatabaseTest()
    // Database names stop at 64 characters.
    : db(QStringLiteral("q8_store_%1_%2")
             .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(40))
             .arg(getpid()))
{
}

void StoreDatabaseTest::SetUp()
{
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    store = bus.Load(CTestBus::ModulePath("Store"));
    ASSERT_TRUE(store) << bus.LastError().toStdString();
    // The handlers must be on the bus before RunHostInit below, or registrations sent during it
    // would be missed.
    bus.AddHandler(PM_TABLE_REGISTER,
                   [this](intptr_t a, intptr_t) { descriptors.push_back(reinterpret_cast<TABLE_DESC *>(a)); });
    bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
        const auto *right = reinterpret_cast<const RIGHT_ITEM *>(a);
        rights << QStringLiteral("%1 %2 %3").arg(right->id).arg(QString::fromUtf8(right->name)).arg(right->group);
    });
    // A name not in the map gives an empty string, and the lookup adds no entry.
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *reinterpret_cast<QString *>(b) = parameters.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
    });
    bus.AddHandler(PM_SETTING_SET, [this](intptr_t a, intptr_t b) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(a));
        parameters[name] = QString::fromUtf8(reinterpret_cast<const char *>(b));
        parameterWrites << name + QLatin1Char('=') + parameters[name];
    });
    fakes.Install(bus);
    bus.RunHostInit();
}

void StoreDatabaseTest::TearDown()
{
    // The answerer holds this, so it must go before the fixture does.
    SetMessageBoxAnswerer(nullptr);
    // The prototypes' code leaves with the module.
    for (TABLE_DESC *desc : descriptors) {
        // The fixture frees the registered descriptors with both records; a null detailRecord is
        // fine to delete.
        delete desc->record;
        delete desc->detailRecord;
        delete desc;
    }
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

// The handler gets the address of the local copy and writes the new version there. With no answer
// the version passed in comes back, so Upgrade(table, 0) stays 0 and CreateAll fails on it.
int StoreDatabaseTest::Upgrade(const char *table, int version)
{
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&version));
    return version;
}

// The tables only: the precision a new database stores is left out, so each
// test starts from the parameters it sets.
void StoreDatabaseTest::CreateAll()
{
    const QMap<QString, QString> kept = parameters;
    const QStringList writes = parameterWrites;
    for (const char *table : {"resCode", "resInfo", "rescode_mx", "store_sheet", "store_term", "prescription",
                              "prescription_detail", "requisition", "requisition_detail", "resUse", "purchase",
                              "purchase_detail"})
        ASSERT_GT(Upgrade(table, 0), 0) << table;
    parameters = kept;
    parameterWrites = writes;
    // The patients sheets and prescriptions are saved for: a save reads his row first.
    ASSERT_TRUE(db.AddSavedPatients({"p1", "p2"})) << db.LastError().toStdString();
    // The workers they name: a save reads each one's row first too.
    ASSERT_TRUE(db.AddSavedWorkers({"d1", "d2", "n1", "n2", "r1", "u1", "u2"})) << db.LastError().toStdString();
}

void StoreDatabaseTest::AddItem(const QString &id, const QString &name, double quantity, double price, double min)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resCode(id,name,quantity,price,min) values('%1','%2',%3,%4,%5)")
                            .arg(id, name).arg(quantity).arg(price).arg(min)))
        << db.LastError().toStdString();
}

void StoreDatabaseTest::AddLine(const QString &id, const QString &item, int type, double quantity, double price,
                                double gift, const QString &batch)
{
    ASSERT_TRUE(db.Exec(QStringLiteral("insert into resInfo(id,res,type,quantity,price,gift,batch) values('%1','%2',%3,%4,%5,%6,'%7')")
                            .arg(id, item).arg(type).arg(quantity).arg(price).arg(gift).arg(batch)))
        << db.LastError().toStdString();
}

void StoreDatabaseTest::AnswerBoxes(bool yes)
{
    SetMessageBoxAnswerer([this, yes](const MessageBoxRequest &request) {
        boxes << request.text;
        // Yes is given only when asked for and offered: with yes set, a box that has just an Ok
        // button still gets Ok.
        return yes && (request.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

void StoreDatabaseTest::FakeStaffLists()
{
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [this](intptr_t a, intptr_t b) {
        // staff is read at each request, so it may be filled after this call. An entry is listed
        // when it shares at least one bit with the requested mask.
        for (const auto &[id, name, mask] : staff)
            if (mask & a)
                reinterpret_cast<WORKER_LIST *>(b)->push_back({id, name});
    });
}

