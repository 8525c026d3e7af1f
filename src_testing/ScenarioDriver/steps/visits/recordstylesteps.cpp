// The two record styles. With "使用新版病历样式" unticked in "本地配置" the
// menu entry "病历" opens the classic record page, where "新增" on the page
// opens "就诊"; the record written there is stored (the test reads it). The
// style is ticked again afterwards, and "病历短语" then opens the grid form
// of the phrase maintenance: a category and its sub-category made in the
// tree, a phrase typed into a grid, offered at once by a record's phrase
// window.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kRecordStyleSheet = QStringLiteral("本地配置");
const QString kStylePage = QStringLiteral("病历管理");
const QString kNewStyle = QStringLiteral("使用新版病历样式");
const QString kEntry = QStringLiteral("就诊");
const QString kPhrases = QStringLiteral("病历短语维护");
const QString kClassicComplaint = QStringLiteral("右下后牙咬合不适一周");
const QString kBrowser = QStringLiteral("病历信息");
const QString kMajor = QStringLiteral("牙体牙髓");
const QString kMinor = QStringLiteral("牙髓炎");
const QString kPhrase = QStringLiteral("夜间自发痛");

QCheckBox *StyleBox(CDriver &d)
{
    for (QCheckBox *box : d.window(kRecordStyleSheet)->findChildren<QCheckBox *>())
        if (box->isVisible() && box->text() == kNewStyle)
            return box;
    return nullptr;
}

// Ticks or unticks the new record style in the local settings, as a user would.
void SetNewStyle(Step &s, bool on)
{
    OpenFromMenu(s, QStringLiteral("设置"), kRecordStyleSheet);
    s.waitFor(QStringLiteral("the dialog ") + kRecordStyleSheet, [](CDriver &d) { return d.findWindow(kRecordStyleSheet); });
    s.act([](CDriver &d) {
        for (QTabBar *tabs : d.window(kRecordStyleSheet)->findChildren<QTabBar *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == kStylePage)
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
    });
    s.waitFor(QStringLiteral("the box ") + kNewStyle, [](CDriver &d) { return StyleBox(d) != nullptr; });
    s.act([on](CDriver &d) {
        // The box spans the page: Space toggles it wherever its text ends.
        if (StyleBox(d)->isChecked() != on) {
            StyleBox(d)->setFocus(Qt::TabFocusReason);
            d.key(StyleBox(d), Qt::Key_Space);
        }
        if (StyleBox(d)->isChecked() != on)
            throw StepFailed(QStringLiteral("the box did not change"));
        d.clickLater(d.button(d.window(kRecordStyleSheet), QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kRecordStyleSheet); });
}

// The view of that class shown, null when none.
QWidget *ShownView(const char *className)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

// The classic record page shown, null when none.
QAbstractScrollArea *RecordPage()
{
    return qobject_cast<QAbstractScrollArea *>(ShownView("CKvDiagnoseView"));
}

// Where the page shows its strip button; null when it does not.
QPoint PageButton(const QString &caption)
{
    QPoint at;
    if (QAbstractScrollArea *page = RecordPage())
        QMetaObject::invokeMethod(page, "ButtonPoint", Q_RETURN_ARG(QPoint, at), Q_ARG(QString, caption));
    return at;
}

const StepRegistrar classicPage("write a record of 欧'阳娜 on the classic record page", [](Step &s) {
    SetNewStyle(s, false);
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("病历"));
    s.waitFor(QStringLiteral("the classic record page"), [](CDriver &) { return RecordPage() != nullptr; });
    s.waitFor(QStringLiteral("the button 新增 on the page"), [](CDriver &) { return !PageButton("新增").isNull(); });
    s.act([](CDriver &) {
        // The click opens the entry window: posted, as the driver's clicks are.
        QWidget *viewport = RecordPage()->viewport();
        QTimer::singleShot(0, viewport, [w = QPointer<QWidget>(viewport), at = PageButton("新增")] {
            if (w)
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        });
    });
    s.waitFor(QStringLiteral("the entry window ") + kEntry, [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("refused: ") + CDriver::boxText(box));
        return d.findWindow(kEntry);
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kEntry);
        auto *doctor = d.child<QComboBox>(dialog, "doctor");
        if (doctor->currentText() != Text(kDoctorName))
            d.choose(doctor, Text(kDoctorName));
        d.typeKeys(d.child<QPlainTextEdit>(dialog, "ZS"), kClassicComplaint);
        d.screenshot(QStringLiteral("clinic-day-12-classic-entry"), dialog);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the entry window to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(kEntry);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-13-classic-page")); });
    SetNewStyle(s, true);
});

QTreeWidget *CategoryTree(CDriver &d)
{
    return d.child<QTreeWidget>(d.window(kPhrases), "");
}

