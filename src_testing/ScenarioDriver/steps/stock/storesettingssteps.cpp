// The stock page "处方/库存" of the clinic's settings sheet "系统配置": the
// values chosen are there again when the sheet is reopened. The data
// manager's maintenance run "数据维护" corrects an item total set wrong
// behind the program's back.
#include "driver.h"
#include "stepparts.h"
#include "stockitemsteps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

namespace {

// The first step fills in the settings page, confirms the sheet, opens it again and compares what
// it finds. The second overwrites an item's total in the database, lets the maintenance run work
// and waits until the earlier total is back. The constants and kBoxes serve as both input and
// expectation, so a value changed here changes on both sides of the comparison.
const QString kStoreSettingsSheet = QStringLiteral("系统配置");
const QString kStoreSettingsPage = QStringLiteral("处方/库存");

// What the user sets on the page, and sees again after reopening.
const QString kPrecision = QStringLiteral("2");
// Typed and later compared as text, so it must be written in the form in which the page shows it
// again.
const QString kExpiryDays = QStringLiteral("30");
// Ticked and cleared boxes are mixed on purpose of the comparison: a page that came back with all
// boxes alike would not match.
const struct {
    const char *box;
    bool ticked;
} kBoxes[] = {
    {"库存管理启用批次管理方式", true},
    {"处方中可以对收费标准进行收费", false},
    {"允许在保存处方的同时直接生成划价单", false},
    {"处方中可以使用医生小库房", true},
};

void OpenPage(Step &s)
{
    OpenSettingsPage(s, kStoreSettingsSheet, kStoreSettingsPage);
}

// Throws instead of returning null, so callers use the result unchecked. Inside a wait that ends
// the step at once, which is why the waits ask for the sheet with findWindow first.
QWidget *StoreSettingsPage(CDriver &d)
{
    for (QWidget *w : d.window(kStoreSettingsSheet)->findChildren<QWidget *>())
        if (w->isVisible() && w->windowTitle() == kStoreSettingsPage)
            return w;
    throw StepFailed(QStringLiteral("the page ") + kStoreSettingsPage + QStringLiteral(" is not shown"));
}

// The text must be the caption of a check box on the page, since the cast gives null for any other
// kind of button.
QCheckBox *Box(CDriver &d, const char *text)
{
    return qobject_cast<QCheckBox *>(d.button(StoreSettingsPage(d), QString::fromUtf8(text)));
}

const StepRegistrar keepSettings("keep the 处方/库存 settings after reopening 系统配置", [](Step &s) {
    OpenPage(s);
    s.waitFor(QStringLiteral("the page ") + kStoreSettingsPage, [](CDriver &d) { return d.findWindow(kStoreSettingsSheet) && StoreSettingsPage(d); });
    s.act([](CDriver &d) {
        QWidget *page = StoreSettingsPage(d);
        // Combo box and line edit are taken as the first of their kind on the page, so another one
        // placed before them would be filled in instead.
        d.choose(page->findChild<QComboBox *>(), kPrecision);
        d.type(page->findChild<QLineEdit *>(), kExpiryDays);
        // Space ticks a box wherever its text ends.
        for (const auto &row : kBoxes) {
            QCheckBox *box = Box(d, row.box);
            // Space toggles, so a box already in the wanted state is left alone. The second
            // comparison catches a box that did not react to the key.
            if (box->isChecked() != row.ticked) {
                box->setFocus(Qt::TabFocusReason);
                d.key(box, Qt::Key_Space);
            }
            if (box->isChecked() != row.ticked)
                throw StepFailed(QStringLiteral("the box did not change: ") + QString::fromUtf8(row.box));
        }
        d.clickLater(d.button(d.window(kStoreSettingsSheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the page refused: ") + CDriver::boxText(box));
        return !d.findWindow(kStoreSettingsSheet);
    });
    OpenPage(s);
    s.waitFor(QStringLiteral("the values chosen on the reopened page"), [](CDriver &d) {
        if (!d.findWindow(kStoreSettingsSheet))
            return false;
        QWidget *page = StoreSettingsPage(d);
        QStringList seen{page->findChild<QComboBox *>()->currentText(), page->findChild<QLineEdit *>()->text()};
        bool same = seen[0] == kPrecision && seen[1] == kExpiryDays;
        // Every box is read even after a mismatch, so the note lists the whole page and not just
        // the first difference.
        for (const auto &row : kBoxes) {
            const bool ticked = Box(d, row.box)->isChecked();
            seen << QString::fromUtf8(row.box) + (ticked ? QStringLiteral(" √") : QStringLiteral(" -"));
            same = same && ticked == row.ticked;
        }
        d.note(seen.join(QStringLiteral(", ")));
        return same;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-store-settings"), d.window(kStoreSettingsSheet));
        // Leaves through cancel, because this second visit only reads the values.
        d.clickLater(d.button(d.window(kStoreSettingsSheet), QStringLiteral("取消")));
    });
    s.waitFor(QStringLiteral("the sheet to close"), [](CDriver &d) { return !d.findWindow(kStoreSettingsSheet); });
});

const StepRegistrar storeSettingsRepair("correct a wrong item total with 数据维护 of 数据管理器", [](Step &s) {
    s.act([](CDriver &d) {
        // The total must be read before the update. In the reverse order 99 would be remembered,
        // and the wait below would succeed without any correction. For the same reason the item's
        // true total must not be 99.
        d.remember(QStringLiteral("stored total"), ItemTotal(d, kStockItems[0].id));
        d.sql(QStringLiteral("UPDATE resCode SET quantity = 99 WHERE id = ") + SqlText(kStockItems[0].id));
    });
    RunDataMaintenance(s);
    s.waitFor(QStringLiteral("the total the ledger gives again"), [](CDriver &d) {
        // Both totals come from ItemTotal and are compared as text, so no rounding tolerance
        // applies.
        const QString now = ItemTotal(d, kStockItems[0].id);
        d.note(QStringLiteral("%1 now, %2 before").arg(now, d.recall(QStringLiteral("stored total"))));
        return now == d.recall(QStringLiteral("stored total"));
    });
});

} // namespace
