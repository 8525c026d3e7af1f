// The login, the role choice and the close dialog on the built modules
// (database, users, table registry in the host's load order), with the
// dialogs driven offscreen as a user would.
#include "autobackupmarker.h"
#include "checkright.h"
#include "credentialcodec.h"
#include "dialogscript.h"
#include "dlglogincard.h"
#include "dlglogout.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"
#include "configxml.h"
#include "xmldomopt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

class LoginTest : public testing::Test {
protected:
    void Open(const char *name)
    {
        db = std::make_unique<CTestDatabase>(QString::fromLatin1(name));
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
        // The staff register's table as far as the users module uses it.
        ASSERT_TRUE(db->Exec("CREATE TABLE worker (id char(32) NOT NULL default '' PRIMARY KEY, name char(20) default '')"));
        ASSERT_TRUE(db->UseForDatabaseModule());
        configPath = qEnvironmentVariable("Q8_CONFIG_XML");
    }

    // The modules in the host's order, and a module of the test's own after them.
    void Load()
    {
        bus.AddHandler(PM_USER_LOGIN, [this](intptr_t, intptr_t) { events << QStringLiteral("login ") + UserId(); });
        for (const char *module : {"MySQL", "Varrick", "Safe"})
            ASSERT_TRUE(bus.Load(CTestBus::ModulePath(module))) << module << bus.LastError().toStdString();
        bus.AddHandler(PM_USER_LOGIN, [this](intptr_t, intptr_t) { events << QStringLiteral("later module"); });
        bus.AddHandler(PM_USER_LOGOUT, [this](intptr_t a, intptr_t) {
            events << QStringLiteral("logout ") + QString::fromUtf8(reinterpret_cast<const char *>(a));
        });
        bus.RunHostInit();
    }

    QString UserId()
    {
        QString id = QStringLiteral("preset");
        bus.Send(PM_USER_GET_ID, 0, reinterpret_cast<intptr_t>(&id));
        return id;
    }

    QString RoleName()
    {
        QString name = QStringLiteral("preset");
        bus.Send(PM_USER_GET_ROLE_NAME, 0, reinterpret_cast<intptr_t>(&name));
        return name;
    }

    QString ConfigValue(const QString &path)
    {
        CXmlDomOpt xml;
        xml.LoadFile(configPath);
        QString value;
        return xml.GetValue(value, path) ? value : QStringLiteral("(absent)");
    }

    void AddAccount(const char *staff, const char *name, const char *password, int active, const QString &card = {})
    {
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into worker(id,name) values('%1','%1')").arg(staff)));
        const QString hash = password ? CCredentialCodec::HashPassword(QString::fromUtf8(password)) : QString();
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive,card) "
                                            "values('a%1','%1','%2','%3',%4,'%5')")
                                 .arg(staff, QString::fromUtf8(name), hash, QString::number(active), card)));
    }

    void AddRole(const char *id, const char *name, const char *user, QList<int> rights)
    {
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_ROLE(id,name,note) values('%1','%2','备注')")
                                 .arg(id, QString::fromUtf8(name))));
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_SUBJECTTO(id_role,id_user) values('%1','%2')").arg(id, user)));
        for (int right : rights)
            ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_AUTHORITY(id_role,id_module) values('%1',%2)").arg(id).arg(right)));
    }

    void TearDown() override
    {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    QString configPath;
    QStringList events;
};

