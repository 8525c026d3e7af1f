// The user's hands and eyes for the scenario steps.
#include "driver.h"

#include "layoutcheck.h"

#include "recordsetlease.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Finds widgets in the running application by what a user sees and feeds them keyboard and mouse
// events through QTest. Lookups walk the top-level widgets and their children; button and field
// compare texts after Plain has stripped '&' and blanks from both sides. The host's bars, grids
// and search list are reached by class name, property and invokable call alone. Clicks posted with
// a zero timer run when control returns to the event loop, so a caller must let events run before
// it looks for their effect. The database and message methods share one bus pointer, which setBus
// has to provide first.
QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char(' '));
    return text;
}

// Null counts as not shown, so the result of a failed cast can be passed straight in. isVisible is
// also false when a parent is hidden, but stays true for a widget covered by another.
bool WidgetShown(const QWidget *widget)
{
    return widget && widget->isVisible();
}

// The host's bars answer "where is this label" through an invokable call.
QRect BarItemRect(QWidget *bar, const QString &label)
{
    QRect rect;
    QMetaObject::invokeMethod(bar, "ItemRect", Q_RETURN_ARG(QRect, rect), Q_ARG(QString, label));
    return rect;
}

} // namespace

CDriver::CDriver(const QString &shotFolder) : m_shotFolder(shotFolder) {}

QString CDriver::title(const QWidget *widget)
{
    return widget ? widget->windowTitle() : QStringLiteral("(none)");
}

QWidget *CDriver::findWindow(const QString &title) const
{
    // Matches the start of the title and takes the first hit, so a title that also begins another
    // window's title can find either.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (WidgetShown(top) && top->windowTitle().startsWith(title))
            return top;
    return nullptr;
}

QWidget *CDriver::window(const QString &title) const
{
    QWidget *found = findWindow(title);
    if (!found)
        throw StepFailed(QStringLiteral("no window \"%1\" is shown").arg(title));
    return found;
}

QWidget *CDriver::mainWindow() const
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(top) && WidgetShown(top))
            return top;
    throw StepFailed(QStringLiteral("the main window is not shown"));
}

QWidget *CDriver::findView(const QString &title) const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A message box takes its window's title but is never the view.
        if (!WidgetShown(top) || qobject_cast<QMessageBox *>(top))
            continue;
        if (top->windowTitle().startsWith(title))
            return top;
        // An MDI child is known by the title of the widget inside its frame, and that inner widget
        // is what is returned.
        for (QMdiSubWindow *sub : top->findChildren<QMdiSubWindow *>())
            if (WidgetShown(sub) && sub->widget() && sub->widget()->windowTitle().startsWith(title))
                return sub->widget();
    }
    return nullptr;
}

QWidget *CDriver::modal() const
{
    return QApplication::activeModalWidget();
}

QMessageBox *CDriver::messageBox() const
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); WidgetShown(box))
            return box;
    return nullptr;
}

QString CDriver::boxText(QMessageBox *box)
{
    // Line breaks and runs of blanks become one blank, so a text expected by confirmBox has to be
    // written with single blanks.
    return box ? box->text().simplified() : QString();
}

QAbstractButton *CDriver::button(QWidget *in, const QString &text) const
{
    // A button labelled "确 定" is found as "确定", and the other way round. A null parent ends in the
    // same exception as a missing button.
    if (in)
        for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
            if (WidgetShown(b) && Plain(b->text()) == Plain(text))
                return b;
    throw StepFailed(QStringLiteral("no button \"%1\" in \"%2\"").arg(text, title(in)));
}

