// The buttons of the group "库存/药品" follow the rights of who logs in:
// 975 holds every stock right and sees every entry; 李医生, given a login
// whose role holds no stock right and shows only the entries held, sees
// none of them.
#include "clinicdata.h"
#include "stockitemsteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSet>
#include <QTreeWidget>

#include <memory>

namespace {

// The steps check one group of buttons under two logins. The first gathers what the current login
// is shown, the second makes a role and ties it to a new login for the doctor through the
// program's own dialogs, and the third logs off, logs in with that login and looks at the group
// again. They depend on this order: the role, login and password constants are what the second
// step hands to the third. kEntries is the common measure, as the full set the first user must see
// and the set of which the second may see nothing.
const char *const kEntries[] = {"物品设置", "物品入库", "物品出库", "领用退库", "退回厂商", "物品库损",
                                "库存盘点", "库存单据", "查询统计", "有效期查询", "处方管理", "患者用药",
                                "申领管理", "医生库房", "采购管理", "供应商统计"};
const QString kGroup = QStringLiteral("库存/药品");
const QString kRole = QStringLiteral("挂号员");
const QString kOnlyHeld = QStringLiteral("只显示有权限的按钮");
const QString kLogin = QStringLiteral("lidoctor");
const QString kStoreButtonPassword = QStringLiteral("Li-2026");

// Gives the entries in the order of kEntries, as the bar stands at the moment of the call. An
// entry scrolled out of view can be absent, so the first step adds up several calls.
QStringList ShownEntries(CDriver &d)
{
    QStringList shown;
    for (const char *entry : kEntries)
        if (d.barShows(QString::fromUtf8(entry)))
            shown << QString::fromUtf8(entry);
    return shown;
}

// What the group shows, scrolled on by the bar's mark ">>" as a user does
// when the buttons do not fit.
const StepRegistrar every("see every 库存/药品 button the rights of 975 give", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(kGroup); });
    // The waiting lambda holds a copy of the pointer, so the set lives as long as the lambda and
    // grows with each look. An entry that has scrolled away again still counts as seen.
    auto seen = std::make_shared<QSet<QString>>();
    s.waitFor(QStringLiteral("every button of ") + kGroup, [seen](CDriver &d) {
        for (const QString &entry : ShownEntries(d))
            seen->insert(entry);
        QStringList missing;
        for (const char *entry : kEntries)
            if (!seen->contains(QString::fromUtf8(entry)))
                missing << QString::fromUtf8(entry);
        d.note(QStringLiteral("never shown: ") + missing.join(QLatin1Char(' ')));
        if (missing.isEmpty())
            return true;
        // While entries are missing, each look ends with a click that scrolls on, and returning
        // false lets the next look read the result. The bar is matched by class name, so its
        // header is not needed. The point is counted from the right edge: a bar 1000 wide is
        // clicked at x 772, y 96. If the bar's layout moves the mark, this point must follow.
        for (QWidget *bar : d.mainWindow()->findChildren<QWidget *>())
            if (bar->inherits("CMenuBar"))
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 228, 96));
        return false;
    });
    // Back to the start of the group for the steps that follow.
    s.act([](CDriver &d) { d.barClickLater(kGroup); });
});

// Any message box seen while waiting counts as a refusal and fails the step with the box's text,
// so this does not suit a dialog that asks for confirmation before it closes.
void WaitClosed(Step &s, const QString &title)
{
    s.waitFor(title + QStringLiteral(" to close"), [title](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("refused: ") + CDriver::boxText(box));
        return !d.findWindow(title);
    });
}

