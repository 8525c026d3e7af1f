// The administration after login on the built modules: roles and their
// rights, a staff member's account, the own password and the authorising
// second user, with the dialogs driven offscreen.
#include "checkright.h"
#include "credentialcodec.h"
#include "dialogscript.h"
#include "gridctrl.h"
#include "gridtypes.h"
#include "lockwaitender.h"
#include "messagebox.h"
#include "systemtexts.h"
#include "rolerecord.h"
#include "testbus.h"
#include "testcapture.h"
#include "testdatabase.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// The tree has two levels: groups at the top, rights below them with their number in the user data
// of column 0. A group is not itself a match. If the number is not found, the failure is recorded
// and null comes back.
QTreeWidgetItem *RightItem(QDialog *d, int right)
{
    QTreeWidget *tree = d->findChild<QTreeWidget *>();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
            if (tree->topLevelItem(g)->child(i)->data(0, Qt::UserRole).toInt() == right)
                return tree->topLevelItem(g)->child(i);
        }
    }
    ADD_FAILURE() << "no right " << right;
    return nullptr;
}

// Puts text in as typing would: setText() alone does not emit textEdited, so the signal is sent by
// hand for a dialog that listens to it to learn of a change.
void SetText(QDialog *d, const char *edit, const QString &text)
{
    auto *line = d->findChild<QLineEdit *>(QString::fromLatin1(edit));
    line->setText(text);
    emit line->textEdited(text);
}

// Each test starts with a database named after itself, the three modules loaded and a finished
// login. The tests then send a bus message that opens a modal dialog, drive it from a DialogScript
// step, and compare the rows through db and the recorded message boxes.
class AdminTest : public testing::Test {
protected:
    // Logged in as the initial account, whose role holds every right.
    void SetUp() override
    {
        // The running test's name in lower case becomes the database name, so tests do not see
        // each other's roles and accounts.
        db = std::make_unique<CTestDatabase>(QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
        ASSERT_TRUE(db->IsReady()) << db->LastError().toStdString();
        ASSERT_TRUE(db->Exec("CREATE TABLE worker (id char(32) NOT NULL default '' PRIMARY KEY, name char(20) default '')"));
        ASSERT_TRUE(db->UseForDatabaseModule());
        // Registered before the modules load, so that no navigation entry announced during host
        // init is missed.
        bus.AddHandler(PM_UI_ADD_NAV_ITEM, [this](intptr_t a, intptr_t) {
            auto *item = reinterpret_cast<NAV_ITEM *>(a);
            // Compared when the entry arrives: `safe` must already hold the last module's handle,
            // which is so once the loading loop is done and RunHostInit runs.
            if (item->owner == safe) {
                navItems << QString::fromUtf8(item->text);
                EXPECT_EQ(item->bitmap->size(), QSize(33, 32));
            }
            // The receiver owns the bitmap, so it is freed for entries of other modules too, not
            // just for the ones checked above.
            delete item->bitmap;
        });
        for (const char *module : {"MySQL", "Varrick", "Safe"}) {
            // Overwritten on each pass; Safe is last in the list, so its handle is the one that
            // stays.
            safe = bus.Load(CTestBus::ModulePath(module));
            ASSERT_TRUE(safe) << module << bus.LastError().toStdString();
        }
        bus.RunHostInit();
        // The script must exist before Start, because the login dialogs are modal and run inside
        // that call. ChooseRole with an empty entry confirms whichever role is preselected.
        DialogScript script({Password(QStringLiteral("975"), QStringLiteral("975")), ChooseRole(QString())});
        ASSERT_EQ(bus.Start(), 1);
        // Drops whatever the login recorded, so that the box counts in the tests start from
        // nothing.
        capture.Clear();
    }

    void TearDown() override { EXPECT_TRUE(bus.Exit()) << bus.LastError().toStdString(); }

    // Adds a staff row and an active account for it. AddAccount("u1", "li", "pw") gives worker u1
    // and account row au1 with login name li and the hash of pw. A failed ASSERT in this helper
    // ends the helper, not the calling test.
    void AddAccount(const char *staff, const char *name, const char *password)
    {
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into worker(id,name) values('%1','%1')").arg(staff)));
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive) values('a%1','%1','%2','%3',1)")
                                 .arg(staff, QString::fromUtf8(name), CCredentialCodec::HashPassword(QString::fromUtf8(password)))));
    }

    // Adds a role whose name equals its id, one holder and one row per right. The holder is not
    // looked up: "nobody" serves for a role that no account in the test should have.
    void AddRole(const char *id, const char *user, QList<int> rights)
    {
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_ROLE(id,name,note) values('%1','%1','')").arg(id)));
        ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_SUBJECTTO(id_role,id_user) values('%1','%2')").arg(id, user)));
        for (int right : rights)
            ASSERT_TRUE(db->Exec(QStringLiteral("insert into _SAFE_AUTHORITY(id_role,id_module) values('%1',%2)").arg(id).arg(right)));
    }

    // Takes the texts out of the capture, so a second call in the same test sees just the boxes
    // shown since the first.
    QStringList BoxTexts() { return capture.TakeBoxTexts(); }

    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
    std::unique_ptr<CTestDatabase> db;
    QStringList navItems;
    MODULE_HANDLE safe = nullptr;
};