QWidget *CDriver::field(QWidget *in, const QString &label) const
{
    if (in) {
        for (QLabel *l : in->findChildren<QLabel *>()) {
            if (!WidgetShown(l) || Plain(l->text()) != Plain(label))
                continue;
            // Three ways in order: the buddy, the next grid cell, the form's field column. A
            // matching label that has none of them does not end the search; the next label with
            // the same text is tried.
            if (l->buddy())
                return l->buddy();
            QWidget *parent = l->parentWidget();
            // Nested layouts are found here too, so the one that holds the label itself has to be
            // picked out; indexOf gives -1 for the others.
            for (QGridLayout *grid : parent->findChildren<QGridLayout *>()) {
                const int index = grid->indexOf(l);
                if (index < 0)
                    continue;
                int row, col, rows, cols;
                grid->getItemPosition(index, &row, &col, &rows, &cols);
                // The cell after the label's own span: a label in column 0 spanning 2 columns has
                // its field in column 2.
                if (QLayoutItem *item = grid->itemAtPosition(row, col + cols); item && item->widget())
                    return item->widget();
            }
            for (QFormLayout *form : parent->findChildren<QFormLayout *>()) {
                int row = -1;
                QFormLayout::ItemRole role;
                form->getWidgetPosition(l, &row, &role);
                if (row >= 0)
                    if (QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole); item && item->widget())
                        return item->widget();
            }
        }
    }
    throw StepFailed(QStringLiteral("no field \"%1\" in \"%2\"").arg(label, title(in)));
}

bool CDriver::shows(QWidget *in, const QString &text) const
{
    if (!in)
        return false;
    for (QLabel *label : in->findChildren<QLabel *>())
        if (WidgetShown(label) && label->text().contains(text))
            return true;
    for (QLineEdit *edit : in->findChildren<QLineEdit *>())
        if (WidgetShown(edit) && edit->text().contains(text))
            return true;
    for (QAbstractItemView *view : in->findChildren<QAbstractItemView *>()) {
        if (!WidgetShown(view) || !view->model())
            continue;
        // Read from the model, so rows scrolled out of view count as well. Only top-level rows are
        // visited, not the children of tree items.
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString().contains(text))
                    return true;
    }
    for (QWidget *grid : grids(in))
        for (int r = 0; r < rowCount(grid); ++r)
            for (const QString &cell : rowTexts(grid, r))
                if (cell.contains(text))
                    return true;
    return false;
}

QList<QWidget *> CDriver::grids(QWidget *in) const
{
    QList<QWidget *> found;
    // inherits compares class names up the hierarchy, so a class derived from CGridCtrl counts
    // too. The property is required because focusRow() would read a missing one as 0, the same as
    // the first row.
    if (in)
        for (QWidget *w : in->findChildren<QWidget *>())
            if (WidgetShown(w) && w->metaObject()->indexOfProperty("focusRow") >= 0 && w->inherits("CGridCtrl"))
                found.append(w);
    return found;
}

QStringList CDriver::rowTexts(QWidget *grid, int row)
{
    QStringList texts;
    QMetaObject::invokeMethod(grid, "RowTexts", Q_RETURN_ARG(QStringList, texts), Q_ARG(int, row));
    return texts;
}

int CDriver::rowCount(QWidget *grid)
{
    return grid->property("rowCount").toInt();
}

int CDriver::focusRow(QWidget *grid)
{
    return grid->property("focusRow").toInt();
}

QWidget *CDriver::searchList() const
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (WidgetShown(top) && top->inherits("CSearchList"))
            return top;
    return nullptr;
}

QStringList CDriver::listEntries(QWidget *list)
{
    return list ? list->property("entries").toStringList() : QStringList();
}

void CDriver::type(QWidget *edit, const QString &text)
{
    QWidget *target = edit;
    if (auto *combo = qobject_cast<QComboBox *>(edit); combo && combo->lineEdit())
        target = combo->lineEdit();
    if (!target->isEnabled())
        throw StepFailed(QStringLiteral("\"%1\" is disabled").arg(target->objectName()));
    target->setFocus(Qt::OtherFocusReason);
    // Cleared with keys rather than by setting the text, so the edit sees the events a user would
    // cause.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    typeKeys(target, text);
}