const StepRegistrar storeButtonLogin("give 李医生 a login whose role holds no stock right", [](Step &s) {
    // Static, so that the lambdas below can use it without capturing it.
    static const QString roles = QStringLiteral("角色权限");
    OpenFromMenu(s, QStringLiteral("设置"), roles);
    s.waitFor(QStringLiteral("the dialog ") + roles, [](CDriver &d) { return d.findWindow(roles); });
    s.act([](CDriver &d) { d.click(d.button(d.window(roles), QStringLiteral("新增"))); });
    // The role holds one right only: that the bars offer just the entries
    // its holder may use.
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(roles);
        d.type(d.child<QLineEdit>(dialog, "name"), kRole);
        QAbstractButton *expand = d.button(dialog, QStringLiteral("展开权限树"));
        // Space toggles the button, so it is pressed only when the tree is still folded; pressing
        // it on an expanded tree would fold it.
        if (!expand->isChecked()) {
            expand->setFocus(Qt::TabFocusReason);
            d.key(expand, Qt::Key_Space);
        }
        auto *tree = dialog->findChild<QTreeWidget *>();
        // Without a tree the list is empty, so a missing tree and a missing right both fail below,
        // before tree is dereferenced.
        const QList<QTreeWidgetItem *> found =
            tree ? tree->findItems(kOnlyHeld, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("the rights tree has no ") + kOnlyHeld);
        // Scrolling comes first because visualItemRect gives viewport coordinates, which are only
        // a usable click target once the item is in view. The click makes the item current, and
        // Space then toggles its tick.
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
        d.key(tree, Qt::Key_Space);
        // Also catches a right that was ticked beforehand, which Space would have cleared.
        if (found.first()->checkState(0) != Qt::Checked)
            throw StepFailed(QStringLiteral("the right did not take the tick: ") + kOnlyHeld);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(kRole + QStringLiteral(" in the list of roles"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the role was refused: ") + CDriver::boxText(box));
        const QList<QWidget *> grids = d.grids(d.window(roles));
        // Row 0 is the header, so only a row above 0 means that the role is listed.
        return !grids.isEmpty() && GridRow(grids.first(), 0, kRole) > 0;
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(roles), QStringLiteral("退出"))); });
    WaitClosed(s, roles);

    static const QString staff = kStaffEditor;
    static const QString account = QStringLiteral("用户角色");
    OpenDoctorInStaffEditor(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(staff), QStringLiteral("设置员工密码和角色"))); });
    s.waitFor(QStringLiteral("the dialog ") + account, [](CDriver &d) { return d.findWindow(account); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(account);
        d.type(d.child<QLineEdit>(dialog, "loginName"), kLogin);
        d.type(d.child<QLineEdit>(dialog, "password"), kStoreButtonPassword);
        d.type(d.child<QLineEdit>(dialog, "repeat"), kStoreButtonPassword);
        auto *list = d.child<QListWidget>(dialog, "roles");
        // The role's name, with its note in brackets when it has one.
        QList<QListWidgetItem *> found = list->findItems(kRole, Qt::MatchStartsWith);
        // The prefix search also finds longer role names. 挂号员 and 挂号员(夜班) stay in the list, while
        // 挂号员助理 is dropped, so the tick cannot land on a different role that merely begins the
        // same way.
        found.removeIf([](QListWidgetItem *item) { return item->text() != kRole && !item->text().startsWith(kRole + QLatin1Char('(')); });
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("the account offers no role ") + kRole);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
        d.key(list, Qt::Key_Space);
        if (found.first()->checkState() != Qt::Checked)
            throw StepFailed(QStringLiteral("the role did not take the tick"));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    WaitClosed(s, account);
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(staff), QStringLiteral("退出"))); });
    WaitClosed(s, staff);
});

// Logs off through the close dialog and logs in with the account.
void LogInAs(Step &s, const QString &name, const QString &password)
{
    static const QString closeTitle = QStringLiteral("关闭系统");
    static const QString loginTitle = QStringLiteral("登录");
    s.act([](CDriver &d) {
        QWidget *frame = d.mainWindow();
        // Closing from a zero timer lets this act return before the close dialog comes up, and the
        // next wait can then find it. With frame as context the call is dropped should the window
        // be destroyed first.
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the close dialog"), [](CDriver &d) { return d.findWindow(closeTitle); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(closeTitle), QStringLiteral("注销登录"))); });
    s.within(90).waitFor(QStringLiteral("the login dialog"), [](CDriver &d) { return d.findWindow(loginTitle); });
    s.act([name, password](CDriver &d) {
        QWidget *dialog = d.window(loginTitle);
        // loginName is a combo box here but a line edit in the account dialog, so the type asked
        // for differs.
        d.type(d.child<QComboBox>(dialog, "loginName"), name);
        d.type(d.child<QLineEdit>(dialog, "password"), password);
        d.clickLater(d.button(dialog, QStringLiteral("登录")));
    });
    s.waitFor(QStringLiteral("the desktop after login"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the login was refused: ") + CDriver::boxText(box));
        // This wait also acts: if a role has to be chosen, it confirms the choice offered and
        // returns false, so that the next look judges the desktop. The caption has a space between
        // its two characters, unlike the 确定 of the account dialog.
        if (QWidget *roles = d.findWindow(QStringLiteral("选择登录角色"))) {
            d.clickLater(d.button(roles, QStringLiteral("确 定")));
            return false;
        }
        // A user who sees only the entries he holds may have no group of the host's.
        if (d.modal() || d.findWindow(loginTitle))
            return false;
        // Reached only when no modal dialog and no login dialog is left, so a visible main window
        // now means that the login is through.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("QMainWindow") && top->isVisible())
                return true;
        return false;
    });
}

const StepRegistrar without("log in as 李医生 and see no 库存/药品 button", [](Step &s) {
    LogInAs(s, kLogin, kStoreButtonPassword);
    s.act([](CDriver &d) {
        // The group itself may be absent for this user. Then nothing is clicked, and the check
        // below still holds.
        if (d.barShows(kGroup))
            d.barClickLater(kGroup);
    });
    // The posted click has opened the group after a few ticks.
    auto ticks = std::make_shared<int>(0);
    // Only looks without a modal dialog are counted, because && skips the increment otherwise. The
    // first three give false and the fourth gives true.
    s.waitFor(QStringLiteral("the group to open"), [ticks](CDriver &d) { return !d.modal() && ++*ticks > 3; });
    s.act([](CDriver &d) {
        const QStringList shown = ShownEntries(d);
        // Taken before the check, so that a failing run leaves its picture too.
        d.screenshot(QStringLiteral("clinic-day-no-stock-rights"));
        if (!shown.isEmpty())
            throw StepFailed(QStringLiteral("a user without stock rights sees ") + shown.join(QLatin1Char(' ')));
    });
});

} // namespace