// The role rows the role dialogs read, and a deleted role taking its
// holders and rights with it, other roles' left alone.
TEST_F(AdminTest, RoleRowsListReadAndDeleteWithTheirLinks)
{
    AddRole("ra", "u1", {5, 6});
    AddRole("rb", "u1", {7});
    AddRole("rc", "u2", {8});
    // Sorted because the tests compare whole lists and do not rely on the order of the rows. An
    // empty user id lists roles whoever holds them, as the check for rc, held by u2, shows.
    const auto ids = [this](const QString &user) {
        QList<ROLE_ROW> roles;
        EXPECT_TRUE(CRoleRecord::List(&CTestBus::BusSend, user, &roles));
        QStringList list;
        for (const ROLE_ROW &role : roles)
            list << role.id;
        list.sort();
        return list;
    };
    EXPECT_EQ(ids(QStringLiteral("u1")), (QStringList{"ra", "rb"}));
    // The quote must stay part of the value. Spliced into the SQL as it is, the condition would
    // hold for any row and the list would not be empty.
    EXPECT_TRUE(ids(QStringLiteral("u1' or '1'='1")).isEmpty());
    EXPECT_TRUE(ids(QString()).contains(QStringLiteral("rc")));

    CRoleRecord role;
    EXPECT_FALSE(role.Read(&CTestBus::BusSend, QStringLiteral("ra' or '1'='1")));
    ASSERT_TRUE(role.Read(&CTestBus::BusSend, QStringLiteral("ra")));
    EXPECT_EQ(role.GetName(), QStringLiteral("ra"));
    ASSERT_TRUE(role.DeleteWithLinks(&CTestBus::BusSend));
    // Sums holders and rights, so one number shows whether anything is left: ra goes from 1 + 2 to
    // 0, while rb keeps 1 + 1 = 2. Both %1 markers are filled by the one arg() call.
    const QString links = QStringLiteral("select (select count(*) from _SAFE_SUBJECTTO where id_role='%1')"
                                         " + (select count(*) from _SAFE_AUTHORITY where id_role='%1')");
    EXPECT_EQ(db->Value(links.arg("ra")), QStringLiteral("0"));
    EXPECT_EQ(db->Value(links.arg("rb")), QStringLiteral("2"));
    EXPECT_EQ(ids(QStringLiteral("u1")), QStringList{"rb"});
}