QTreeWidgetItem *Category(CDriver &d, const QString &caption)
{
    const QList<QTreeWidgetItem *> found = CategoryTree(d)->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The editor open in a widget (a tree label or a grid cell); null when none.
QLineEdit *OpenEditor(QWidget *in)
{
    for (QLineEdit *edit : in->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Right-click on a category and choose the menu entry starting with "新增",
// then type the new category's name into its label.
void RecordStyleNewCategory(Step &s, const QString &on, const QString &name)
{
    s.act([on](CDriver &d) {
        QTreeWidget *tree = CategoryTree(d);
        QTreeWidgetItem *item = on.isEmpty() ? tree->topLevelItem(0) : Category(d, on);
        if (!item)
            throw StepFailed(QStringLiteral("no category ") + on);
        const QPoint at = tree->visualItemRect(item).center();
        // Posted: the menu runs its own loop.
        QTimer::singleShot(0, tree, [t = QPointer<QTreeWidget>(tree), at] {
            if (!t)
                return;
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
            QApplication::sendEvent(t->viewport(), &event);
        });
    });
    s.waitFor(QStringLiteral("the menu of ") + (on.isEmpty() ? QStringLiteral("the root") : on), [](CDriver &) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("新增"))) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return true;
            }
        }
        throw StepFailed(QStringLiteral("the menu offers nothing new"));
    });
    s.waitFor(QStringLiteral("the label editor"), [](CDriver &d) { return OpenEditor(CategoryTree(d)) != nullptr; });
    s.act([name](CDriver &d) {
        QLineEdit *edit = OpenEditor(CategoryTree(d));
        d.type(edit, name);
        d.key(edit, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the category ") + name,
              [name](CDriver &d) { return !OpenEditor(CategoryTree(d)) && Category(d, name); });
}

void ClickCategory(CDriver &d, const QString &caption)
{
    QTreeWidget *tree = CategoryTree(d);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(Category(d, caption)).center());
}

// The scrolling cells of a grid: the one of its views that takes the focus.
QTableView *Cells(QWidget *grid)
{
    for (QTableView *view : grid->findChildren<QTableView *>())
        if (view->focusPolicy() != Qt::NoFocus)
            return view;
    throw StepFailed(QStringLiteral("grid %1 has no cells").arg(grid->objectName()));
}

const StepRegistrar phraseGrids("type a phrase into the phrase grids of 病历短语", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), QStringLiteral("病历短语"));
    s.waitFor(QStringLiteral("the dialog ") + kPhrases, [](CDriver &d) { return d.findWindow(kPhrases); });
    s.waitFor(QStringLiteral("nine tabs and four phrase grids"), [](CDriver &d) {
        QWidget *dialog = d.window(kPhrases);
        auto *tabs = d.child<QTabBar>(dialog, "2033");
        d.note(QStringLiteral("%1 tabs").arg(tabs->count()));
        return tabs->count() == 9 && tabs->tabText(8) == QStringLiteral("模板")
               && d.child<QWidget>(dialog, "7006")->isVisible() && d.child<QWidget>(dialog, "7009")->isVisible();
    });
    RecordStyleNewCategory(s, QString(), kMajor);
    RecordStyleNewCategory(s, kMajor, kMinor);
    s.act([](CDriver &d) {
        ClickCategory(d, kMajor);
        ClickCategory(d, kMinor);
    });
    s.waitFor(QStringLiteral("an empty row to type into"), [](CDriver &d) {
        return CDriver::rowCount(d.child<QWidget>(d.window(kPhrases), "7006")) == 2;
    });
    s.act([](CDriver &d) {
        QTableView *cells = Cells(d.child<QWidget>(d.window(kPhrases), "7006"));
        const QRect cell = cells->visualRect(cells->model()->index(1, 0));
        d.note(QStringLiteral("cell at %1,%2 %3x%4").arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height()));
        // Click the empty row, then F2 to edit it.
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::keyClick(cells, Qt::Key_F2);
    });
    s.waitFor(QStringLiteral("the cell editor"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPhrases), "7006");
        d.note(QStringLiteral("focus row %1").arg(CDriver::focusRow(grid)));
        return OpenEditor(grid) != nullptr;
    });
    s.act([](CDriver &d) {
        QLineEdit *edit = OpenEditor(d.child<QWidget>(d.window(kPhrases), "7006"));
        d.typeKeys(edit, kPhrase);
        d.key(edit, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the phrase stored with a new empty row below"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPhrases), "7006");
        d.note(CDriver::rowTexts(grid, 1).join(u' '));
        return CDriver::rowCount(grid) == 3 && CDriver::rowTexts(grid, 1).value(0) == kPhrase;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-14-phrase-grids"), d.window(kPhrases));
        d.clickLater(d.button(d.window(kPhrases), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kPhrases); });
});

const StepRegistrar phraseOffered("see the new phrase offered when writing a record", [](Step &s) {
    const QString entry = Shown(kPatients[1].name) + QStringLiteral(" -> 病历");
    const QString window = Shown(kPatients[1].name) + QStringLiteral(" -> 主诉");
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("病历"));
    // The classic page of the same title is still open beside it.
    s.waitFor(QStringLiteral("the browser ") + kBrowser, [](CDriver &) { return ShownView("CFormTreatment"); });
    s.act([](CDriver &d) { d.clickLater(d.button(ShownView("CFormTreatment"), QStringLiteral("新增"))); });
    s.waitFor(QStringLiteral("the entry window ") + entry, [entry](CDriver &d) { return d.findWindow(entry); });
    s.act([entry](CDriver &d) {
        auto *complaint = d.child<QPlainTextEdit>(d.window(entry), "ZS");
        QTest::mouseDClick(complaint->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    });
    s.waitFor(QStringLiteral("the phrase window ") + window + QStringLiteral(" offering ") + kPhrase,
              [window](CDriver &d) { return d.findWindow(window) && d.shows(d.window(window), kPhrase); });
    s.act([entry, window](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-15-phrase-window"), d.window(window));
        d.clickLater(d.button(d.window(entry), QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("the entry window to close"), [entry](CDriver &d) { return !d.findWindow(entry); });
});

} // namespace
