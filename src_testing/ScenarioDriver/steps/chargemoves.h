// Moves the charge windows' steps share: the price list the day uses, the
// charge dialog priced or charged as a user fills it, and rows of the
// charge grids clicked.
#pragma once

#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ChargeMoves {

// The price list put in by SQL: one category of its own (the defaults
// already hold a 治疗费) and two items.
inline const QString kCategory = QStringLiteral("门诊项目");
inline const QString kScaling = QStringLiteral("洗牙");   // 200.00, found in the tree
inline const QString kStitches = QStringLiteral("拆线");  // 50.00, found by its spell "cx"
inline const QString kCashier = QString::fromUtf8(kDoctorName);

// The charge dialog by its exact title ("收费登记表" and "收费信息" start alike).
inline QWidget *FindChargeDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QStringLiteral("收费"))
            return top;
    return nullptr;
}

inline QWidget *ChargeDialog()
{
    if (QWidget *dialog = FindChargeDialog())
        return dialog;
    throw StepFailed(QStringLiteral("no charge dialog is shown"));
}

// The standard editor "收费标准" by its exact title: the price list's own starts alike.
inline QWidget *FindStandardEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QStringLiteral("收费标准"))
            return top;
    return nullptr;
}

inline QWidget *StandardEditor()
{
    if (QWidget *editor = FindStandardEditor())
        return editor;
    throw StepFailed(QStringLiteral("the standard editor is not shown"));
}

inline QString EditText(CDriver &d, QWidget *in, const char *id)
{
    return d.child<QWidget>(in, id)->property("text").toString();
}

// The first row below the header whose cells hold every text; -1 when none.
inline int RowWithAll(QWidget *grid, const QStringList &texts)
{
    for (int row = 1; row < CDriver::rowCount(grid); ++row) {
        const QStringList cells = CDriver::rowTexts(grid, row);
        bool all = true;
        for (const QString &text : texts)
            all = all && cells.contains(text);
        if (all)
            return row;
    }
    return -1;
}

// Clicks (posted, as it may open a dialog) the first cell of a grid's row in
// the view that shows it; false when no view does.
inline bool ClickRow(QWidget *grid, int row, bool twice)
{
    for (QAbstractItemView *view : grid->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        const QModelIndex index = view->model()->index(row, 0);
        // A row below a long list's fold is scrolled to, as a user does.
        if (!view->viewport()->rect().contains(view->visualRect(index).center()))
            view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        if (!cell.isValid() || !view->viewport()->rect().contains(cell.center()))
            continue;
        QTimer::singleShot(0, view, [viewport = QPointer<QWidget>(view->viewport()), at = cell.center(), twice] {
            if (!viewport)
                return;
            if (twice)
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        });
        return true;
    }
    return false;
}

// Waits for the row with texts in the grid named gridId of the view or
// window where() finds, and clicks it once or twice.
template <class Where>
void ClickGridRow(Step &s, const QString &what, Where where, const char *gridId, const QStringList &texts, bool twice)
{
    s.waitFor(what, [where, gridId, texts, twice](CDriver &d) {
        QWidget *in = where(d);
        if (!in)
            return false;
        QWidget *grid = d.child<QWidget>(in, gridId);
        const int row = RowWithAll(grid, texts);
        QStringList seen;
        for (int r = 1; r < CDriver::rowCount(grid); ++r)
            seen << CDriver::rowTexts(grid, r).join(QLatin1Char(' '));
        d.note(QStringLiteral("%1 row(s): %2").arg(seen.size()).arg(seen.join(QStringLiteral(" / "))));
        return row > 0;
    });
    // Clicked as an act, once no save's wait runs: a wait drops a click made
    // meanwhile, and a list may still be reading when its row shows.
    s.act([what, where, gridId, texts, twice](CDriver &d) {
        QWidget *in = where(d);
        QWidget *grid = in ? d.child<QWidget>(in, gridId) : nullptr;
        if (!grid || !ClickRow(grid, RowWithAll(grid, texts), twice))
            throw StepFailed(what + QStringLiteral(": the row is not shown to be clicked"));
    });
}