// Another desk holds the role: the window stays painted while the deletion
// waits, shows that it is saving and tells the busy database; the role, its
// links and its row in the list stay. The next try deletes them.
TEST_F(AdminTest, DeletingAHeldRoleIsToldBusyAndTheNextTryDeletes)
{
    AddRole("ra", "u1", {5});
    QStringList boxes;
    // Answers Yes to any box, so that a question before the deletion does not stop it, and gathers
    // the texts here for the check of the last one.
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        boxes << request.text;
        return QMessageBox::Yes;
    });
    // Counts the role, its holder and its one right: 3 while the role is whole, 0 once it is gone.
    // A partial deletion would give 1 or 2.
    const QString links = QStringLiteral("select (select count(*) from _SAFE_ROLE where id='ra')"
                                         " + (select count(*) from _SAFE_SUBJECTTO where id_role='ra')"
                                         " + (select count(*) from _SAFE_AUTHORITY where id_role='ra')");
    {
        DialogScript script({[&](QDialog *d) {
            auto *grid = d->findChild<CGridCtrl *>();
            int row = grid->GetRowCount() - 1;
            // Searches upwards from the last row and stops at row 0 when nothing matches, which is
            // why row 0 counts as not found below.
            while (row > 0 && grid->GetItemText(row, 0) != QStringLiteral("ra"))
                --row;
            ASSERT_GT(row, 0);
            // Sent by hand in place of a mouse click, so that the dialog takes this row's role as
            // the selected one.
            emit grid->notify(NM_GRIDVIEW{4000, GVN_SELCHANGED, row, 0});
            const int rows = grid->GetRowCount();
            // The row lock lasts as long as the transaction does. Without START TRANSACTION,
            // autocommit would release it right after the select and the deletion would not have
            // to wait.
            ASSERT_TRUE(db->Exec("START TRANSACTION"));
            ASSERT_TRUE(db->Exec("select id from _SAFE_ROLE where id='ra' for update"));
            bool noticeSeen = false;
            {
                // Must be alive before the click, since click() returns only when the dialog's
                // handler has finished. Its findings are read inside this scope, and the notice
                // flag is copied out for the check after the rollback.
                CLockWaitEnder ender(*db);
                Click(d, "删除");
                EXPECT_GE(ender.Ended(), 1);
                EXPECT_GE(ender.Ticks(), 8) << "the interface thread ran during the deletion";
                noticeSeen = ender.NoticeSeen();
            }
            // Releases the lock before any check can leave the step early, and lets the second
            // deletion through.
            ASSERT_TRUE(db->Exec("ROLLBACK"));
            EXPECT_TRUE(noticeSeen);
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_EQ(boxes.last(), QString::fromUtf8(SystemText::kDatabaseBusy));
            EXPECT_EQ(db->Value(links), QStringLiteral("3"));
            EXPECT_EQ(grid->GetRowCount(), rows);

            // The row is not selected again: the failed attempt must have left the selection in
            // place.
            Click(d, "删除");
            EXPECT_EQ(db->Value(links), QStringLiteral("0"));
            EXPECT_EQ(grid->GetRowCount(), rows - 1);
            Click(d, "退出");
        }});
        bus.Send(PM_RIGHT_EDIT_ROLES);
    }
    // The answerer refers to the local `boxes`, so it has to be removed before the test returns.
    // An ASSERT that fails inside the step leaves just the step, so this line is still reached.
    SetMessageBoxAnswerer({});
}