void CDriver::choose(QWidget *widget, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(widget);
    const int index = combo ? combo->findText(text, Qt::MatchExactly) : -1;
    if (index < 0)
        throw StepFailed(QStringLiteral("\"%1\" offers no \"%2\"").arg(widget->objectName(), text));
    if (!combo->isEnabled())
        throw StepFailed(QStringLiteral("\"%1\" is disabled").arg(combo->objectName()));
    combo->setFocus(Qt::OtherFocusReason);
    // Home goes to the first item, then one Down per place: index 3 takes three. Each press
    // changes the current item, so handlers also run for the items passed on the way. The count
    // fits lists without disabled items, as Qt skips those.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void CDriver::tick(QWidget *box, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(box);
    if (!combo)
        throw StepFailed(QStringLiteral("\"%1\" is no combo box").arg(box->objectName()));
    click(combo);
    auto *tree = combo->findChild<QTreeView *>();
    if (!tree || !tree->isVisible())
        throw StepFailed(QStringLiteral("\"%1\" opened no tree").arg(combo->objectName()));
    QAbstractItemModel *model = tree->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        throw StepFailed(QStringLiteral("the tree of \"%1\" offers no \"%2\"").arg(combo->objectName(), text));
    // scrollTo also expands closed parents. Space acts on the current item and, with Qt's standard
    // delegate, toggles its check box, so an item already ticked would be cleared.
    tree->scrollTo(found.first());
    tree->setCurrentIndex(found.first());
    QTest::keyClick(tree, Qt::Key_Space);
    combo->hidePopup();
}

// ASCII comes from the keyboard, other characters from the input method.
void CDriver::typeKeys(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        // "S0001王" makes five key clicks and one committed string, since QTest's key click by
        // character takes ASCII only.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, ch.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(ch));
            QApplication::sendEvent(target, &event);
        }
    }
}

void CDriver::click(QWidget *widget)
{
    if (!widget->isEnabled())
        throw StepFailed(QStringLiteral("\"%1\" is disabled").arg(widget->objectName()));
    // The widget's handlers run before this returns. One that opens a modal dialog would keep the
    // caller here until the dialog closes, hence clickLater.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void CDriver::clickLater(QWidget *widget)
{
    if (!widget->isEnabled())
        throw StepFailed(QStringLiteral("\"%1\" is disabled").arg(widget->objectName()));
    // The widget is the timer's context, so the click is dropped if the widget is destroyed first.
    // Whether it is enabled was checked when posting, not when the click lands.
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget)] {
        if (w)
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    });
}

void CDriver::key(QWidget *widget, int key)
{
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
}

void CDriver::keyLater(QWidget *widget, int key)
{
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget), key] {
        if (w)
            QTest::keyClick(w, static_cast<Qt::Key>(key));
    });
}

// The host's menu bar or left bar showing label, with where it shows it.
static QWidget *BarShowing(QWidget *frame, const QString &label, QRect &rect)
{
    for (QWidget *bar : frame->findChildren<QWidget *>()) {
        const QByteArray cls = bar->metaObject()->className();
        if (cls != "CMenuBar" && cls != "CLeftBar")
            continue;
        rect = BarItemRect(bar, label);
        if (!rect.isEmpty())
            return bar;
    }
    return nullptr;
}

bool CDriver::barShows(const QString &label) const
{
    // Walks the windows itself instead of calling mainWindow, which would throw while no main
    // frame is up; here that simply means false.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QRect rect;
        if (qobject_cast<QMainWindow *>(top) && WidgetShown(top) && BarShowing(top, label, rect))
            return true;
    }
    return false;
}

