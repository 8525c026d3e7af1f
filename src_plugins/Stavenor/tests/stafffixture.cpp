#include "stafffixture.h"

#include "tablerecord.h"

#include <QApplication>
#include <QPixmap>

namespace {

const char kStaffRows[] =
    "INSERT INTO worker(id,name,type,sort,bActive,branch,section,phone,mobile,sequence) VALUES"
    "('d1','张三',0,1,1,'修复科','','p-d1','m-d1',1),"
    "('n1','李四',1,2,1,'','B1;','','',2),"
    "('d2','王五',1,129,0,'','B1;','','',3),"
    "('c1','赵六',0,16,1,'','X;B2;','','',4),"
    "('me','钱七',1,1,1,'','B1;','','',5)";

} // namespace

void StaffTest::SetUp()
{
    const QString name = QStringLiteral("staff_") +
                         QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    db = std::make_unique<CTestDatabase>(name);
    ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
    ASSERT_TRUE(db->UseForDatabaseModule());
    now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    parents = {{QStringLiteral("B1"), QStringLiteral("R")}, {QStringLiteral("B2"), QStringLiteral("R")}};
}

void StaffTest::TearDown()
{
    for (auto &desc : tables)
        delete desc->record;   // while the module that made it is loaded
    EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
}

void StaffTest::Start(bool withRegistry)
{
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    if (withRegistry) {
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Varrick"))) << bus.LastError().toStdString();
    }
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("Ebbisham"))) << bus.LastError().toStdString();
    module = bus.Load(CTestBus::ModulePath("Stavenor"));
    ASSERT_TRUE(module) << bus.LastError().toStdString();

    bus.AddHandler(PM_USER_GET_ID, [this](intptr_t, intptr_t b) { *BusArgB<PM_USER_GET_ID>(b) = userId; });
    fakes.Install(bus, CTestFakes::Rights);   // the staff names are the module's own
    bus.AddHandler(PM_HOST_IS_HEAD_OFFICE, [this](intptr_t, intptr_t b) { *BusArgB<PM_HOST_IS_HEAD_OFFICE>(b) = headOffice; });
    bus.AddHandler(PM_SETTING_GET, [this](intptr_t a, intptr_t b) {
        *BusArgB<PM_SETTING_GET>(b) = settings.value(QString::fromUtf8(BusArgA<PM_SETTING_GET>(a)));
    });
    bus.AddHandler(PM_ORG_IS_WITHIN, [this](intptr_t a, intptr_t b) {
        const auto *pair = BusArgA<PM_ORG_IS_WITHIN>(a);
        const QString ancestor = QString::fromUtf8(pair->ancestorId);
        bool within = false;
        for (QString id = QString::fromUtf8(pair->id); !id.isEmpty() && !within; id = parents.value(id))
            within = id == ancestor;
        *BusArgB<PM_ORG_IS_WITHIN>(b) = within || QString::fromUtf8(pair->id) == ancestor;
    });
    bus.AddHandler(PM_HOST_NOW, [this](intptr_t a, intptr_t) { *BusArgA<PM_HOST_NOW>(a) = now; });
    bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
        const auto *right = BusArgA<PM_RIGHT_REGISTER>(a);
        if (right->id == 610)
            return;   // the term dictionary's
        rights.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(QString::number(right->id), QString::fromUtf8(right->name), QString::number(right->group),
                               QString::fromUtf8(right->groupName)));
    });
    bus.AddHandler(PM_TERM_REGISTER_CLASS, [this](intptr_t a, intptr_t) {
        const auto *termClass = BusArgA<PM_TERM_REGISTER_CLASS>(a);
        termClasses.append(QString::number(termClass->classId) + QLatin1Char(' ') + QString::fromUtf8(termClass->caption));
    });
    if (!withRegistry)
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) { tables.emplace_back(BusArgA<PM_TABLE_REGISTER>(a)); });
    bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t b) {
        const auto *item = BusArgA<PM_UI_ADD_NAV_ITEM>(a);
        EXPECT_FALSE(item->bitmap->isNull());
        delete item->bitmap;
        if (item->owner != module)
            return;   // the term dictionary's
        buttons.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(QString::fromUtf8(item->text), QString::fromUtf8(item->tooltip),
                                QString::number(item->group), QString::number(item->command), QString::number(b)));
    });
    bus.RunHostInit();
}

void StaffTest::StartWithStaff()
{
    Start();
    ASSERT_EQ(Upgrade("term", 0), 6);
    ASSERT_EQ(Upgrade("worker", 0), 16);
    ASSERT_TRUE(db->Exec(QString::fromUtf8(kStaffRows))) << db->LastError().toStdString();
    NotifyStaffChanged();
}

int StaffTest::Upgrade(const char *table, int version)
{
    int32_t value = version;
    bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&value));
    return value;
}

void StaffTest::NotifyStaffChanged(intptr_t localEcho)
{
    NET_RECORD record{NET_STAFF_LIST_CHANGED | NET_FLAG_FROM_LAN, nullptr, 0};
    bus.Send(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), localEcho);
}

QString StaffTest::Ids(const WORKER_LIST &list)
{
    QStringList ids;
    for (const WORKER_ITEM &item : list)
        ids.append(item.id.isEmpty() ? item.name : item.id);
    return ids.join(QLatin1Char(','));
}
