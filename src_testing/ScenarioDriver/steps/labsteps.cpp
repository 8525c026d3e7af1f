// The lab catalogue "加工产品管理、价格设置": the order type 烤瓷冠 under the
// public catalogue, its product 全瓷冠 with a warranty and a price typed
// into the grid.
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Builds the catalogue entries through the tree's context menu and in-place label editor, then
// fills the product's row in the grid. AddCatalogueEntry runs twice, the second time under the
// label that the first run made, so the order of the two calls matters. The waits pass control
// from the menu to the label editor to the stored item, and the tree, grid and editors are looked
// up anew where they are needed. At the end the dialog is closed again.
const QString kCatalogue = QStringLiteral("加工产品管理、价格设置");

QTreeWidget *CatalogueTree(CDriver &d)
{
    return d.child<QTreeWidget>(d.window(kCatalogue), "catalogueTree");
}

QWidget *CatalogueGrid(CDriver &d)
{
    return d.child<QWidget>(d.window(kCatalogue), "catalogueGrid");
}

// Null while no label is being edited, so one helper serves both the wait for the editor to open
// and the wait for it to go. Item views parent their editors to the viewport; hidden ones are
// passed over, as a closed editor may live on until its deferred deletion.
QLineEdit *CatalogueLabelEditor(CDriver &d)
{
    for (QLineEdit *edit : CatalogueTree(d)->viewport()->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// A right click on the item, the menu entry chosen, the new label typed.
void AddCatalogueEntry(Step &s, const QString &under, const QString &entry, const QString &name)
{
    s.act([under](CDriver &d) {
        // The search must be recursive: 烤瓷冠 is made below 加工产品(公共), where a search of the top
        // level alone would miss it.
        const QList<QTreeWidgetItem *> found = CatalogueTree(d)->findItems(under, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("no item ") + under + QStringLiteral(" in the catalogue"));
        QTreeWidget *tree = CatalogueTree(d);
        const QPoint at = tree->visualItemRect(found.first()).center();
        // Posted, because a context menu may run its own event loop inside the handler, and this
        // action has to return before the next wait can look for the popup. The point is in
        // viewport coordinates, which is what both visualItemRect and the event use.
        QTimer::singleShot(0, tree, [tree, at] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &click);
        });
    });
    s.waitFor(under + QStringLiteral("'s menu"), [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    s.act([entry](CDriver &d) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Return triggers the menu's active entry, so the wanted one is made active first.
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                menu->setActiveAction(action);
        }
        d.keyLater(menu, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the new label to edit"), [](CDriver &d) { return CatalogueLabelEditor(d) != nullptr; });
    s.act([name](CDriver &d) {
        QLineEdit *label = CatalogueLabelEditor(d);
        label->selectAll();
        d.type(label, name);
        d.key(label, Qt::Key_Return);
    });
    s.waitFor(name + QStringLiteral(" stored in the tree"), [name](CDriver &d) {
        // The editor must be gone as well as the item found, so a label still being edited does
        // not count as stored.
        return !CatalogueLabelEditor(d) && !CatalogueTree(d)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    });
}

void TypeCatalogueCell(Step &s, int column, const QString &text)
{
    // Row 1 is the first below the header, where the new product stands.
    s.act([column](CDriver &d) { EditRegisterCell(CatalogueGrid(d), 1, column); });
    s.waitFor(QStringLiteral("the cell's editor"), [](CDriver &d) { return OpenRegisterEditor<QLineEdit>(CatalogueGrid(d)); });
    s.act([text](CDriver &d) {
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(CatalogueGrid(d));
        // With the old text selected, the typed text replaces it instead of being added to it.
        edit->selectAll();
        d.type(edit, text);
        d.key(edit, Qt::Key_Return);
    });
}

const StepRegistrar addProduct("add the order type 烤瓷冠 with the product 全瓷冠 at 300 in 加工产品管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("加工管理"), QStringLiteral("加工产品管理"));
    s.waitFor(QStringLiteral("the catalogue dialog"), [](CDriver &d) { return d.findWindow(kCatalogue); });
    AddCatalogueEntry(s, QStringLiteral("加工产品(公共)"), QStringLiteral("新增订单类型"), QStringLiteral("烤瓷冠"));
    AddCatalogueEntry(s, QStringLiteral("烤瓷冠"), QStringLiteral("新增修复体"), QStringLiteral("全瓷冠"));
    // Row 1 is edited next, so it must already belong to 全瓷冠.
    s.waitFor(QStringLiteral("the product's row in the grid"), [](CDriver &d) {
        return CDriver::rowTexts(CatalogueGrid(d), 1).value(0) == QStringLiteral("全瓷冠");
    });
    TypeCatalogueCell(s, 1, QStringLiteral("5年"));
    TypeCatalogueCell(s, 2, QStringLiteral("300"));
    s.waitFor(QStringLiteral("warranty and price in the row"), [](CDriver &d) {
        const QStringList row = CDriver::rowTexts(CatalogueGrid(d), 1);
        d.note(row.join(u' '));
        // The price may be shown with or without decimals, so 300 and 300.00 both pass.
        return row.value(1) == QStringLiteral("5年") && row.value(2).startsWith(QStringLiteral("300"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-catalogue"), d.window(kCatalogue)); });
    s.act([](CDriver &d) { d.keyLater(d.window(kCatalogue), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCatalogue); });
});

} // namespace