// A user's click on a bar: the pointer moves there first (the bar marks what
// it hovers), then clicks; posted, as the click may open a modal dialog.
// The place is looked up again when the click lands: the bar may have been
// laid out anew since, and a click at the old place would hit another item.
static void PostBarClick(QWidget *bar, std::function<QRect(QWidget *)> where)
{
    QTimer::singleShot(0, bar, [b = QPointer<QWidget>(bar), where = std::move(where)] {
        if (!b)
            return;
        const QRect rect = where(b);
        if (rect.isEmpty())
            return;   // gone meanwhile: the step's next wait tells what it misses
        QTest::mouseMove(b, rect.center());
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, rect.center());
    });
}

void CDriver::barClickLater(const QString &label)
{
    QRect rect;
    // Looked up now so that a missing label fails the step at once, and again when the click
    // lands; the closure keeps its own copy of the label for that.
    if (QWidget *bar = BarShowing(mainWindow(), label, rect)) {
        PostBarClick(bar, [label](QWidget *shownOn) { return BarItemRect(shownOn, label); });
        return;
    }
    throw StepFailed(QStringLiteral("no button \"%1\" is shown on the bars").arg(label));
}

// The host's menu bar in the main window; throws when there is none.
static QWidget *MenuBarOf(QWidget *frame)
{
    for (QWidget *bar : frame->findChildren<QWidget *>())
        if (QByteArray(bar->metaObject()->className()) == "CMenuBar")
            return bar;
    throw StepFailed(QStringLiteral("the main window has no menu bar"));
}

static QRect PaneTabRect(QWidget *bar, QWidget *pane)
{
    QRect rect;
    QMetaObject::invokeMethod(bar, "PaneTabRect", Q_RETURN_ARG(QRect, rect), Q_ARG(QWidget *, pane));
    return rect;
}

QList<QWidget *> CDriver::barPanes() const
{
    QWidget *bar = MenuBarOf(mainWindow());
    QList<QWidget *> panes;
    for (QWidget *window : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!PaneTabRect(bar, window).isEmpty())
            panes.append(window);
    return panes;
}

void CDriver::barPaneClickLater(QWidget *pane)
{
    QWidget *bar = MenuBarOf(mainWindow());
    const QRect rect = PaneTabRect(bar, pane);
    if (rect.isEmpty())
        throw StepFailed(QStringLiteral("no pane tab on the menu bar holds %1").arg(QLatin1String(pane->metaObject()->className())));
    // The pane may be destroyed before the click lands; the null pointer then gives an empty
    // rectangle and PostBarClick does nothing.
    PostBarClick(bar, [pane = QPointer<QWidget>(pane)](QWidget *shownOn) { return pane ? PaneTabRect(shownOn, pane) : QRect(); });
}

bool CDriver::barScrollRightLater()
{
    for (QWidget *bar : mainWindow()->findChildren<QWidget *>()) {
        if (QByteArray(bar->metaObject()->className()) != "CMenuBar")
            continue;
        QRect mark;
        QMetaObject::invokeMethod(bar, "scrollRightMark", Q_RETURN_ARG(QRect, mark));
        // An empty mark means there is nothing to scroll to. Each call posts one click, so a
        // caller can repeat it until false comes back.
        if (mark.isEmpty())
            return false;
        QTimer::singleShot(0, bar, [b = QPointer<QWidget>(bar), at = mark.center()] {
            if (b)
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
        });
        return true;
    }
    return false;
}

bool CDriver::confirmBox(const QString &expected)
{
    QMessageBox *box = messageBox();
    if (!box)
        return false;
    const QString text = boxText(box);
    note(text);
    if (!text.contains(expected))
        throw StepFailed(QStringLiteral("unexpected box: ") + text);
    // Posted, so the box is still open when true is returned; let events run before looking for
    // the next one.
    clickLater(box->button(QMessageBox::Ok));
    return true;
}

