// The directory editor "区域设置、分支机构、往来单位管理" as the steps use it:
// opened from 门诊管理, an entry added under the root region from the tree's
// menu (or opened by another window with its label open), typed and saved,
// and closed.
#pragma once

#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace DirectoryHands {

inline const QString kEditor = QStringLiteral("区域设置、分支机构、往来单位管理");

inline QTreeWidget *Tree(CDriver &d)
{
    return d.child<QTreeWidget>(d.window(kEditor), "tree");
}

inline QTreeWidgetItem *Item(CDriver &d, const QString &text)
{
    const QList<QTreeWidgetItem *> found = Tree(d)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

inline QLineEdit *LabelEditor(CDriver &d)
{
    for (QLineEdit *edit : Tree(d)->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

inline void OpenEditor(Step &s)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("区域/机构"));
    s.waitFor(QStringLiteral("the directory editor"), [](CDriver &d) { return d.findWindow(kEditor); });
}

inline void CloseEditor(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kEditor); });
}

// The new entry whose label is open gets its name, the class and what fill
// types, and is saved.
inline void NameNewEntry(Step &s, const QString &name, const QString &className,
                         std::function<void(CDriver &, QWidget *)> fill = {})
{
    s.waitFor(QStringLiteral("the new item's label to edit"), [](CDriver &d) { return LabelEditor(d) != nullptr; });
    s.act([name](CDriver &d) {
        QLineEdit *label = LabelEditor(d);
        d.type(label, name);
        d.key(label, Qt::Key_Return);
    });
    s.waitFor(name + QStringLiteral("'s fields"), [name](CDriver &d) {
        auto *field = d.child<QLineEdit>(d.window(kEditor), "name");
        d.note(field->text());
        return field->isEnabled() && field->text() == name;
    });
    s.act([className, fill](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        d.choose(d.child<QComboBox>(editor, "class"), className);
        if (fill)
            fill(d, editor);
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    s.waitFor(name + QStringLiteral(" saved"),
              [](CDriver &d) { return !d.button(d.window(kEditor), QStringLiteral("保存"))->isEnabled(); });
}

// A new entry named name under 本地 of the class; fill types the rest before the save.
inline void AddEntry(Step &s, const QString &name, const QString &className,
                     std::function<void(CDriver &, QWidget *)> fill = {})
{
    // A right click on the root region opens its menu.
    s.act([](CDriver &d) {
        QTreeWidgetItem *root = Item(d, QStringLiteral("本地"));
        if (!root)
            throw StepFailed(QStringLiteral("no region 本地 in the tree"));
        QTreeWidget *tree = Tree(d);
        const QPoint at = tree->visualItemRect(root).center();
        QTimer::singleShot(0, tree, [tree, at] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &click);
        });
    });
    s.waitFor(QStringLiteral("the region's menu"), [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    s.act([](CDriver &d) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("新建机构/单位"))
                menu->setActiveAction(action);
        }
        d.keyLater(menu, Qt::Key_Return);
    });
    NameNewEntry(s, name, className, std::move(fill));
}

} // namespace DirectoryHands