// A new role with three of the four rights of a group: one role row, three
// right rows, the group checked only while all its rights are. Then the
// logged-in user's own role loses a right, which takes effect at once.
TEST_F(AdminTest, RolesAndTheirRights)
{
    EXPECT_EQ(navItems, QStringList({QStringLiteral("修改密码"), QStringLiteral("角色权限")}));
    QString shownName;
    {
        DialogScript script({[&](QDialog *d) {
            // The name cannot be edited until a role is selected or, as here, a new one is begun.
            EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("name"))->isEnabled());
            Click(d, "新增");
            SetText(d, "name", QStringLiteral("  护士 "));
            for (int right : {11, 660, 10})
                RightItem(d, right)->setCheckState(0, Qt::Checked);
            // With 10, 11 and 660 ticked the group still shows Unchecked, not partially checked;
            // ticking 1 completes it, and unticking 1 clears the group without touching the other
            // three.
            QTreeWidgetItem *group = RightItem(d, 1)->parent();
            EXPECT_EQ(group->checkState(0), Qt::Unchecked);
            RightItem(d, 1)->setCheckState(0, Qt::Checked);
            EXPECT_EQ(group->checkState(0), Qt::Checked);
            RightItem(d, 1)->setCheckState(0, Qt::Unchecked);
            EXPECT_EQ(group->checkState(0), Qt::Unchecked);
            Click(d, "保存");
            auto *grid = d->findChild<CGridCtrl *>();
            // Read while the dialog is still open, because the grid belongs to it. After saving,
            // the focus must be on the new role's row, and the spaces typed around the name must
            // be gone.
            shownName = grid->GetItemText(grid->GetFocusCell().row, 0);
            Click(d, "退出");
        }});
        // Opens the role dialog through the host command addressed to the module's handle; the
        // second half of the test opens it by PM_RIGHT_EDIT_ROLES instead.
        bus.Send(PM_HOST_COMMAND, 3, reinterpret_cast<intptr_t>(safe));
    }
    EXPECT_EQ(shownName, QStringLiteral("护士"));
    const QString id = db->Value("select id from _SAFE_ROLE where name='护士'");
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(db->Value("select count(*) from _SAFE_ROLE where name='护士'"), QStringLiteral("1"));
    // Sorted within the query, so the result does not depend on the order in which the rights were
    // ticked or written.
    EXPECT_EQ(db->Value(QStringLiteral("select group_concat(id_module order by id_module) from _SAFE_AUTHORITY where id_role='%1'").arg(id)),
              QStringLiteral("10,11,660"));
    EXPECT_TRUE(BoxTexts().isEmpty());

    // The admin's own role; closing with an unsaved change asks.
    {
        DialogScript script({[&](QDialog *d) {
            auto *grid = d->findChild<CGridCtrl *>();
            int row = grid->GetRowCount() - 1;
            while (row > 0 && grid->GetItemText(row, 0) != QStringLiteral("系统管理员"))
                --row;
            emit grid->notify(NM_GRIDVIEW{4000, GVN_SELCHANGED, row, 0});
            EXPECT_EQ(RightItem(d, 11)->checkState(0), Qt::Checked);
            RightItem(d, 11)->setCheckState(0, Qt::Unchecked);
            Click(d, "保存");
            // Changed after the save, so this one is pending when the dialog is left. Right 11 is
            // stored and 660 is not, which the two CheckRight calls below tell apart without a new
            // login.
            RightItem(d, 660)->setCheckState(0, Qt::Unchecked);
            Click(d, "退出");
        }});
        bus.Send(PM_RIGHT_EDIT_ROLES);
    }
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 11, false), 0);
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 660, false), 1);   // the question was not answered Yes
    EXPECT_EQ(BoxTexts(), QStringList(QStringLiteral("角色：系统管理员 的内容已被修改，需要保存吗？")));
}