// Answers the charge's question with OK, failing on any other message, and
// waits for the dialog to close.
inline void ConfirmAndClose(Step &s, const QString &question, std::function<bool(CDriver &)> closed)
{
    s.waitFor(QStringLiteral("the question ") + question, [question](CDriver &d) { return d.confirmBox(question); });
    s.waitFor(QStringLiteral("the dialog to close after saving"), [closed](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return closed(d);
    });
}

// A staff combo of the charge dialog gets the clinic's doctor and cashier.
inline void PickStaff(CDriver &d, const char *id)
{
    auto *combo = d.child<QComboBox>(ChargeDialog(), id);
    if (combo->currentText() != kCashier)
        d.choose(combo, kCashier);
}

// The administrator may book a receipt to any cashier: the dialog offers
// the cashiers and chooses none, so nobody is booked by default.
inline void ExpectNoCashierChosen(Step &s)
{
    s.waitFor(QStringLiteral("收款员 offering ") + kCashier + QStringLiteral(" with none chosen"), [](CDriver &d) {
        auto *cashier = d.child<QComboBox>(ChargeDialog(), "3060");
        d.note(QStringLiteral("%1 of %2: \"%3\"").arg(cashier->currentIndex()).arg(cashier->count()).arg(cashier->currentText()));
        if (cashier->findText(kCashier) < 0)
            return false;
        if (cashier->currentIndex() >= 0)
            throw StepFailed(QStringLiteral("收款员 preselected: ") + cashier->currentText());
        return true;
    });
}

// The charge dialog shown charges what it is due in cash, as the cashier;
// question is what its confirmation asks (a patient in debt is asked otherwise).
inline void ChargeInCash(Step &s, const QString &due, const QString &question = QStringLiteral("确信收费记录填写正确"))
{
    s.waitFor(QStringLiteral("the charge dialog"), [](CDriver &) { return FindChargeDialog() != nullptr; });
    s.waitFor(QStringLiteral("the receipt's due ") + due, [due](CDriver &d) {
        const QString shown = EditText(d, ChargeDialog(), "3002");
        d.note(QStringLiteral("due %1").arg(shown));
        return shown == due;
    });
    s.act([due](CDriver &d) {
        QWidget *dialog = ChargeDialog();
        if (!d.child<QWidget>(dialog, "3005")->isEnabled())
            d.click(d.child<QWidget>(dialog, "3050"));
        PickStaff(d, "3043");
        PickStaff(d, "3060");
        d.type(d.child<QLineEdit>(dialog, "3005"), due);
    });
    s.waitFor(QStringLiteral("the cash received ") + due, [due](CDriver &d) {
        const QString received = EditText(d, ChargeDialog(), "3028");
        d.note(QStringLiteral("received %1").arg(received));
        return received == due;
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(ChargeDialog(), "1181")); });
    ConfirmAndClose(s, question, [](CDriver &) { return !FindChargeDialog(); });
}

// Clicks the day's category in the category tree (2122) of the window where() finds.
inline void ChooseCategory(Step &s, std::function<QWidget *(CDriver &)> where)
{
    s.waitFor(QStringLiteral("the category ") + kCategory + QStringLiteral(" chosen in the tree"), [where](CDriver &d) {
        auto *tree = d.child<QAbstractItemView>(where(d), "2122");
        const QModelIndexList found =
            tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, kCategory, 1, Qt::MatchExactly | Qt::MatchRecursive);
        d.note(QStringLiteral("current \"%1\", %2 found").arg(tree->currentIndex().data().toString()).arg(found.size()));
        if (found.isEmpty())
            return false;
        if (tree->currentIndex() == found.first())
            return true;
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
        return false;
    });
}