// The first start on an empty database: the registry makes the tables before
// the login reads them, and the initial account lets "975"/"975" in.
TEST_F(LoginTest, EmptyDatabaseLetsTheInitialAccountIn)
{
    Open("safe_login_empty");
    Load();
    for (const RIGHT_ITEM &right : {RIGHT_ITEM{170, "新增患者", 1, "患者"},
                                    RIGHT_ITEM{1861, "只能查看初、复诊医生是自己的患者", 1, "患者"},
                                    RIGHT_ITEM{260, "退费时间不限当天", 2, "收费"},
                                    RIGHT_ITEM{1863, "统计范围限本人", 18, "权限范围"}})
        bus.Send(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&right), 0);
    int32_t proceed = 0;
    {
        DialogScript script({
            [](QDialog *d) {
                EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("loginName"))->currentText(), QStringLiteral("975"));
                EXPECT_TRUE(d->findChild<QCheckBox *>()->isChecked());
                Password(QStringLiteral("975"), QStringLiteral("976"))(d);
            },
            Password(QStringLiteral("975"), QStringLiteral("975")),
            ChooseRole(QStringLiteral("系统管理员")),
        });
        proceed = bus.Start();
        EXPECT_EQ(script.titles, QStringList({QStringLiteral("登录（初始用户名：975，密码：975）"),
                                              QStringLiteral("登录（初始用户名：975，密码：975）"),
                                              QStringLiteral("选择登录角色")}));
    }
    EXPECT_EQ(proceed, 1);
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("用户名密码错误，请重试"));

    const QString staff = db->Value("select id from worker");
    EXPECT_EQ(staff.size(), 32);
    EXPECT_EQ(UserId(), staff);
    EXPECT_EQ(RoleName(), QStringLiteral("系统管理员"));
    EXPECT_EQ(events, QStringList({QStringLiteral("login ") + staff, QStringLiteral("later module")}));
    // Every right announced by then that grants, the registry's own among
    // them; none that narrows what the administrator sees.
    for (int right : {10, 11, 660, 695, 170, 260})
        EXPECT_EQ(CheckRight(&CTestBus::BusSend, right, false), 1) << right;
    for (int right : {1, 1861, 1863, 12345})
        EXPECT_EQ(CheckRight(&CTestBus::BusSend, right, false), 0) << right;

    const QString stored = db->Value("select PWD from _SAFE_PASSWORD where LOGNAME='975'");
    EXPECT_NE(stored, QStringLiteral("975"));
    EXPECT_TRUE(CCredentialCodec::VerifyPassword(stored, QStringLiteral("975")));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/Roles/R") + staff), db->Value("select id from _SAFE_ROLE"));

    // The next start finds an active account and makes no second one; a
    // right that appeared since (a feature switched on) and that no role
    // holds goes to the administrator's role.
    EXPECT_TRUE(bus.Exit());
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/LastUsername")), QStringLiteral("975"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/UserList/User")), QStringLiteral("975"));
    Load();
    for (const RIGHT_ITEM &right : {RIGHT_ITEM{271, "新退费", 2, "收费"}, RIGHT_ITEM{1864, "只能退本人收费", 2, "收费"}})
        bus.Send(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&right), 0);
    {
        DialogScript script({Press("退出系统")});
        EXPECT_EQ(bus.Start(), 0);
    }
    EXPECT_EQ(db->Value("select count(*) from _SAFE_PASSWORD"), QStringLiteral("1"));
    EXPECT_EQ(db->Value("select group_concat(id_module) from _SAFE_AUTHORITY where id_module in (271,1864)"), QStringLiteral("271"));
}

// Every account deactivated: no initial account comes back with its known
// password, and the login says why nobody can log in.
TEST_F(LoginTest, DeactivatedAccountsBringNoInitialAccountBack)
{
    Open("safe_login_inactive");
    Load();
    {
        DialogScript script({Press("退出系统")});
        ASSERT_EQ(bus.Start(), 0);
    }
    ASSERT_EQ(db->Value("select count(*) from _SAFE_PASSWORD"), QStringLiteral("1"));
    ASSERT_TRUE(db->Exec("update _SAFE_PASSWORD set bActive=0"));
    EXPECT_TRUE(bus.Exit());
    Load();
    {
        DialogScript script({Password(QStringLiteral("975"), QStringLiteral("975")), Press("退出系统")});
        EXPECT_EQ(bus.Start(), 0);
    }
    EXPECT_EQ(db->Value("select count(*) from _SAFE_PASSWORD"), QStringLiteral("1"));
    EXPECT_EQ(db->Value("select count(*) from _SAFE_PASSWORD where bActive=1"), QStringLiteral("0"));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("没有可用的账户，请联系管理员"));
}

