// The term dictionary loaded as the host loads it, next to the real database
// module, on a database of its own per test: the upgrade of table term, the
// seed rows, the order and lifetime of the lists it hands out, and its
// registrations and menu button.
#include "tablerecord.h"
#include "termmodule.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QSet>

#include <memory>
#include <vector>

namespace {

// Holds copied texts, since the strings in a NAV_ITEM are read only while its message is being
// handled. bar is the second message parameter, not a field of the item.
struct NavButton {
    QString text;
    QString tooltip;
    MODULE_HANDLE owner;
    int group;
    int command;
    int bar;
};

// SetUp only prepares the database; each test in the fixture calls Start() itself before it sends
// anything. What the module registers is collected in the members below and compared afterwards.
class TermTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One database per test: UpgradeStopsAtTheStepThatFails runs on
        // term_upgradestopsatthestepthatfails.
        const QString name = QStringLiteral("term_") +
                             QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        db = std::make_unique<CTestDatabase>(name);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which therefore has to cope with an empty tables list.
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
        ASSERT_TRUE(db->UseForDatabaseModule());
    }

    // The order matters: the database module is loaded before the dictionary, and the handlers are
    // in place before RunHostInit, because the rights and tables compared later are those that
    // arrive through them.
    void Start()
    {
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        module = bus.Load(CTestBus::ModulePath("Ebbisham"));
        ASSERT_TRUE(module) << bus.LastError().toStdString();
        fakes.Install(bus);
        bus.AddHandler(PM_RIGHT_REGISTER, [this](intptr_t a, intptr_t) {
            const auto *right = reinterpret_cast<const RIGHT_ITEM *>(a);
            // Flattens a right to id, name, group and group name, so that one string compares all
            // four, as in "610 词语维护 14 设置".
            rights.append(QStringLiteral("%1 %2 %3 %4").arg(right->id).arg(QString::fromUtf8(right->name))
                              .arg(right->group).arg(QString::fromUtf8(right->groupName)));
        });
        bus.AddHandler(PM_TABLE_REGISTER, [this](intptr_t a, intptr_t) {
            // Takes over the descriptor itself; the record inside it is not covered by the
            // unique_ptr and is deleted in TearDown.
            tables.emplace_back(reinterpret_cast<TABLE_DESC *>(a));
        });
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t b) {
            const auto *item = reinterpret_cast<const NAV_ITEM *>(a);
            // The second parameter is kept as bar, next to the item's own fields.
            buttons.append({QString::fromUtf8(item->text), QString::fromUtf8(item->tooltip), item->owner,
                            item->group, item->command, static_cast<int>(b)});
            EXPECT_FALSE(item->bitmap->isNull());
            // The bitmap belongs to whoever receives the item, so the handler frees it once it has
            // been checked.
            delete item->bitmap;
        });
        bus.RunHostInit();
    }

    void TearDown() override
    {
        for (auto &desc : tables)
            delete desc->record;   // while the module that made it is loaded
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // The version travels both ways through one pointer: the caller's version goes in and the
    // version reached comes back. If nothing handles the table, the input is returned unchanged,
    // as with "worker" and 2.
    int Upgrade(const char *table, int version)
    {
        int32_t value = version;
        bus.Send(PM_TABLE_UPGRADE, reinterpret_cast<intptr_t>(table), reinterpret_cast<intptr_t>(&value));
        return value;
    }

    QStringList Names(const TERM_LIST &list)
    {
        QStringList names;
        for (const TERM_ITEM *item : list)
            names.append(item->name);
        return names;
    }

    // Starts from an empty list, to which the handler appends. The result holds pointers to the
    // module's terms, not copies, so it must not be used after the module has gone.
    TERM_LIST List(int classId)
    {
        TERM_LIST list;
        bus.Send(PM_TERM_LIST, classId, reinterpret_cast<intptr_t>(&list));
        return list;
    }

    // The second column of SHOW COLUMNS is the type. value() yields an empty string if the table
    // or column is missing, so a comparison fails instead of reading past the end.
    QString IdColumnType() { return db->Rows("SHOW COLUMNS FROM term LIKE 'id'").value(0).value(1); }

    // One bus is shared by all tests in the process, so what a test loads has to be ended in
    // TearDown.
    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    MODULE_HANDLE module = nullptr;
    CTestFakes fakes;
    QStringList rights;
    std::vector<std::unique_ptr<TABLE_DESC>> tables;
    QList<NavButton> buttons;
};

