// The users module's tables brought up by its upgrade steps on the real
// database module: from nothing, and from an older release that kept roles,
// rights and memberships in other tables and the logins in the staff table.
#include "credentialcodec.h"
#include "initialaccount.h"
#include "safemodule.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the users module's own methods against a real database. The tests call OnTableUpgrade,
// OnRightRegister and the login checks directly, and the module reaches the loaded MySQL module
// through BusSend. The tests look at the outcome through db, which goes around the code under
// test. Each test opens a database under its own name, may fill it with older tables, and only
// then calls LoadDatabaseModule, which creates safe; before that call safe is null.
class SchemaTest : public testing::Test {
protected:
    // Kept apart from LoadDatabaseModule so that a test can put tables of its own into the
    // database before the module exists. The ASSERT_ macros return from the function they stand
    // in, so the helper has to be void.
    void Open(const char *name)
    {
        db = std::make_unique<CTestDatabase>(QString::fromLatin1(name));
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
    }

    void LoadDatabaseModule()
    {
        // The order matters: the test database is selected first, then the MySQL module is loaded
        // and initialised, and safe comes last because its upgrade steps need a working database
        // behind BusSend. No bus handler is added for safe, so RunHostInit does not reach its
        // OnHostInit, and the tests announce rights themselves.
        ASSERT_TRUE(db->UseForDatabaseModule());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        safe = std::make_unique<CSafeModule>(&CTestBus::BusSend);
    }

    // Versions reached by one upgrade call per table, from the given ones.
    QList<int> UpgradeAll(const QList<int> &from)
    {
        QList<int> reached;
        for (int i = 0; i < kTables.size(); ++i) {
            // The version goes in and out through the same variable: the call gets the version the
            // table stands at and leaves the one it reached, for example 0 in and 4 out for the
            // first table. A step that fails leaves it where it was.
            int32_t version = from[i];
            safe->OnTableUpgrade(kTables[i], &version);
            reached << version;
        }
        return reached;
    }