void CDriver::screenshot(const QString &name, QWidget *widget)
{
    QWidget *shown = widget ? widget : mainWindow();
    QDir().mkpath(m_shotFolder);
    const QString file = QDir(m_shotFolder).filePath(name + QStringLiteral(".png"));
    if (!shown->grab().save(file))
        throw StepFailed(QStringLiteral("cannot save %1").arg(file));
    // A dialog at the size it opens with; the main window and its views are
    // looked at by the layout step at the screen sizes that count.
    if (shown->isWindow() && !qobject_cast<QMainWindow *>(shown)) {
        for (const QString &fault : LayoutCheck::Faults(shown)) {
            // The line names the window, not the shot, so a fault seen in two shots of one dialog
            // is kept once.
            const QString line = QStringLiteral("[%1] %2").arg(title(shown), fault);
            if (!m_layoutFaults.contains(line))
                m_layoutFaults.append(line);
        }
    }
}

QString CDriver::recall(const QString &key) const
{
    const auto it = m_memory.constFind(key);
    if (it == m_memory.constEnd())
        throw StepFailed(QStringLiteral("an earlier step did not find %1").arg(key));
    return it.value();
}

namespace {
// One pointer for all drivers, as setBus is static. It is null until setBus has run; receiveNotice
// and setting throw in that state.
PFN_BUS_SEND driverBus = nullptr;
}

void CDriver::setBus(PFN_BUS_SEND busSend)
{
    driverBus = busSend;
}

void CDriver::sql(const QString &statement)
{
    CRecordsetLease rs(driverBus);
    if (!rs || !rs.Execute(statement))
        throw StepFailed(QStringLiteral("the statement failed: ") + statement);
}

QString CDriver::sqlValue(const QString &query, const char *column)
{
    CRecordsetLease rs(driverBus);
    if (!rs)
        throw StepFailed(QStringLiteral("no database connection for: ") + query);
    // Negative is a failure, 0 an empty result. No row and an empty field both come back as an
    // empty string, so a caller that must tell them apart has to count rows in the query.
    const int rows = rs.Query(query);
    if (rows < 0)
        throw StepFailed(QStringLiteral("the query failed: ") + query);
    return rows > 0 ? rs.Field(column) : QString();
}

void CDriver::hold(const QString &lockingQuery)
{
    // One holder at a time: rows held by an earlier call are released first, even if the new query
    // then fails.
    letGo();
    auto holder = std::make_shared<CRecordsetLease>(driverBus);
    // Row locks last as long as the transaction, so it has to be open before the query runs. A
    // query that finds no row returns 0, which is below 1 and counts as failure, since nothing
    // would be held.
    if (!*holder || !holder->Execute(QStringLiteral("START TRANSACTION")) || holder->Query(lockingQuery) < 1) {
        if (*holder)
            holder->Execute(QStringLiteral("ROLLBACK"));
        throw StepFailed(QStringLiteral("a second connection could not hold: ") + lockingQuery);
    }
    // Stored only after success, so a failed attempt leaves m_holder empty.
    m_holder = std::move(holder);
}

void CDriver::letGo()
{
    // Does nothing when no rows are held. The rollback comes before the reset, as it needs the
    // leased connection.
    if (m_holder)
        m_holder->Execute(QStringLiteral("ROLLBACK"));
    m_holder.reset();
}

void CDriver::receiveNotice(uint16_t code, const QByteArray &payload)
{
    if (!driverBus)
        throw StepFailed(QStringLiteral("no bus for the notice %1").arg(code, 0, 16));
    // The code fills the low 16 bits and the flag is or-ed in. The record is a local that points
    // into payload, so a receiver must copy what it wants to keep.
    const NET_RECORD record{uint32_t(code) | NET_FLAG_FROM_LAN, payload.constData(), uint32_t(payload.size())};
    BusSend<PM_NET_RECEIVED>(driverBus, &record, 0);
}

void CDriver::setting(const char *name, const QString &value)
{
    if (!driverBus)
        throw StepFailed(QStringLiteral("no bus for the setting ") + QLatin1String(name));
    // A named local keeps the UTF-8 bytes alive until the send has returned.
    const QByteArray text = value.toUtf8();
    BusSend<PM_SETTING_SET>(driverBus, name, text.constData());
}