// A refused right (a second connection made the table refuse it) leaves the
// role as stored: not renamed, no other right added or removed; the user is
// told, and the tree shows what is stored, a right another desk added meanwhile too.
// Likewise a refused role membership leaves the account and its roles as stored.
TEST_F(AdminTest, ARefusedRightOrRoleLeavesRoleAndAccountAsStored)
{
    AddRole("ra", "nobody", {1});
    AddRole("rb", "nobody", {});
    // Refuses exactly the pair of role ra and right 11. The same role with 10 or 660 passes, so a
    // save that wrote its rows independently would leave some of them behind.
    ASSERT_TRUE(db->Exec("ALTER TABLE _SAFE_AUTHORITY ADD CONSTRAINT refused_right CHECK (id_role <> 'ra' or id_module <> 11)"));
    // The same for memberships: u1 may get ra but not rb. The existing row of "nobody" and rb
    // satisfies the constraint.
    ASSERT_TRUE(db->Exec("ALTER TABLE _SAFE_SUBJECTTO ADD CONSTRAINT refused_role CHECK (id_user <> 'u1' or id_role <> 'rb')"));
    {
        DialogScript script({[&](QDialog *d) {
            auto *grid = d->findChild<CGridCtrl *>();
            int row = grid->GetRowCount() - 1;
            while (row > 0 && grid->GetItemText(row, 0) != QStringLiteral("ra"))
                --row;
            emit grid->notify(NM_GRIDVIEW{4000, GVN_SELCHANGED, row, 0});
            // Inserted after the dialog has read the role, so its tree does not know of right 10
            // yet. It can appear ticked later only if the rights are read again after the refused
            // save.
            ASSERT_TRUE(db->Exec("insert into _SAFE_AUTHORITY(id_role,id_module) values('ra',10)"));   // another desk
            // One save combines a rename, a removal, a refused right and an acceptable one, so
            // each kind of change has to be undone.
            SetText(d, "name", QStringLiteral("ra2"));
            RightItem(d, 1)->setCheckState(0, Qt::Unchecked);
            for (int right : {11, 660})
                RightItem(d, right)->setCheckState(0, Qt::Checked);
            Click(d, "保存");
            // What the table holds after the refusal: 1 is back because its removal was undone, 10
            // came from the other connection, 11 was refused, and 660 was dropped although the
            // constraint would have let it in.
            const struct {
                int right;
                Qt::CheckState shown;
            } stored[] = {{1, Qt::Checked}, {10, Qt::Checked}, {11, Qt::Unchecked}, {660, Qt::Unchecked}};
            for (const auto &c : stored)
                EXPECT_EQ(RightItem(d, c.right)->checkState(0), c.shown) << c.right;
            EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("ra"));
            Click(d, "退出");
        }});
        bus.Send(PM_RIGHT_EDIT_ROLES);
    }
    EXPECT_EQ(db->Value("select name from _SAFE_ROLE where id='ra'"), QStringLiteral("ra"));
    EXPECT_EQ(db->Value("select group_concat(id_module order by id_module) from _SAFE_AUTHORITY where id_role='ra'"),
              QStringLiteral("1,10"));
    QStringList boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("均未保存"))) << boxes[0].toStdString();

    AddAccount("u1", "li", "pw");
    {
        DialogScript script({[&](QDialog *d) {
            auto *roles = d->findChild<QListWidget *>();
            SetText(d, "loginName", QStringLiteral("li2"));
            // Picks ra and rb by the first letter and leaves the administrator's role alone. The
            // membership in ra would be accepted by itself, so finding none afterwards shows that
            // the two were handled as one.
            for (int i = 0; i < roles->count(); ++i)
                if (roles->item(i)->text().startsWith(QStringLiteral("r")))
                    roles->item(i)->setCheckState(Qt::Checked);
            Click(d, "确定");
            // A refused save must not close the dialog; its list is then reset to the stored
            // memberships, of which u1 has none.
            EXPECT_TRUE(d->isVisible());
            for (int i = 0; i < roles->count(); ++i)
                EXPECT_EQ(roles->item(i)->checkState(), Qt::Unchecked) << roles->item(i)->text().toStdString();
            Click(d, "取消");
        }});
        // The staff id travels as a plain C string in the first argument; the second chooses the
        // mode, 1 for the dialog and 0 for deletion.
        bus.Send(PM_USER_EDIT, reinterpret_cast<intptr_t>("u1"), 1);
    }
    EXPECT_EQ(db->Value("select LOGNAME from _SAFE_PASSWORD where UserID='u1'"), QStringLiteral("li"));
    EXPECT_EQ(db->Value("select count(*) from _SAFE_SUBJECTTO where ID_USER='u1'"), QStringLiteral("0"));
    boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("均未保存"))) << boxes[0].toStdString();
}