    void TearDown() override
    {
        // The module goes before the bus it sends through is shut down. db is released only with
        // the fixture, after TearDown, so the database outlives the MySQL module's exit.
        safe.reset();
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    // The spelling differs from the SQL in the tests on purpose of coverage: reaching kLast with
    // "_safe_role" and "_Safe_Authority" shows that the module matches table names without regard
    // to case. kLast runs parallel to this list by index, so a new upgrade step must raise the
    // number at the same position.
    const QList<const char *> kTables{"_SAFE_PASSWORD", "_safe_role", "_Safe_Authority", "_SAFE_SUBJECTTO"};
    const QList<int> kLast{4, 2, 4, 3};
    // The bus is one shared instance for the whole test program, which is why TearDown has to end
    // it; the members below are new for each test.
    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CSafeModule> safe;
};

TEST_F(SchemaTest, EmptyDatabaseGetsAllFourTablesInOneRun)
{
    Open("safe_schema_empty");
    LoadDatabaseModule();
    EXPECT_EQ(UpgradeAll({0, 0, 0, 0}), kLast);

    EXPECT_TRUE(db->Exec("select id,UserID,LOGNAME,PWD,bActive,card from _SAFE_PASSWORD"));
    EXPECT_TRUE(db->Exec("insert into _SAFE_AUTHORITY(id_role,id_module) values('r',1)"));
    EXPECT_TRUE(db->Exec("insert into _SAFE_SUBJECTTO(id_role,id_user) values('r','u')"));
    // The insert above names no id, so the first row gets 1 only if the key numbers itself.
    EXPECT_EQ(db->Value("select id from _SAFE_AUTHORITY"), QStringLiteral("1"));   // auto_increment key
    EXPECT_TRUE(db->Exec("select id,name,note from _SAFE_ROLE"));
    // Wide enough for a password hash; ids of 32 digits.
    EXPECT_EQ(db->Value("select CHARACTER_MAXIMUM_LENGTH from information_schema.columns where table_schema="
                        "database() and table_name='_safe_password' and column_name='PWD'"),
              QStringLiteral("128"));
    EXPECT_EQ(db->Value("select CHARACTER_MAXIMUM_LENGTH from information_schema.columns where table_schema="
                        "database() and table_name='_safe_role' and column_name='id'"),
              QStringLiteral("32"));

    // Another module's table, and a second run at the last versions, change nothing.
    int32_t other = 7;
    safe->OnTableUpgrade("worker", &other);
    EXPECT_EQ(other, 7);
    EXPECT_EQ(UpgradeAll(kLast), kLast);
    // The row inserted before the second run is still there and still alone, so the tables were
    // neither made anew nor filled twice.
    EXPECT_EQ(db->Value("select count(*) from _SAFE_AUTHORITY"), QStringLiteral("1"));
}

TEST_F(SchemaTest, OlderReleaseIsTakenOverWithHashedPasswordsAndWithoutDuplicates)
{
    Open("safe_schema_old");
    // The duplicates are what the takeover has to fold: (r1,5) stands three times in authority and
    // (r1,w1) twice in SUBJECTTO. The password of w2 passes two layers of escaping: the literal
    // hands MySQL o''k\\x, which it stores as o'k\x, the text expected below. w3 has neither login
    // name nor password.
    for (const char *sql : {
             "CREATE TABLE role (id char(20) NOT NULL default '' PRIMARY KEY, name char(40) default '', note char(60) default '')",
             "CREATE TABLE authority (id_role char(20) NOT NULL default '', id_module int)",
             "CREATE TABLE SUBJECTTO (id_role char(20) NOT NULL default '', id_user char(20) NOT NULL default '')",
             "CREATE TABLE worker (id char(20) NOT NULL default '', name char(20) default '', "
             "logname char(20) default '', pwd char(20) default '')",
             "INSERT INTO role VALUES ('r1','前台',''),('r2','医生','')",
             "INSERT INTO authority VALUES ('r1',5),('r1',5),('r1',6),('r2',5),('r1',5)",
             "INSERT INTO SUBJECTTO VALUES ('r1','w1'),('r1','w1'),('r2','w1'),('r2','w2')",
             "INSERT INTO worker VALUES ('w1','张三','zhang','pw1'),('w2','李四','li','o''k\\\\x'),('w3','王五','','')",
         })
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql))) << sql << db->LastError().toStdString();
    LoadDatabaseModule();
    // The versions start at 0 just as for an empty database; only the presence of the old tables
    // makes the upgrade take over their rows.
    EXPECT_EQ(UpgradeAll({0, 0, 0, 0}), kLast);

    for (const char *old : {"role", "authority", "SUBJECTTO"})
        EXPECT_FALSE(db->TableExists(QString::fromLatin1(old))) << old;
    // Five old rows become three. Ordering by the new id also checks that they were numbered in
    // this order.
    EXPECT_EQ(db->Rows("select id_role,id_module from _SAFE_AUTHORITY order by id"),
              QList<QStringList>({{"r1", "5"}, {"r1", "6"}, {"r2", "5"}}));
    EXPECT_EQ(db->Rows("select id_role,id_user from _SAFE_SUBJECTTO order by id"),
              QList<QStringList>({{"r1", "w1"}, {"r2", "w1"}, {"r2", "w2"}}));
    EXPECT_EQ(db->Rows("select name from _SAFE_ROLE order by id"), QList<QStringList>({{"前台"}, {"医生"}}));

    const QList<QStringList> accounts =
        db->Rows("select UserID,LOGNAME,bActive,PWD,length(id) from _SAFE_PASSWORD order by UserID");
    // Three staff rows give two accounts, as w3 has no login name. The assertion is fatal because
    // the loop below indexes both rows.
    ASSERT_EQ(accounts.size(), 2);
    const struct {
        const char *user, *name, *password;
    } expected[] = {{"w1", "zhang", "pw1"}, {"w2", "li", "o'k\\x"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(accounts[i][0], QLatin1String(expected[i].user));
        EXPECT_EQ(accounts[i][1], QLatin1String(expected[i].name));
        EXPECT_EQ(accounts[i][2], QStringLiteral("1"));
        // The stored text must differ from the plain password and yet verify against it, which
        // together show that it was hashed and that quote and backslash survived the way. "pw2"
        // belongs to neither account and must fail for both.
        EXPECT_NE(accounts[i][3], QLatin1String(expected[i].password));
        EXPECT_TRUE(CCredentialCodec::VerifyPassword(accounts[i][3], QString::fromLatin1(expected[i].password)))
            << expected[i].user;
        EXPECT_FALSE(CCredentialCodec::VerifyPassword(accounts[i][3], QStringLiteral("pw2")));
    }

    // A run at the last versions must not touch PWD: hashing the stored hash again would lock
    // every user out.
    const QList<QStringList> before = db->Rows("select id,PWD from _SAFE_PASSWORD order by id");
    EXPECT_EQ(UpgradeAll(kLast), kLast);
    EXPECT_EQ(db->Rows("select id,PWD from _SAFE_PASSWORD order by id"), before);
}