// In code order, 1 to 11: 正畸费 is the tenth name and has code 10 in the table.
const char kSeedNames[] = "洁治费,治疗费,拔牙费,修复费,种植牙,加工费,麻药费,西药费,放射费,正畸费,其他";

TEST_F(TermTest, EmptyDatabaseGetsTheSeededTableInOneRun)
{
    Start();
    EXPECT_EQ(Upgrade("term", 0), 6);
    EXPECT_EQ(IdColumnType(), QStringLiteral("char(32)"));
    // The term with code 10 has the id "A", so id and code are not interchangeable.
    EXPECT_EQ(db->Rows("select id,code,spell,class from term where name='正畸费'"),
              (QList<QStringList>{{"A", "10", "zjf", "16"}}));

    TERM_LIST seeds = List(16);
    EXPECT_EQ(Names(seeds).join(','), QString::fromUtf8(kSeedNames));
    QList<int> codes;
    for (const TERM_ITEM *item : seeds)
        codes.append(item->code);
    EXPECT_EQ(codes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // Up to date, in any letter case: nothing more runs. Other tables are not ours.
    EXPECT_EQ(Upgrade("TERM", 6), 6);
    EXPECT_EQ(Upgrade("worker", 2), 2);
    // Still eleven rows: the repeated call did not insert the seeds a second time.
    EXPECT_EQ(db->Value("select count(*) from term"), QStringLiteral("11"));
}

// The version returned is the last one reached, so a first step that fails gives back the starting
// version. The id type shows how far the table itself was changed.
TEST_F(TermTest, UpgradeStopsAtTheStepThatFails)
{
    Start();
    const char kOldTable[] = "CREATE TABLE term (id char(20) NOT NULL PRIMARY KEY, code int, name char(255) default '',"
                             "spell char(20) default '', class int)";
    const struct {
        const char *what;
        // Run in order after the old table is dropped; an empty list means that no table exists
        // when the upgrade starts.
        QStringList prepare;
        int from;
        int expected;
        const char *idType;
    } cases[] = {
        {"no version row for an existing table", {kOldTable}, 0, 0, "char(20)"},
        {"a seed id taken", {kOldTable, "INSERT INTO term VALUES('1',1,'x','',3)"}, 4, 4, "char(20)"},
        {"versions 1 and 2 still create", {}, 1, 6, "char(32)"},
        {"above the last step", {kOldTable}, 7, 7, "char(20)"},
    };
    for (const auto &c : cases) {
        // The cases share one database. Without the drop, the third case would find the table of
        // the second and no longer test creation.
        ASSERT_TRUE(db->Exec("DROP TABLE IF EXISTS term"));
        for (const QString &sql : c.prepare)
            ASSERT_TRUE(db->Exec(sql)) << db->LastError().toStdString();
        EXPECT_EQ(Upgrade("term", c.from), c.expected) << c.what;
        EXPECT_EQ(IdColumnType(), QString::fromUtf8(c.idType)) << c.what;
    }
}

// Terms without a place get one behind every placed term, even when the
// step's ALTER fails (here: no column class), which then stops the run.
TEST_F(TermTest, UnplacedTermsAreRenumberedFromVersion3)
{
    Start();
    // There is no class column here, which is what makes the ALTER fail after the codes have been
    // assigned.
    ASSERT_TRUE(db->Exec("CREATE TABLE term (id char(20) NOT NULL PRIMARY KEY, code int, name char(255))"));
    ASSERT_TRUE(db->Exec("INSERT INTO term VALUES('a',0,'x'),('b',4,'y'),('c',0,'z')"));
    EXPECT_EQ(Upgrade("term", 3), 3);
    // The codes 0 of a and c become 50001 and 50002, while b keeps its 4.
    EXPECT_EQ(db->Rows("select id,code from term order by id"),
              (QList<QStringList>{{"a", "50001"}, {"b", "4"}, {"c", "50002"}}));
    // Three rows and not fourteen: the run ended before the eleven seeds were inserted.
    EXPECT_EQ(db->Value("select count(*) from term"), QStringLiteral("3"));
}

TEST_F(TermTest, ListsAppendCachePointersInCodeOrder)
{
    Start();
    ASSERT_EQ(Upgrade("term", 0), 6);
    // Inserted in the order 3, 1, 2, so the sorted result cannot come from insertion order. This
    // has to happen before the first PM_TERM_LIST, which fills the cache.
    ASSERT_TRUE(db->Exec("INSERT INTO term(id,name,code,spell,class) VALUES"
                         "('k3','口腔科',3,'kqk',45),('k1','修复科',1,'xfk',45),('n1','中国',1,'zg',7),"
                         "('k2','正畸科',2,'zjk',45)"));

    // An entry of the caller's own, to show that the handler appends and leaves what is already in
    // the list.
    TERM_ITEM own{QStringLiteral("own"), QStringLiteral("已有"), {}, 45, 0};
    TERM_LIST list{&own};
    bus.Send(PM_TERM_LIST, 45, reinterpret_cast<intptr_t>(&list));
    EXPECT_EQ(Names(list), (QStringList{"已有", "修复科", "正畸科", "口腔科"}));
    // The same pointers again, appended; an unused class adds nothing.
    bus.Send(PM_TERM_LIST, 45, reinterpret_cast<intptr_t>(&list));
    bus.Send(PM_TERM_LIST, 99, reinterpret_cast<intptr_t>(&list));
    // One own entry, twice three terms of class 45 and none of class 99. The assertion also
    // protects the iterator steps below.
    ASSERT_EQ(list.size(), 7u);
    // Compares addresses, not names: entries 1 to 3 must be the very objects at 4 to 6.
    EXPECT_EQ(std::vector<TERM_ITEM *>(std::next(list.begin()), std::next(list.begin(), 4)),
              std::vector<TERM_ITEM *>(std::next(list.begin(), 4), list.end()));
    // A null list must be tolerated; getting past this line is the whole check.
    bus.Send(PM_TERM_LIST, 45, 0);

    const struct {
        const char *id;
        // "K2" finds nothing although "k2" exists, so ids are matched by case. An unknown id
        // empties the caller's string, which is why it starts as "preset".
        const char *expected;
    } names[] = {{"k2", "正畸科"}, {"n1", "中国"}, {"K2", ""}, {"nope", ""}};
    for (const auto &c : names) {
        QString name = QStringLiteral("preset");
        bus.Send(PM_TERM_GET_NAME, reinterpret_cast<intptr_t>(c.id), reinterpret_cast<intptr_t>(&name));
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.id;
    }
    // A null id, unlike an unknown one, leaves the output alone.
    QString untouched = QStringLiteral("preset");
    bus.Send(PM_TERM_GET_NAME, 0, reinterpret_cast<intptr_t>(&untouched));
    EXPECT_EQ(untouched, QStringLiteral("preset"));
}

// A cache that holds terms is never reread; an empty one is asked for again.
TEST_F(TermTest, OnlyAnEmptyCacheIsReadAgain)
{
    Start();
    ASSERT_EQ(Upgrade("term", 0), 6);
    // Deleted before any list is requested, so the first read finds no terms and the cache stays
    // empty.
    ASSERT_TRUE(db->Exec("DELETE FROM term"));
    EXPECT_TRUE(List(16).empty());
    ASSERT_TRUE(db->Exec("INSERT INTO term(id,name,code,class) VALUES('x1','甲',1,16)"));
    EXPECT_EQ(Names(List(16)), QStringList{"甲"});
    ASSERT_TRUE(db->Exec("INSERT INTO term(id,name,code,class) VALUES('x2','乙',2,16)"));
    // The cache already holds 甲, so the row added for 乙 is not seen.
    EXPECT_EQ(Names(List(16)), QStringList{"甲"});
}

TEST_F(TermTest, RegistersItsRightAndTableAndOffersTheButtonByRights)
{
    Start();
    EXPECT_EQ(rights, QStringList{"610 词语维护 14 设置"});
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->record->GetTableName(), QStringLiteral("term"));
    EXPECT_EQ(tables[0]->version, 5);
    EXPECT_STREQ(tables[0]->caption, "词语信息");
    EXPECT_EQ(tables[0]->flags, 2);
    EXPECT_EQ(tables[0]->syncMode, 1);

    // The button is offered to a user who holds 610 or no rights at all; only a user with other
    // rights but not 610 goes without it.
    const struct {
        QSet<int> held;
        bool button;
    } cases[] = {{{}, true}, {{1}, false}, {{1, 610}, true}, {{610}, true}};
    for (const auto &c : cases) {
        fakes.heldRights = c.held;
        // Each login is judged alone; buttons from the case before would spoil the count.
        buttons.clear();
        bus.Send(PM_USER_LOGIN);
        ASSERT_EQ(buttons.size(), c.button ? 1 : 0);
    }
    // Left over from the last case, whose login offered exactly one button.
    const NavButton &button = buttons.value(0);
    EXPECT_EQ(button.text, QStringLiteral("词语维护"));
    EXPECT_EQ(button.tooltip, QStringLiteral("词语维护"));
    EXPECT_EQ(button.owner, module);
    EXPECT_EQ(button.group, 1);
    EXPECT_EQ(button.command, 2);
    EXPECT_EQ(button.bar, 1);

    // A click without the right is refused with the system's message; a
    // command meant for another module is not ours.
    fakes.heldRights = {};
    // The second parameter names the module the command is for; 0 is not this one, so no message
    // box may appear.
    bus.Send(PM_HOST_COMMAND, 2, 0);
    EXPECT_TRUE(capture.Boxes().isEmpty());
    bus.Send(PM_HOST_COMMAND, 2, reinterpret_cast<intptr_t>(module));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("对不起，您无此权限!"));
    EXPECT_EQ(capture.Boxes()[0].caption, QStringLiteral("权限检查"));
}