// Log off, then the other user by card with role choice off: the other
// modules hear the first user leave, then the new login; the remembered role
// is taken, and the first role once the remembered one is gone.
TEST_F(LoginTest, LogOffAndCardLoginWithRememberedRole)
{
    Open("safe_login_logoff");
    Load();
    {
        DialogScript script({Password(QStringLiteral("975"), QStringLiteral("975")), ChooseRole(QString())});
        ASSERT_EQ(bus.Start(), 1);
    }
    const QString admin = UserId();
    ASSERT_FALSE(admin.isEmpty());
    // The installation's card key, as the first workstation that read a card left it.
    const QByteArray rawKey = CCredentialCodec::NewKey();
    ASSERT_TRUE(db->Exec(QStringLiteral("insert into parameter(type,id,name,strValue) "
                                        "values(1,'SafeCardKey','SafeCardKey','%1')")
                             .arg(QString::fromLatin1(rawKey.toBase64()))));
    AddAccount("u1", "zhang", "secret", 1, CCredentialCodec::CardCode(rawKey, QStringLiteral("1234=5678")));
    AddRole("ra", "前台", "u1", {5});
    AddRole("rb", "医生", "u1", {6});

    // Role choice switched off in the card dialog, remembered role rb.
    {
        CXmlDomOpt xml;
        ASSERT_TRUE(xml.LoadFile(configPath));
        xml.AddElement(QStringLiteral("Login"), QStringLiteral("Roles"));
        xml.AddElement(QStringLiteral("Login/Roles"), QStringLiteral("Ru1"));
        xml.SetValue(QStringLiteral("xx,rb"), QStringLiteral("Login/Roles/Ru1"));
        ASSERT_TRUE(xml.SaveFile());
    }
    events.clear();
    uint8_t close = 1;
    {
        DialogScript script({
            Press("注销登录"),
            Press("刷卡登录"),
            Press("密码登录"),   // the two dialogs alternate without a word
            Press("刷卡登录"),
            Card(QStringLiteral(";4321?")),
            [](QDialog *d) {
                d->findChild<QCheckBox *>()->setChecked(false);
                Card(QStringLiteral(";1234=5678?"))(d);
            },
        });
        bus.Send(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&close));
        EXPECT_EQ(script.titles, QStringList({QStringLiteral("关闭系统"), QStringLiteral("登录（初始用户名：975，密码：975）"),
                                              QStringLiteral("磁卡登录"), QStringLiteral("登录（初始用户名：975，密码：975）"),
                                              QStringLiteral("磁卡登录"), QStringLiteral("磁卡登录")}));
    }
    EXPECT_EQ(close, 0);
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("找不到该磁卡用户，请重试"));
    EXPECT_EQ(events, QStringList({QStringLiteral("logout ") + admin, QStringLiteral("login u1"),
                                   QStringLiteral("later module")}));
    EXPECT_EQ(RoleName(), QStringLiteral("医生"));
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 6, false), 1);
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 5, false), 0);
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 660, false), 0);
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/bSelectRoles")), QStringLiteral("false"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/bCardLogin")), QStringLiteral("true"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/Roles/Ru1")), QStringLiteral("rb"));   // differed from the text

    // Without the remembered role the first one is taken and remembered.
    ASSERT_TRUE(db->Exec("delete from _SAFE_SUBJECTTO where id_role='rb'"));
    events.clear();
    {
        DialogScript script({Press("注销登录"), Card(QStringLiteral("；１２３４＝５６７８？"))});
        bus.Send(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&close));
    }
    EXPECT_EQ(RoleName(), QStringLiteral("前台"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/Roles/Ru1")), QStringLiteral("ra"));

    // Close: the user leaves, the window closes; log off and quit closes too.
    events.clear();
    close = 1;
    {
        DialogScript script({Press("取消"), Press("关闭系统"), Press("注销登录"), Press("退出系统")});
        bus.Send(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&close));
        EXPECT_EQ(close, 0);
        close = 1;   // as the host presets it
        bus.Send(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&close));
        EXPECT_EQ(close, 1);
        bus.Send(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&close));
        EXPECT_EQ(close, 1);
    }
    EXPECT_EQ(events, QStringList({QStringLiteral("logout u1"), QStringLiteral("logout u1")}));
    EXPECT_EQ(UserId(), QString());
}