// An initial role an earlier release made with every right, restrictions
// included, loses the restricting ones; a role edited since, or another
// role, keeps what it holds.
TEST_F(SchemaTest, UntouchedInitialRoleLosesRestrictingRights)
{
    Open("safe_schema_initial_role");
    LoadDatabaseModule();
    EXPECT_EQ(UpgradeAll({0, 0, 0, 0}), kLast);
    // Two of the four captions restrict, 1861 ("只能") and 1863 ("限本人"); 260 says "不限" and so
    // grants. They are announced before the step from version 3 runs, since that step judges
    // rights by their captions in the registry.
    for (const RIGHT_ITEM &right : {RIGHT_ITEM{170, "新增患者", 1, "患者"},
                                    RIGHT_ITEM{1861, "只能查看初、复诊医生是自己的患者", 1, "患者"},
                                    RIGHT_ITEM{260, "退费时间不限当天", 2, "收费"},
                                    RIGHT_ITEM{1863, "统计范围限本人", 18, "权限范围"}})
        safe->OnRightRegister(&right);
    // Each role but the first misses one mark of the untouched initial role: 'edited' will lack a
    // right, 'other' has a different name, and 'noted' has the name but also a note.
    ASSERT_TRUE(db->Exec("INSERT INTO _SAFE_ROLE(id,name,note) VALUES ('made','系统管理员',''),"
                         "('edited','系统管理员',''),('other','前台',''),('noted','系统管理员','总部')"));
    for (const char *role : {"made", "edited", "other", "noted"}) {
        for (int right : {170, 1861, 260, 1863}) {
            // 'edited' gets every right except 170, so it no longer holds all that is registered
            // and counts as changed by hand.
            if (QLatin1String(role) != QLatin1String("edited") || right != 170) {
                ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO _SAFE_AUTHORITY(id_role,id_module) VALUES('%1',%2)")
                                         .arg(QLatin1String(role)).arg(right)));
            }
        }
    }

    // Starting at 3 runs only the last step for this table; the tables themselves were already
    // brought to their last versions above.
    int32_t version = 3;
    safe->OnTableUpgrade("_SAFE_AUTHORITY", &version);
    EXPECT_EQ(version, 4);
    // id_module is a number, so the list is sorted by value: 260 comes before 1861 whatever the
    // order of insertion.
    const QString held = QStringLiteral("select group_concat(id_module order by id_module) from _SAFE_AUTHORITY "
                                        "where id_role='%1'");
    EXPECT_EQ(db->Value(held.arg(QLatin1String("made"))), QStringLiteral("170,260"));
    EXPECT_EQ(db->Value(held.arg(QLatin1String("edited"))), QStringLiteral("260,1861,1863"));
    EXPECT_EQ(db->Value(held.arg(QLatin1String("other"))), QStringLiteral("170,260,1861,1863"));
    EXPECT_EQ(db->Value(held.arg(QLatin1String("noted"))), QStringLiteral("170,260,1861,1863"));
}

// The step that widens PWD fails while the table is missing: the version
// stays, so the next start tries again.
TEST_F(SchemaTest, FailedStepKeepsItsVersion)
{
    Open("safe_schema_retry");
    LoadDatabaseModule();
    int32_t version = 3;
    safe->OnTableUpgrade("_SAFE_PASSWORD", &version);
    EXPECT_EQ(version, 3);
    // A missing table name or a missing version is ignored: the first call must leave the 3 alone,
    // the second must not write through the null pointer.
    safe->OnTableUpgrade(nullptr, &version);
    safe->OnTableUpgrade("_SAFE_PASSWORD", nullptr);
    EXPECT_EQ(version, 3);
}