// The category's items in the standards grid of the charge dialog shown;
// the item double-clicked there becomes a line.
inline void AddFromTree(Step &s, const QString &item)
{
    ChooseCategory(s, [](CDriver &) { return ChargeDialog(); });
    ClickGridRow(s, QStringLiteral("the item ") + item + QStringLiteral(" under ") + kCategory,
                 [](CDriver &) { return ChargeDialog(); }, "20005", {item}, true);
    s.waitFor(QStringLiteral("the line ") + item, [item](CDriver &d) {
        return RowWithAll(d.child<QWidget>(ChargeDialog(), "2121"), {item}) > 0;
    });
}

// Types the spell into the search box and takes the item from its list.
inline void AddFromSearch(Step &s, const QString &spell, const QString &item)
{
    s.act([spell](CDriver &d) {
        auto *edit = d.child<QLineEdit>(ChargeDialog(), "2000");
        d.click(edit);
        TypeIntoSearch(d, edit, spell);
    });
    s.waitFor(QStringLiteral("the search list to offer ") + item, [item](CDriver &d) {
        QWidget *list = d.searchList();
        const QStringList entries = CDriver::listEntries(list);
        d.note(entries.join(QStringLiteral("; ")));
        int row = -1;
        for (int i = 0; i < entries.size() && row < 0; ++i)
            if (entries.at(i).section(QLatin1Char('|'), 0, 0) == item)
                row = i;
        if (row < 0)
            return false;
        PickSearchEntry(d, list, row);
        return true;
    });
    s.waitFor(QStringLiteral("the line ") + item, [item](CDriver &d) {
        return RowWithAll(d.child<QWidget>(ChargeDialog(), "2121"), {item}) > 0;
    });
}

// Saves the charge dialog shown in pricing mode: registered, not charged.
inline void SavePriced(Step &s)
{
    s.act([](CDriver &d) {
        QWidget *dialog = ChargeDialog();
        auto *pricing = d.child<QRadioButton>(dialog, "3049");
        if (!pricing->isChecked())
            d.click(pricing);
        PickStaff(d, "3043");
        d.clickLater(d.child<QWidget>(dialog, "1181"));
    });
    ConfirmAndClose(s, QStringLiteral("确信收费登记记录填写正确"), [](CDriver &) { return !FindChargeDialog(); });
}

// "现金出款" from 出款 of 收银台, authorised by 975 logging in, with the
// cashier chosen.
inline const QString kCashOut = QStringLiteral("现金出款");

inline void OpenCashOut(Step &s)
{
    const QString desk = QStringLiteral("收银台");
    OpenFromMenu(s, QStringLiteral("常用功能"), desk);
    s.waitFor(QStringLiteral("the view ") + desk, [desk](CDriver &d) { return d.findView(desk); });
    s.act([desk](CDriver &d) { d.clickLater(d.button(d.findView(desk), QStringLiteral("出款"))); });
    s.waitFor(QStringLiteral("the authorising login"), [](CDriver &d) { return d.findWindow(QStringLiteral("登录")); });
    s.act([](CDriver &d) {
        QWidget *login = d.window(QStringLiteral("登录"));
        d.type(d.child<QComboBox>(login, "loginName"), QStringLiteral("975"));
        d.type(d.child<QLineEdit>(login, "password"), QStringLiteral("975"));
        d.clickLater(d.button(login, QStringLiteral("登录")));
    });
    s.waitFor(QStringLiteral("the dialog ") + kCashOut, [](CDriver &d) {
        if (QWidget *roles = d.findWindow(QStringLiteral("选择登录角色"))) {
            d.clickLater(d.button(roles, QStringLiteral("确 定")));
            return false;
        }
        return d.findWindow(kCashOut) != nullptr;
    });
    s.act([](CDriver &d) { d.choose(d.child<QComboBox>(d.window(kCashOut), "2011"), kCashier); });
}

} // namespace ChargeMoves
