// The rights registry and the right check, asked the way every module asks:
// through CheckRight on the bus, with the real database module lending the
// recordset that the login loads the role's rights with.
#include "checkright.h"
#include "safemodule.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RightsTest : public testing::Test {
protected:
    void SetUp() override
    {
        safe = std::make_unique<CSafeModule>(&CTestBus::BusSend);
        bus.AddHandler(PM_HOST_INIT, [this](intptr_t, intptr_t b) { safe->OnHostInit(reinterpret_cast<uint8_t *>(b)); });
        bus.AddHandler(PM_RIGHT_REGISTER,
                       [this](intptr_t a, intptr_t) { safe->OnRightRegister(reinterpret_cast<const RIGHT_ITEM *>(a)); });
        bus.AddHandler(PM_RIGHT_CHECK, [this](intptr_t a, intptr_t b) {
            safe->OnRightCheck(static_cast<int>(a), reinterpret_cast<int32_t *>(b));
        });
    }

    void TearDown() override
    {
        EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString();
        safe.reset();
    }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CSafeModule> safe;
};

TEST_F(RightsTest, RegistryKeepsCopiesOfEveryAnnouncementInOrder)
{
    bus.RunHostInit();
    char name[16] = "挂号";
    RIGHT_ITEM item{300, name, 2, "门诊"};
    bus.Send(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&item));
    qstrcpy(name, "改写");   // the sender reuses its item at once
    item.id = 301;
    bus.Send(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&item));
    bus.Send(PM_RIGHT_REGISTER, reinterpret_cast<intptr_t>(&item));   // duplicates stay
    bus.Send(PM_RIGHT_REGISTER, 0);                                   // ignored

    QStringList seen;
    for (const RightEntry &e : safe->Registry().Entries())
        seen << QStringLiteral("%1 %2 %3 %4").arg(e.id).arg(e.name).arg(e.group).arg(e.groupName);
    EXPECT_EQ(seen, QStringList({QStringLiteral("11 修改密码 14 设置"), QStringLiteral("660 角色权限 14 设置"),
                                 QStringLiteral("10 设置员工密码和角色 14 设置"),
                                 QStringLiteral("1 只显示有权限的按钮 14 设置"), QStringLiteral("300 挂号 2 门诊"),
                                 QStringLiteral("301 改写 2 门诊"), QStringLiteral("301 改写 2 门诊")}));
}

// What the initial role leaves out: a right whose caption narrows what its
// holder sees or does; "权限" and a lifted limit ("不限") grant.
TEST(RightCaptionTest, RestrictingCaptionsAreToldFromGrantingOnes)
{
    const struct {
        const char *caption;
        bool restricts;
    } cases[] = {
        {"只能查看初、复诊医生是自己的患者", true},
        {"只能查询最后一次出款记录", true},
        {"只显示有权限的按钮", true},
        {"统计范围限本人所在门店", true},
        {"修改、删除时间范围限当天", true},
        {"退费时间不限当天", false},
        {"设置收费标准权限", false},
        {"调整收费(主要调整缴费方式，修改医生等，【修改收费】包含此权限)", false},
        {"查看未收费(只进行了划价的)记录", false},
        {"显示患者联系方式(否则*号隐藏)", false},
        {"新增患者", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CRightRegistry::Restricts(QString::fromUtf8(c.caption)), c.restricts) << c.caption;
}

TEST_F(RightsTest, CheckAnswersTheLoggedInRolesRights)
{
    CTestDatabase db(QStringLiteral("safe_rights"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    ASSERT_TRUE(db.Exec("CREATE TABLE _SAFE_AUTHORITY (id int(11) NOT NULL auto_increment PRIMARY KEY, "
                        "id_role char(32) NOT NULL default '', id_module int)"));
    ASSERT_TRUE(db.Exec("INSERT INTO _SAFE_AUTHORITY(id_role,id_module) VALUES"
                        "('admin',11),('admin',660),('admin',999),('o''brien',5),('',11)"));
    ASSERT_TRUE(db.UseForDatabaseModule());
    ASSERT_TRUE(bus.Load(CTestBus::ModulePath("MySQL"))) << bus.LastError().toStdString();
    bus.RunHostInit();

    // role: the role logged in with before the checks; nullptr = nobody logged in yet.
    const struct {
        const char *role;
        int right;
        int held;
    } cases[] = {
        {nullptr, 11, 0}, {nullptr, 1, 0},
        {"admin", 11, 1}, {"admin", 660, 1}, {"admin", 999, 1},   // held though no module announced it
        {"admin", 10, 0}, {"admin", 5, 0},
        {"o'brien", 5, 1}, {"o'brien", 11, 0},
        {"", 11, 0},                                              // logged in without a role
        {"clerk", 660, 0},                                        // a role without rights
    };
    const char *loggedIn = nullptr;
    for (const auto &c : cases) {
        if (c.role && (!loggedIn || qstrcmp(loggedIn, c.role) != 0)) {
            ASSERT_TRUE(safe->LoadRoleRights(QString::fromUtf8(c.role))) << c.role;
            loggedIn = c.role;
        }
        const QString where = QStringLiteral("role %1, right %2").arg(c.role ? c.role : "(none)").arg(c.right);
        capture.Clear();
        EXPECT_EQ(CheckRight(&CTestBus::BusSend, c.right, false), c.held) << where.toStdString();
        EXPECT_TRUE(capture.Boxes().isEmpty()) << where.toStdString();
        EXPECT_EQ(CheckRight(&CTestBus::BusSend, c.right, true), c.held) << where.toStdString();
        const QList<MessageBoxRequest> boxes = capture.Boxes();
        if (c.held) {
            EXPECT_TRUE(boxes.isEmpty()) << where.toStdString();
            continue;
        }
        ASSERT_EQ(boxes.size(), 1) << where.toStdString();
        EXPECT_EQ(boxes[0].text, QStringLiteral("对不起，您无此权限!"));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("权限检查"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
    }
}

// The role editor saved the running user's role: the change holds at once.
TEST_F(RightsTest, RoleEditorChangesTakeEffectWithoutNewLogin)
{
    safe->Rights().Grant(10);
    safe->Rights().Grant(10);
    safe->Rights().Grant(20);
    EXPECT_EQ(safe->Rights().Snapshot(), QList<int>({10, 20}));
    safe->Rights().Revoke(10);
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 10, false), 0);
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 20, false), 1);
    bus.Send(PM_RIGHT_CHECK, 20, 0);   // no answer wanted: nothing happens
}

TEST(CheckRightTest, NobodyAnsweringMeansRefused)
{
    CTestCapture capture;
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 11, false), 0);
    EXPECT_EQ(CheckRight(nullptr, 11, true), 0);
    EXPECT_EQ(capture.Boxes().size(), 1);
}

} // namespace
