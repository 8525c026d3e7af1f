// Moves that many steps share.
#pragma once

#include "driver.h"
#include "gridhands.h"
#include "waitgate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

struct ScenarioPatient;

// Registers a new patient through "初诊挂号"; he becomes the current patient.
void RegisterNewPatient(Step &s, const ScenarioPatient &patient, const char *sex);

// Opens what a menu-bar button of a group opens: the group's tab first, then
// the button (posted: it may open a modal dialog). A button past the bar's
// end is scrolled into view with the bar's scroll mark, as a user would.
inline void OpenFromMenu(Step &s, const QString &group, const QString &button)
{
    // The bar is read once the posted click or scroll has landed: read
    // before, it is scrolled again and past the button, or read as showing
    // it just before a late scroll moves it.
    auto landing = std::make_shared<bool>(false);
    const auto afterPosted = [landing] {
        *landing = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [landing] { *landing = false; });
    };
    s.act([group, afterPosted](CDriver &d) {
        d.barClickLater(group);
        afterPosted();
    });
    // Clicked in the tick that sees it, as the bar may change by the next
    // one, and only while no save's wait runs, as a wait drops the click.
    s.waitFor(QStringLiteral("the button ") + button + QStringLiteral(" of ") + group, [button, landing, afterPosted](CDriver &d) {
        if (*landing || CWaitGate::Waiting())
            return false;
        if (d.barShows(button)) {
            d.barClickLater(button);
            return true;
        }
        d.barScrollRightLater();
        afterPosted();
        return false;
    });
}

// Opens a settings sheet of 设置 and shows its page (tab) page. The sheet
// keeps the size it opened with, and the page is photographed for the
// layout step.
inline void OpenSettingsPage(Step &s, const QString &sheet, const QString &page)
{
    OpenFromMenu(s, QStringLiteral("设置"), sheet);
    s.waitFor(QStringLiteral("the sheet ") + sheet, [sheet](CDriver &d) { return d.findWindow(sheet); });
    auto opened = std::make_shared<QSize>();
    auto tab = std::make_shared<int>(-1);
    s.act([sheet, page, opened, tab](CDriver &d) {
        QWidget *window = d.window(sheet);
        *opened = window->size();
        auto *tabs = window->findChild<QTabBar *>();
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->tabText(i) == page) {
                *tab = i;
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
                return;
            }
        }
        throw StepFailed(QStringLiteral("the sheet has no tab ") + page);
    });
    s.waitFor(QStringLiteral("the page in the sheet's size"), [sheet, opened, tab](CDriver &d) {
        QWidget *window = d.window(sheet);
        if (window->size() != *opened)
            throw StepFailed(QStringLiteral("the sheet went from %1x%2 to %3x%4 on the tab")
                                 .arg(opened->width()).arg(opened->height()).arg(window->width()).arg(window->height()));
        d.screenshot(QStringLiteral("settings-%1-tab%2").arg(window->windowTitle() == QStringLiteral("系统配置") ? "system" : "local").arg(*tab), window);
        return true;
    });
}

// The view's frame closed as its close box does (the frame deletes it),
// posted: it may ask first.
inline void PostViewClose(CDriver &d, const QString &title)
{
    QWidget *frame = d.findView(title);
    while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
        frame = frame->parentWidget();
    if (frame)
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

// Closes the view.
inline void CloseView(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { PostViewClose(d, title); });
    s.waitFor(QStringLiteral("the view ") + title + QStringLiteral(" to close"),
              [title](CDriver &d) { return !d.findView(title); });
}

// Closes the view, answering the question it may ask first (whether to save).
inline void CloseView(Step &s, const QString &title, const QString &question, QMessageBox::StandardButton answer)
{
    s.act([title](CDriver &d) { PostViewClose(d, title); });
    s.waitFor(QStringLiteral("the view ") + title + QStringLiteral(" to close or ask \"") + question + u'"',
              [title, question](CDriver &d) {
                  return !d.findView(title) || CDriver::boxText(d.messageBox()).contains(question);
              });
    s.act([question, answer](CDriver &d) {
        QMessageBox *box = d.messageBox();
        if (box && CDriver::boxText(box).contains(question) && box->button(answer))
            d.clickLater(box->button(answer));
    });
    s.waitFor(QStringLiteral("the view ") + title + QStringLiteral(" to close"),
              [title](CDriver &d) { return !d.messageBox() && !d.findView(title); });
}

