// Logging in as the initial account, logging off and in again, and closing
// Q8 through its close dialog, also with the automatic backup; a login that
// finishes what a killed desk left.
#include "driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

namespace {

const QString kLoginTitle = QStringLiteral("登录");
const QString kRoleTitle = QStringLiteral("选择登录角色");
const QString kCloseTitle = QStringLiteral("关闭系统");
// A button only a logged-in user with the initial rights sees.
const QString kDesktopButton = QStringLiteral("初诊挂号");
const QString kHomeGroup = QStringLiteral("常用功能");

// told: a box the login shows before the desktop, answered.
void LogIn(Step &s, const QString &told = {})
{
    s.within(Step::kStartSeconds).waitFor(QStringLiteral("the login dialog"), [](CDriver &d) { return d.findWindow(kLoginTitle); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kLoginTitle);
        d.type(d.child<QComboBox>(dialog, "loginName"), QStringLiteral("975"));
        d.type(d.child<QLineEdit>(dialog, "password"), QStringLiteral("975"));
        d.clickLater(d.button(dialog, QStringLiteral("登录")));
    });
    const auto pickRole = [](CDriver &d) {
        QWidget *roles = d.findWindow(kRoleTitle);
        if (roles)
            d.clickLater(d.button(roles, QStringLiteral("确 定")));
        return roles != nullptr;
    };
    if (!told.isEmpty())
        s.waitFor(QStringLiteral("the message \"") + told + u'"', [told, pickRole](CDriver &d) {
            QMessageBox *box = pickRole(d) ? nullptr : d.messageBox();
            if (!box)
                return false;
            if (!CDriver::boxText(box).contains(told))
                throw StepFailed(QStringLiteral("the message instead: ") + CDriver::boxText(box));
            d.clickLater(box->button(QMessageBox::Ok));
            return true;
        });
    s.waitFor(QStringLiteral("the desktop after login"), [pickRole](CDriver &d) {
        if (pickRole(d))
            return false;
        if (d.modal() || !d.barShows(kHomeGroup))
            return false;
        if (d.barShows(kDesktopButton))
            return true;
        d.barClickLater(kHomeGroup);   // another group was open before logging off
        return false;
    });
}

const StepRegistrar login("log in as 975", [](Step &s) {
    LogIn(s);
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-1-desktop")); });
});

// The start after a desk was killed midway tells what it finished of that desk's work.
const StepRegistrar loginFinishingDeletion("log in as 975 and see the start finish a deletion a killed desk left",
                                           [](Step &s) { LogIn(s, QStringLiteral("上次未完成的患者删除已完成：")); });
const StepRegistrar loginFinishingReplacement("log in as 975 and see the start finish a replacement a killed desk left",
                                              [](Step &s) { LogIn(s, QStringLiteral("员工替换完成：")); });

// The first desk on a server that keeps a binary log, without the setting
// that lets it make triggers: told error 1419 and the setting that cures it.
const StepRegistrar loginBinaryLog("log in as 975 and see the upgrade tell error 1419 with its cure", [](Step &s) {
    LogIn(s, QStringLiteral("（错误1419），重试不能解决。请管理员在服务器配置文件的[mysqld]段中加入 "
                            "log_bin_trust_function_creators = 1"));
});

// The user closes the main window: the close dialog asks what he wants.
void OpenCloseDialog(Step &s)
{
    s.act([](CDriver &d) {
        QWidget *frame = d.mainWindow();
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the close dialog"), [](CDriver &d) { return d.findWindow(kCloseTitle); });
}

const StepRegistrar relogin("log off and log in again", [](Step &s) {
    OpenCloseDialog(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCloseTitle), QStringLiteral("注销登录"))); });
    LogIn(s);
});

const StepRegistrar close("close through the close dialog", [](Step &s) {
    OpenCloseDialog(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kCloseTitle), QStringLiteral("关闭系统"))); });
});

// The last close of the day: the backup tool is started with "-auto" and Q8 ends.
const StepRegistrar closeWithBackup("close through 关闭系统并自动备份数据库", [](Step &s) {
    OpenCloseDialog(s);
    s.act([](CDriver &d) {
        d.clickLater(d.button(d.window(kCloseTitle), QStringLiteral("关闭系统并自动备份数据库")));
    });
});

// For the scenario's own check that a hang is ended from outside.
const StepRegistrar hang("hang", [](Step &s) {
    s.act([](CDriver &) {
        for (;;)
            QThread::sleep(1);
    });
});

} // namespace