// The credential checks straight against the table, with the message the
// user sees for each refusal. Names reach SQL only quoted.
TEST_F(SchemaTest, PasswordAndCardChecks)
{
    Open("safe_credentials");
    // This table is not among the four that the upgrade creates, so the test makes it before the
    // first card code is asked for.
    ASSERT_TRUE(db->Exec("CREATE TABLE parameter (id char(32) NOT NULL default '' PRIMARY KEY, name char(40) "
                         "NOT NULL default '', strValue char(60) NOT NULL default '', type int NOT NULL default 0)"));
    LoadDatabaseModule();
    ASSERT_EQ(UpgradeAll({0, 0, 0, 0}), kLast);
    CLoginProcedure &login = safe->Login();
    const QString card = login.CardCode(QStringLiteral("1234=5678"));
    ASSERT_EQ(card.size(), 64);
    EXPECT_EQ(login.CardCode(QStringLiteral("1234=5678")), card);   // the key is kept in the database
    const struct {
        const char *user, *name, *password;
        int active;
        QString card;
    } accounts[] = {
        {"u1", "zhang", "secret", 1, card},
        {"u2", "li", "secret", 0, login.CardCode(QStringLiteral("999"))},
        {"u3", "o`brien", "pa'ss\\", 1, {}},   // stored form of "o'brien", as the account editor writes it
        {"u4", "cardonly", "", 1, {}},
    };
    for (const auto &a : accounts) {
        // An account without a password keeps PWD empty instead of getting the hash of an empty
        // text. The "cardonly" case below relies on it: an empty password typed in must not match
        // an empty PWD.
        const QString hash = *a.password ? CCredentialCodec::HashPassword(QString::fromUtf8(a.password)) : QString();
        // All values go into one arg call, which fills the places in a single pass, so a percent
        // sign in a value is not taken for a place. The user id is used twice: u1 gives the row id
        // 'au1' and UserID 'u1'. The name brings its own quotes, with inner ones doubled.
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive,card) "
                                            "values('a%1','%1',%2,'%3',%4,'%5')")
                                 .arg(QLatin1String(a.user), QStringLiteral("'") + QString::fromUtf8(a.name).replace("'", "''") + "'",
                                      hash, QString::number(a.active), a.card)));
    }

    const QString wrong = QStringLiteral("用户名密码错误，请重试");
    const QString noCard = QStringLiteral("找不到该磁卡用户，请重试");
    // The names with quotes in them must be looked up as plain text and find nobody. The card
    // "1234" is the first part of a known card's text and must not match, because the code is made
    // from the whole text.
    const struct {
        bool byCard;
        const char *name;     // or the card text
        const char *secret;
        const char *user;     // nullptr: refused
    } cases[] = {
        {false, "zhang", "secret", "u1"},
        {false, "ZHANG", "secret", "u1"},           // names compare as the database compares them
        {false, "zhang", "Secret", nullptr},
        {false, "li", "secret", nullptr},           // inactive
        {false, "nobody", "secret", nullptr},
        {false, "o'brien", "pa'ss\\", "u3"},
        {false, "x' or '1'='1", "secret", nullptr},
        {false, "zhang' -- ", "x", nullptr},
        {false, "cardonly", "", nullptr},
        {true, "1234=5678", nullptr, "u1"},
        {true, "999", nullptr, nullptr},            // inactive
        {true, "1234", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // A new record and an emptied capture for each case, so that neither a user nor a message
        // box from the case before can be counted here.
        CUserRecord user;
        capture.Clear();
        const QString name = QString::fromUtf8(c.name);
        const bool ok = c.byCard ? login.LoginByCard(user, name)
                                 : login.LoginByPassword(user, name, QString::fromUtf8(c.secret));
        EXPECT_EQ(ok, c.user != nullptr) << c.name;
        EXPECT_EQ(user.GetUserID(), QString::fromLatin1(c.user ? c.user : "")) << c.name;
        // Accepted or refused, the check must not leave a recordset attached to the caller's
        // record.
        EXPECT_TRUE(user.m_pRecordset == nullptr);
        if (c.user) {
            EXPECT_TRUE(capture.Boxes().isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(capture.Boxes().size(), 1) << c.name;
        // Unknown name, wrong password and inactive account all give the same text, so the message
        // does not tell which of them it was.
        EXPECT_EQ(capture.Boxes()[0].text, c.byCard ? noCard : wrong) << c.name;
    }
    // Still the four accounts inserted above: no name tried in the loop has changed the table.
    EXPECT_EQ(db->Value("select count(*) from _SAFE_PASSWORD"), QStringLiteral("4"));

    // The last argument is the user whose own account does not count. "zhang" belongs to u1, so it
    // is free for u1 and taken for u2. "o'brien" is taken by u3 although the table holds it with a
    // backtick, so the name must be brought to its stored form before it is compared.
    EXPECT_TRUE(CUserRecord::IsLoginNameFree(&CTestBus::BusSend, QStringLiteral("zhang"), QStringLiteral("u1")));
    EXPECT_FALSE(CUserRecord::IsLoginNameFree(&CTestBus::BusSend, QStringLiteral("zhang"), QStringLiteral("u2")));
    EXPECT_FALSE(CUserRecord::IsLoginNameFree(&CTestBus::BusSend, QStringLiteral("o'brien"), QStringLiteral("u2")));
}

} // namespace

// A right is offered to the administrator once per database. The first start
// that keeps the offers takes every right known then as given before, so one
// an administrator had taken away does not come back; a right that appears
// later (a feature switched on) is given once, and one unticked in every role
// stays unticked at every later start.
TEST_F(SchemaTest, ARightTakenFromEveryRoleStaysAwayAndANewOneIsGivenOnce)
{
    Open("safe_schema_offered_rights");
    LoadDatabaseModule();
    EXPECT_EQ(UpgradeAll({0, 0, 0, 0}), kLast);
    ASSERT_TRUE(db->Exec("CREATE TABLE parameter (id char(32) NOT NULL default '', name char(40) NOT NULL default '', "
                         "nameC varchar(100) NOT NULL default '', intValue int NOT NULL default 0, "
                         "strValue char(60) NOT NULL default '', fValue double NOT NULL default 0, "
                         "type int NOT NULL default 0, PRIMARY KEY (id))"));
    ASSERT_TRUE(db->Exec("INSERT INTO _SAFE_ROLE(id,name,note) VALUES ('admin','系统管理员',''),('desk','前台','')"));
    ASSERT_TRUE(db->Exec("INSERT INTO _SAFE_AUTHORITY(id_role,id_module) VALUES ('admin',170),('desk',170)"));
    // The registry only grows within the test: after 172 is announced, 170 and 171 are still
    // known, as they would be at a real start.
    const auto announce = [this](int id, const char *name) {
        const RIGHT_ITEM right{id, name, 1, "患者"};
        safe->OnRightRegister(&right);
    };
    announce(170, "新增患者");
    announce(171, "删除患者");   // an administrator took it from every role before this release
    const auto start = [this] { return CInitialAccount::GrantNewRights(&CTestBus::BusSend, safe->Registry()); };
    // Gives every pair as role:right in a fixed order, so a right granted twice would show up
    // twice. With no rows left group_concat yields NULL, which the test expects as an empty
    // string.
    const auto held = [this] {
        return db->Value("select group_concat(concat(id_role,':',id_module) order by id_role,id_module) "
                         "from _SAFE_AUTHORITY");
    };

    // First start: 170 and 171 count as offered already, so 171 is not given to anybody although
    // no role holds it.
    ASSERT_TRUE(start());
    EXPECT_EQ(held(), QStringLiteral("admin:170,desk:170"));

    ASSERT_TRUE(db->Exec("DELETE FROM _SAFE_AUTHORITY WHERE id_module=170"));   // unticked in every role
    ASSERT_TRUE(start());
    // No role holds 170 any more, but it was offered before, so it is not given again.
    EXPECT_EQ(held(), QString());

    announce(172, "打印病历");   // a feature switched on
    ASSERT_TRUE(start());
    // Only 172 is new, and it goes to the administrator's role alone; 'desk' gets nothing, and 170
    // and 171 stay away.
    EXPECT_EQ(held(), QStringLiteral("admin:172"));
    ASSERT_TRUE(start());
    EXPECT_EQ(held(), QStringLiteral("admin:172"));

    // The same rule for a right that was given by a start and not found at the first one: once
    // taken away, 172 does not return either.
    ASSERT_TRUE(db->Exec("DELETE FROM _SAFE_AUTHORITY WHERE id_module=172"));
    ASSERT_TRUE(start());
    EXPECT_EQ(held(), QString());
}