// Adds the phrase name to the term class in "词语维护" of 设置, then closes it.
inline void AddTermPhrase(Step &s, const QString &termClass, const QString &name)
{
    const QString terms = QStringLiteral("词语维护"), newTerm = QStringLiteral("新增、修改词语");
    OpenFromMenu(s, QStringLiteral("设置"), terms);
    s.waitFor(QStringLiteral("the dialog ") + terms, [terms](CDriver &d) { return d.findWindow(terms); });
    s.act([terms](CDriver &d) { d.clickLater(d.button(d.window(terms), QStringLiteral("新增"))); });
    s.waitFor(QStringLiteral("the dialog ") + newTerm, [newTerm](CDriver &d) { return d.findWindow(newTerm); });
    s.act([newTerm, termClass, name](CDriver &d) {
        QWidget *dialog = d.window(newTerm);
        d.choose(d.child<QComboBox>(dialog, "class"), termClass);
        auto *text = d.child<QTextEdit>(dialog, "name");
        text->setFocus(Qt::OtherFocusReason);
        d.typeKeys(text, name);
        d.clickLater(d.button(dialog, QStringLiteral("保存")));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [newTerm](CDriver &d) { return !d.findWindow(newTerm); });
    s.act([terms](CDriver &d) { d.keyLater(d.window(terms), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the dialog ") + terms + QStringLiteral(" to close"), [terms](CDriver &d) { return !d.findWindow(terms); });
}

// The cell of today's work list in the patient's row under the heading; throws when none.
inline QString TodayCell(CDriver &d, const QString &patient, const QString &heading)
{
    for (QWidget *grid : d.grids(d.mainWindow())) {
        const int column = CDriver::rowTexts(grid, 0).indexOf(heading);
        if (column < 0)
            continue;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.contains(patient))
                return cells.value(column);
        }
    }
    throw StepFailed(QStringLiteral("today's work list has no row of ") + patient);
}

// Types into a search edit; after the first key its list takes the keys, as
// it does for a user.
inline void TypeIntoSearch(CDriver &d, QWidget *edit, const QString &text)
{
    for (const QChar ch : text) {
        QWidget *list = d.searchList();
        d.typeKeys(list ? list : edit, QString(ch));
    }
}

// Takes the entry at row of the search list shown: down to it, then Enter
// (posted: taking it may open a dialog).
inline void PickSearchEntry(CDriver &d, QWidget *list, int row)
{
    for (int i = list->property("currentIndex").toInt(); i < row; ++i)
        d.key(list, Qt::Key_Down);
    d.keyLater(list, Qt::Key_Return);
}

// The newest print data file that holds needle, while the print dialog has it
// (the print service deletes it afterwards).
inline QString PrintDataWith(const QString &needle)
{
    QString home = qEnvironmentVariable("Q8_PRINT_ROOT");
    if (home.isEmpty())
        home = QCoreApplication::applicationDirPath();
    const QDir folder(home + QStringLiteral("/print/custom/data_files"));
    for (const QString &name : folder.entryList({QStringLiteral("Data_*.xml")}, QDir::Files, QDir::Time)) {
        QFile file(folder.filePath(name));
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (text.contains(needle))
            return text;
    }
    return {};
}

// The print dialog offers the format among its choices.
inline bool OffersPrintFormat(QWidget *printDialog, const QString &format)
{
    for (QComboBox *choices : printDialog->findChildren<QComboBox *>())
        if (choices->findText(format) >= 0)
            return true;
    return false;
}

// Two workstations meet through files in the folder Q8_SCENARIO_MEET names
// (the test made it): one desk writes a file, the other waits for it.
inline QString MeetingFile(const QString &name)
{
    const QString folder = qEnvironmentVariable("Q8_SCENARIO_MEET");
    if (folder.isEmpty())
        throw StepFailed(QStringLiteral("Q8_SCENARIO_MEET names no folder"));
    return QDir(folder).filePath(name);
}

inline void TellOtherDesk(Step &s, const QString &name)
{
    s.act([name](CDriver &) {
        QFile file(MeetingFile(name));
        if (!file.open(QIODevice::WriteOnly))
            throw StepFailed(QStringLiteral("cannot write ") + file.fileName());
    });
}

inline void AwaitOtherDesk(Step &s, const QString &name, int seconds = 120)
{
    s.within(seconds).waitFor(QStringLiteral("the other workstation's ") + name,
                              [name](CDriver &) { return QFile::exists(MeetingFile(name)); });
}

// Waits for the message box whose text holds expected and presses answer;
// another message fails the step with its text.
inline void AnswerBox(Step &s, const QString &expected, QMessageBox::StandardButton answer)
{
    s.waitFor(QStringLiteral("the message \"") + expected + QLatin1Char('"'), [expected, answer](CDriver &d) {
        QMessageBox *box = d.messageBox();
        const QString text = CDriver::boxText(box);
        d.note(text);
        if (!box)
            return false;
        if (!text.contains(expected) || !box->button(answer))
            throw StepFailed(QStringLiteral("the message instead: ") + text);
        d.clickLater(box->button(answer));
        return true;
    });
}

// The data manager "数据管理器" from its button, and its maintenance run
// "数据维护" until its log says it is done; the dialog stays open for checks.
inline void StartDataMaintenance(Step &s)
{
    static const QString manager = QStringLiteral("数据管理器");
    static const QString done = QStringLiteral("数据库逻辑修复完成！");
    OpenFromMenu(s, QStringLiteral("门诊管理"), manager);
    s.waitFor(QStringLiteral("the dialog ") + manager, [](CDriver &d) { return d.findWindow(manager); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(manager), QStringLiteral("数据维护"))); });
    s.within(120).waitFor(QStringLiteral("the log line ") + done, [](CDriver &d) {
        auto *log = d.window(manager)->findChild<QPlainTextEdit *>();
        d.note(log ? log->toPlainText().right(200) : QStringLiteral("no log"));
        return log && log->toPlainText().contains(done);
    });
}