// Cancelling the role choice leads back to the credentials; a user without
// a role cannot confirm the choice.
TEST_F(LoginTest, RoleChoiceCancelGoesBackToCredentials)
{
    Open("safe_login_roles");
    Load();
    {
        DialogScript script({Press("退出系统")});
        ASSERT_EQ(bus.Start(), 0);
    }
    AddAccount("u1", "zhang", "secret", 1);
    AddAccount("u2", "norole", "secret", 1);
    AddRole("ra", "前台", "u1", {5});
    AddRole("rb", "医生", "u1", {6});
    EXPECT_TRUE(bus.Exit());
    Load();
    int32_t proceed = 0;
    {
        DialogScript script({
            Password(QStringLiteral("norole"), QStringLiteral("secret")),
            [](QDialog *d) {
                Click(d, "确 定");        // nothing to choose: the dialog stays
                EXPECT_TRUE(d->isVisible());
                Click(d, "取 消");
            },
            [](QDialog *d) {
                // Back at the credentials, with the name of the last good login.
                EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("loginName"))->currentText(), QStringLiteral("norole"));
                Password(QStringLiteral("zhang"), QStringLiteral("secret"))(d);
            },
            [](QDialog *d) {
                auto *roles = d->findChild<QComboBox *>(QStringLiteral("roles"));
                QStringList entries;
                for (int i = 0; i < roles->count(); ++i)
                    entries << roles->itemText(i);
                entries.sort();
                EXPECT_EQ(entries, QStringList({QStringLiteral("前台(备注)"), QStringLiteral("医生(备注)")}));
                ChooseRole(QStringLiteral("医生(备注)"))(d);
            },
        });
        proceed = bus.Start();
    }
    EXPECT_EQ(proceed, 1);
    EXPECT_EQ(UserId(), QStringLiteral("u1"));
    EXPECT_EQ(RoleName(), QStringLiteral("医生"));
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/Roles/Ru1")), QStringLiteral("rb"));
    ASSERT_EQ(capture.Boxes().size(), 1);
    EXPECT_EQ(capture.Boxes()[0].text, QStringLiteral("请至少选择一个角色！"));
}

// The marker a failed automatic backup leaves is shown after each login
// until a backup succeeds and clears it.
TEST_F(LoginTest, FailedAutomaticBackupIsToldAfterTheLogin)
{
    Open("safe_login_backup");
    QTemporaryDir backups;
    ASSERT_TRUE(WriteConfigValues("Backup", {{"AutoFolder", backups.path()}}));
    ASSERT_TRUE(AutoBackupMarker::Write(backups.path(), "mysqldump: Got error: 1049: Unknown database 'zv'"));
    Load();
    {
        DialogScript script({Password(QStringLiteral("975"), QStringLiteral("975")),
                             ChooseRole(QStringLiteral("系统管理员()"))});
        ASSERT_EQ(bus.Start(), 1);
    }
    EXPECT_EQ(capture.TakeBoxTexts(),
              QStringList({QStringLiteral("上次自动备份失败：mysqldump: Got error: 1049: Unknown database 'zv'")}));

    AutoBackupMarker::Clear(backups.path());
    EXPECT_TRUE(bus.Exit());
    Load();
    {
        DialogScript script({Password(QStringLiteral("975"), QStringLiteral("975")),
                             ChooseRole(QStringLiteral("系统管理员()"))});
        ASSERT_EQ(bus.Start(), 1);
    }
    EXPECT_TRUE(capture.TakeBoxTexts().isEmpty());
}

TEST(CardText, ReaderAndInputMethodKeysBecomeOneText)
{
    const struct {
        const char *typed;
        const char *text;
    } cases[] = {
        {";6222021234=4912?", "6222021234=4912"},
        {"；６２２２０２１２３４＝４９１２？", "6222021234=4912"},
        {"12;34?56", "123456"},
        {";?", ""},
        {"ab=", "ab="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CDlgLoginCard::NormaliseCardText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.text)) << c.typed;
}

// The backup needs the database's own computer.
TEST(LogoutDialog, BackupOnlyWhereTheDatabaseRuns)
{
    static QString answer;
    const PFN_BUS_SEND send = [](int id, intptr_t a, intptr_t) {
        if (id == PM_DB_GET_SERVER_ADDRESS)
            *reinterpret_cast<QString *>(a) = answer;
    };
    for (const char *address : {"127.0.0.1", "192.168.1.9", ""}) {
        answer = QString::fromLatin1(address);
        CDlgLogout dialog(send);
        auto *backup = dialog.findChild<QPushButton *>(QStringLiteral("backup"));
        const bool local = answer == QLatin1String("127.0.0.1");
        EXPECT_EQ(backup->isEnabled(), local) << address;
        EXPECT_EQ(backup->text(), local ? QStringLiteral("关闭系统并自动备份数据库")
                                        : QStringLiteral("请到数据库所在服务器进行备份"));
    }
    CDlgLogout dialog(send);
    dialog.reject();
    EXPECT_EQ(dialog.Choice(), LOGOUT_CANCEL);
}

} // namespace