// Works on a module object directly, without bus or database; the send function is a stub that
// does nothing.
TEST(TermClasses, FirstCaptionOfAClassCountsAndNewCodesFollowTheLargest)
{
    CTermModule terms([](int, intptr_t, intptr_t) {}, nullptr);
    const TERM_CLASS classes[] = {{45, "科室"}, {7, "国籍"}, {45, "部门"}};
    for (const TERM_CLASS &c : classes)
        terms.OnRegisterClass(&c);
    terms.OnRegisterClass(nullptr);
    // The second caption for 45 is stored as well, giving three entries, but the lookup returns
    // the first. The null registration adds nothing.
    EXPECT_EQ(terms.GetTermCache().Classes().size(), 3);
    EXPECT_EQ(terms.GetTermClassName(45), QStringLiteral("科室"));
    EXPECT_EQ(terms.GetTermClassName(8), QString());
    // Without a database the cache stays empty until it is filled.
    EXPECT_EQ(terms.NextTermCode(45), 1);
    TERM_ROWS rows;
    // The largest code comes first, so 8 can only come from the maximum 7, not from the last code
    // 3.
    for (const int code : {7, 3})
        rows.push_back(std::make_unique<TERM_ITEM>(TERM_ITEM{QString::number(code), {}, {}, 45, code}));
    // Code 20 belongs to class 7 and must not raise the next code of class 45.
    rows.push_back(std::make_unique<TERM_ITEM>(TERM_ITEM{QStringLiteral("n"), {}, {}, 7, 20}));
    terms.GetTermCache().Fill(std::move(rows));
    EXPECT_EQ(terms.NextTermCode(45), 8);
    EXPECT_EQ(terms.NextTermCode(9), 1);
}

} // namespace