inline void CloseDataManager(Step &s)
{
    static const QString manager = QStringLiteral("数据管理器");
    s.act([](CDriver &d) { d.keyLater(d.window(manager), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(manager); });
}

inline void RunDataMaintenance(Step &s)
{
    StartDataMaintenance(s);
    CloseDataManager(s);
}

// Clicks the item of the tree showing text, scrolled to first; throws when none.
inline void ClickTreeItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found =
        tree ? tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
    if (found.isEmpty())
        throw StepFailed(QStringLiteral("no %1 in the tree").arg(text));
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
}

// A grid's cell a step clicks: no grid while it is not shown yet.
struct ShownCell {
    QWidget *grid = nullptr;
    int row = 0;
    int column = 0;
};
enum class CellClick { Once, Twice };

// Waits until find shows the cell, then clicks it as an act, which runs once
// no save's wait runs: a wait drops a click made meanwhile, and a waitFor is
// asked inside waits too. A double click is posted (it may open a dialog).
inline void ClickCellWhenShown(Step &s, const QString &what, std::function<ShownCell(CDriver &)> find,
                               CellClick click = CellClick::Once)
{
    s.waitFor(what, [find](CDriver &d) { return find(d).grid != nullptr; });
    s.act([what, find, click](CDriver &d) {
        const ShownCell cell = find(d);
        if (!cell.grid)
            throw StepFailed(what + QStringLiteral(": no longer shown to be clicked"));
        if (click == CellClick::Twice)
            DoubleClickCellLater(cell.grid, cell.row, cell.column);
        else
            ClickCell(cell.grid, cell.row, cell.column);
    });
}