// The account of a staff member: the checks in order, then a saved account
// with a hashed password; a second OK without changes keeps it; mode 0
// deletes the account and its memberships.
TEST_F(AdminTest, AccountOfAStaffMember)
{
    // Only the staff row, without AddAccount: the account itself is to be made by the dialog.
    ASSERT_TRUE(db->Exec("insert into worker(id,name) values('u1','u1')"));
    AddRole("ra", "nobody", {5});
    // The first row breaks two rules, an empty name and neither password nor card, and so fixes
    // that the name is checked first. The other rows break one rule each.
    const struct {
        const char *name, *password, *repeat, *refusal;
    } refused[] = {
        {"", "", "", "用户名不得为空！"},
        {"975", "x", "x", "用户登录名与已有的冲突！"},
        {"li", "", "", "密码与磁卡信息必须有一样不为空！"},
        {"li", "a", "b", "密码不一致！"},
    };
    std::deque<DialogScript::Step> steps;
    steps.push_back([&](QDialog *d) {
        EXPECT_TRUE(d->findChild<QRadioButton *>() != nullptr);
        for (const auto &c : refused) {
            SetText(d, "loginName", QString::fromUtf8(c.name));
            SetText(d, "password", QString::fromUtf8(c.password));
            SetText(d, "repeat", QString::fromUtf8(c.repeat));
            Click(d, "确定");
            EXPECT_TRUE(d->isVisible()) << c.refusal;
        }
        // The login name is still "li" from the last refused row, so mending the two password
        // fields is enough for the save.
        SetText(d, "password", QStringLiteral("pw"));
        SetText(d, "repeat", QStringLiteral("pw"));
        // Entry 1 is role ra, as the membership read back below confirms.
        d->findChild<QListWidget *>()->item(1)->setCheckState(Qt::Checked);
        Click(d, "确定");
    });
    {
        DialogScript script(std::move(steps));
        bus.Send(PM_USER_EDIT, reinterpret_cast<intptr_t>("u1"), 1);
    }
    QStringList expected;
    for (const auto &c : refused)
        expected << QString::fromUtf8(c.refusal);
    EXPECT_EQ(BoxTexts(), expected);
    // The query also requires the name and the active flag, so a wrong one gives no matching hash.
    // The value is kept to compare with after the second edit.
    const QString stored = db->Value("select PWD from _SAFE_PASSWORD where UserID='u1' and LOGNAME='li' and bActive=1");
    EXPECT_TRUE(CCredentialCodec::VerifyPassword(stored, QStringLiteral("pw")));
    EXPECT_EQ(db->Value("select ID_ROLE from _SAFE_SUBJECTTO where ID_USER='u1'"), QStringLiteral("ra"));

    // Reopened: nothing stored is shown, and OK after touching only the name keeps password and card.
    {
        DialogScript script({[](QDialog *d) {
            EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("password"))->text(), QString());
            EXPECT_EQ(d->findChild<QListWidget *>()->item(1)->checkState(), Qt::Checked);
            SetText(d, "loginName", QStringLiteral("li2"));
            d->findChild<QListWidget *>()->item(1)->setCheckState(Qt::Unchecked);
            Click(d, "确定");
        }});
        bus.Send(PM_USER_EDIT, reinterpret_cast<intptr_t>("u1"), 1);
    }
    // Found under the new name with exactly the earlier string: the empty password field was taken
    // as unchanged, not hashed as a new password.
    EXPECT_EQ(db->Value("select PWD from _SAFE_PASSWORD where LOGNAME='li2'"), stored);
    EXPECT_EQ(db->Value("select count(*) from _SAFE_SUBJECTTO where ID_USER='u1'"), QStringLiteral("0"));

    // No script is in force, so the deletion has to finish without a dialog that needs a step.
    bus.Send(PM_USER_EDIT, reinterpret_cast<intptr_t>("u1"), 0);
    EXPECT_EQ(db->Value("select count(*) from _SAFE_PASSWORD where UserID='u1'"), QStringLiteral("0"));
}

// The own password: each refusal keeps the dialog open; the change is saved hashed.
TEST_F(AdminTest, PasswordChangeRules)
{
    // Exists so that its name is taken: the last refused row tries to rename the logged-in user to
    // zhang.
    AddAccount("u1", "zhang", "secret");
    // Each row breaks one rule and keeps the others, so the expected text does not depend on the
    // order of the checks.
    const struct {
        const char *old, *name, *password, *repeat, *refusal;
    } refused[] = {
        {"976", "a", "n", "n", "旧密码输入不正确!"},
        {"975", "a", "", "", "新密码不能为空!"},
        {"975", "a", "n", "m", "新密码和确认密码不一致!"},
        {"975", "", "n", "n", "新用户名不能为空!"},
        {"975", "zhang", "n", "n", "已经存在该用户!"},
    };
    {
        DialogScript script({[&](QDialog *d) {
            for (const auto &c : refused) {
                SetText(d, "oldPassword", QString::fromUtf8(c.old));
                SetText(d, "loginName", QString::fromUtf8(c.name));
                SetText(d, "password", QString::fromUtf8(c.password));
                SetText(d, "repeat", QString::fromUtf8(c.repeat));
                Click(d, "确定");
                EXPECT_TRUE(d->isVisible()) << c.refusal;
            }
            // The old password 975 and the new one, n twice, are still in their fields from the
            // last row; just the name has to change for the save to succeed.
            SetText(d, "loginName", QStringLiteral("boss"));
            Click(d, "确定");
        }});
        bus.Send(PM_USER_CHANGE_PASSWORD);
    }
    QStringList expected;
    for (const auto &c : refused)
        expected << QString::fromUtf8(c.refusal);
    // Success shows a box too, so six texts are expected: the five refusals and this one.
    expected << QStringLiteral("修改用户名密码成功!");
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_TRUE(CCredentialCodec::VerifyPassword(db->Value("select PWD from _SAFE_PASSWORD where LOGNAME='boss'"),
                                                 QStringLiteral("n")));
}

// Authorise, check, cancel, clear. A cancelled attempt leaves the earlier
// authoriser whole, even when its credentials were accepted before the role
// choice was cancelled.
TEST_F(AdminTest, AuthorisingSecondUser)
{
    AddAccount("u1", "zhang", "secret");
    // Right 211 is held by this role and not by the logged-in user, so the checks can tell whose
    // rights were asked.
    AddRole("cashier", "u1", {211});
    // The rows run in order on one module state: what a row leaves behind is what the next one
    // starts from, and id and right211 are checked after each.
    const struct {
        const char *what;
        std::deque<DialogScript::Step> steps;
        int answer;   // of 605; -1: not sent
        const char *id;
        int right211;
    } rows[] = {
        {"none yet", {}, -1, "", 0},
        {"zhang", {Password(QStringLiteral("zhang"), QStringLiteral("secret")), ChooseRole(QString())}, 1, "u1", 1},
        {"quit", {Press("退出系统")}, 0, "u1", 1},
        {"975, role cancelled, quit",
         {Password(QStringLiteral("975"), QStringLiteral("975")), Press("取 消"), Press("退出系统")}, 0, "u1", 1},
        {"cleared", {}, -2, "", 0},
    };
    for (const auto &row : rows) {
        // The value -2 marks the row that clears the authoriser; with -1 nothing is sent and the
        // current state is just read.
        if (row.answer == -2) {
            bus.Send(PM_USER_CLEAR_AUTHORIZER);
        } else if (row.answer >= 0) {
            // Preset to a value that is neither 0 nor 1, so a handler that leaves the answer
            // unwritten fails the check. The "preset" id and `held` below work the same way.
            int32_t answer = 7;
            DialogScript script(row.steps);
            bus.Send(PM_USER_AUTHORIZE, 0, reinterpret_cast<intptr_t>(&answer));
            EXPECT_EQ(answer, row.answer) << row.what;
        }
        QString id = QStringLiteral("preset");
        bus.Send(PM_USER_GET_AUTHORIZER_ID, 0, reinterpret_cast<intptr_t>(&id));
        EXPECT_EQ(id, QString::fromLatin1(row.id)) << row.what;
        int32_t held = 7;
        bus.Send(PM_USER_AUTHORIZER_HAS_RIGHT, 211, reinterpret_cast<intptr_t>(&held));
        EXPECT_EQ(held, row.right211) << row.what;
    }
    // The logged-in user is untouched throughout.
    EXPECT_EQ(CheckRight(&CTestBus::BusSend, 211, false), 0);
}

} // namespace
