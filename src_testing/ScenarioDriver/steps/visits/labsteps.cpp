// The lab 精工义齿 added in 区域/机构. The lab catalogue "加工产品管理、价格设置":
// the order type 烤瓷冠 under the public catalogue, its product 钴铬烤瓷冠 (named
// otherwise than its type) with a warranty and a price typed into the grid.
// The order view "加工单" as a user meets it: before the catalogue holds a
// type, a new order's type list names 加工产品管理; a new order of 欧'阳娜 whose type
// is chosen while the lab is 待定, then the lab, the view brought back from
// its menu, the product, a fee typed over the 0.00 shown and teeth 11 and 12
// ticked in the picker, saved as a new tab; the phrases 取模 and 试戴 of
// 加工流程, the order's first step 取模, and a further restoration on tooth 21
// that raises the fee; its warranty card. The order in 加工单区, settled in
// 加工费结算; its step counted in 流程统计.
#include "directoryhands.h"
#include "driver.h"
#include "registerhands.h"
#include "stepparts.h"

#include "trevassa.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

namespace {

// These names serve as lookup keys as well as display text: the same string opens a view from its
// menu, finds its window and is compared with what tabs, combo boxes and grid rows show. Changing
// one here changes what is typed and what is expected together, but a caption drawn by the
// application has to match it character for character.
const QString kCatalogue = QStringLiteral("加工产品管理、价格设置");
const QString kOrderView = QStringLiteral("加工单");
const QString kOrderLab = QStringLiteral("精工义齿");
const QString kLabOrderType = QStringLiteral("烤瓷冠");
const QString kLabProduct = QStringLiteral("钴铬烤瓷冠");

// Null until the view has been opened, so a wait that runs right after the menu choice tests this
// result before looking for anything inside it.
QWidget *OrderView(CDriver &d)
{
    return d.findView(kOrderView);
}

// The text exactly as displayed. Callers compare strings and not amounts, so 600 and 600.00 count
// as different results, and the check on the typed fee depends on that.
QString OrderField(CDriver &d, const char *id)
{
    return d.child<QLineEdit>(OrderView(d), id)->text();
}

// A click on each tooth's cell of the picker, as the user ticks them.
void TickTeeth(CDriver &d, std::initializer_list<int> teeth, QWidget *in = nullptr, int quadrant = 1)
{
    // The cast is unchecked: control 2000 of the given parent has to be the tooth picker. Without
    // a parent the order view's picker is used; a dialog that has a picker of its own must be
    // passed in, or the clicks land in the view behind it.
    auto *picker = static_cast<CTrevassa *>(d.child<QWidget>(in ? in : OrderView(d), "2000"));
    for (int tooth : teeth) {
        // A tooth is given as quadrant and position, so quadrant 1 with 1 and 2 means teeth 11 and
        // 12, and quadrant 2 with 1 means tooth 21. The cell rectangle is relative to the picker's
        // client area, while the click takes widget coordinates, hence the added offset: with a
        // client area starting at (2, 2), a cell centre of (15, 10) is clicked at (17, 12).
        const QPoint at = picker->CellRect(quadrant, tooth).center() + picker->ClientRect().topLeft();
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, at);
    }
}

// Looked up afresh on each call, so that no lambda keeps a tree pointer from one action to the
// next while the dialog may have closed in between.
QTreeWidget *CatalogueTree(CDriver &d)
{
    return d.child<QTreeWidget>(d.window(kCatalogue), "catalogueTree");
}

// Row 0 of this grid is its header, so the first product stands in row 1. In that row column 0
// holds the name, column 1 the warranty and column 2 the price.
QWidget *CatalogueGrid(CDriver &d)
{
    return d.child<QWidget>(d.window(kCatalogue), "catalogueGrid");
}

// Finds the inline editor of the tree's label, which Qt creates as a child of the viewport. Null
// means that no label is being edited; AddCatalogueEntry relies on both answers, first to see the
// editor open and then to see it gone.
QLineEdit *CatalogueLabelEditor(CDriver &d)
{
    for (QLineEdit *edit : CatalogueTree(d)->viewport()->findChildren<QLineEdit *>()) {
        // Qt hides a finished editor and deletes it later from the event loop, so a closed one can
        // still be among the children. Without this test the label would seem to be in edit after
        // it was committed.
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// A right click on the item, the menu entry chosen, the new label typed.
void AddCatalogueEntry(Step &s, const QString &under, const QString &entry, const QString &name)
{
    // The strings are captured by value because the builder only queues these lambdas; references
    // to its parameters could dangle by the time a lambda runs.
    s.act([under](CDriver &d) {
        // The search goes below the top level, since types and products are nested. It has to be
        // exact: the type 烤瓷冠 is also the tail of the product name 钴铬烤瓷冠, and a looser match could
        // open the menu on the wrong item.
        const QList<QTreeWidgetItem *> found = CatalogueTree(d)->findItems(under, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("no item ") + under + QStringLiteral(" in the catalogue"));
        QTreeWidget *tree = CatalogueTree(d);
        const QPoint at = tree->visualItemRect(found.first()).center();
        // Sent from the event loop and not directly: a menu run with exec would keep the call from
        // returning until it closed, and the following wait, which looks for that menu, could not
        // start. The tree as context object drops the call if the tree is destroyed first.
        QTimer::singleShot(0, tree, [tree, at] {
            // The event needs both positions: the one in the viewport tells which item was hit,
            // the global one where a menu can pop up.
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &click);
        });
    });
    s.waitFor(under + QStringLiteral("'s menu"), [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    s.act([entry](CDriver &d) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions()) {
            // Only highlights the entry. The Return key sent below is what triggers it, as with a
            // user at the keyboard.
            if (action->text() == entry)
                menu->setActiveAction(action);
        }
        d.keyLater(menu, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("the new label to edit"), [](CDriver &d) { return CatalogueLabelEditor(d) != nullptr; });
    s.act([name](CDriver &d) {
        QLineEdit *label = CatalogueLabelEditor(d);
        // The new item comes with a label already in it; with all of it selected, the typed name
        // replaces it and is not added to it.
        label->selectAll();
        d.type(label, name);
        d.key(label, Qt::Key_Return);
    });
    // Both halves are needed. The editor being gone does not prove that the name was taken, and
    // the name in the tree does not prove that editing has ended. A caller may use the new item as
    // the parent of the next entry once this has passed.
    s.waitFor(name + QStringLiteral(" stored in the tree"), [name](CDriver &d) {
        return !CatalogueLabelEditor(d) && !CatalogueTree(d)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    });
}

// Always edits row 1, so it serves a grid whose first product is the one meant. The editor opens
// in its own action and is awaited before typing, because the keys need an existing line edit.
// Return commits the cell; the caller waits for the resulting row text.
void TypeCatalogueCell(Step &s, int column, const QString &text)
{
    s.act([column](CDriver &d) { EditRegisterCell(CatalogueGrid(d), 1, column); });
    s.waitFor(QStringLiteral("the cell's editor"), [](CDriver &d) { return OpenRegisterEditor<QLineEdit>(CatalogueGrid(d)); });
    s.act([text](CDriver &d) {
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(CatalogueGrid(d));
        edit->selectAll();
        d.type(edit, text);
        d.key(edit, Qt::Key_Return);
    });
}

// The lab has to exist before the catalogue is opened in addProduct, which waits for its name in
// the tree, and before enterOrder, which picks it from the lab list.
const StepRegistrar addLab("add the lab 精工义齿 under 本地 in 区域/机构", [](Step &s) {
    DirectoryHands::OpenEditor(s);
    DirectoryHands::AddEntry(s, kOrderLab, QStringLiteral("加工所"));
    DirectoryHands::CloseEditor(s);
});

const StepRegistrar addProduct("add the order type 烤瓷冠 with the product 钴铬烤瓷冠 at 300 in 加工产品管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("加工管理"), QStringLiteral("加工产品管理"));
    s.waitFor(QStringLiteral("the catalogue dialog with the lab ") + kOrderLab, [](CDriver &d) {
        return d.findWindow(kCatalogue) && !CatalogueTree(d)->findItems(kOrderLab, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    });
    // The order of the two calls is fixed: the product is added beneath the type, so the type must
    // already be in the tree when the second call looks for its parent.
    AddCatalogueEntry(s, QStringLiteral("加工产品(公共)"), QStringLiteral("新增订单类型"), kLabOrderType);
    AddCatalogueEntry(s, kLabOrderType, QStringLiteral("新增修复体"), kLabProduct);
    // The cells are typed into row 1 without further checks, so the product must be shown there
    // first; otherwise the warranty and price could go to another row.
    s.waitFor(QStringLiteral("the product's row in the grid"), [](CDriver &d) {
        return CDriver::rowTexts(CatalogueGrid(d), 1).value(0) == kLabProduct;
    });
    TypeCatalogueCell(s, 1, QStringLiteral("5年"));
    TypeCatalogueCell(s, 2, QStringLiteral("300"));
    s.waitFor(QStringLiteral("warranty and price in the row"), [](CDriver &d) {
        const QStringList row = CDriver::rowTexts(CatalogueGrid(d), 1);
        d.note(row.join(u' '));
        // The price is compared by its beginning because the grid may format what was typed: both
        // 300 and 300.00 pass. The warranty is free text and has to come back unchanged.
        return row.value(1) == QStringLiteral("5年") && row.value(2).startsWith(QStringLiteral("300"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-catalogue"), d.window(kCatalogue)); });
    s.act([](CDriver &d) { d.keyLater(d.window(kCatalogue), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kCatalogue); });
});

// The boxes used here are 2042 for the lab, 1066 for the order type, 1065 for the product and 1105
// for the doctor. The product box doubles as the sign that the order can be edited: it is enabled
// once a new order is open.
QComboBox *OrderChoice(CDriver &d, const char *id)
{
    return d.child<QComboBox>(OrderView(d), id);
}

QStringList LabComboItems(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// What the order's choices show and offer, and a box in front, for the log.
QString LabChoicesSeen(CDriver &d)
{
    QWidget *modal = QApplication::activeModalWidget();
    // All values go into one arg call, which replaces the markers in a single pass. Chained calls
    // would rescan inserted text, and an item containing a percent sign and a digit would spoil
    // the line.
    return QStringLiteral("加工厂 %1, 订单类型 %2 [%3], 修复体 %4 [%5]%6")
        .arg(OrderChoice(d, "2042")->currentText(), OrderChoice(d, "1066")->currentText(),
             LabComboItems(OrderChoice(d, "1066")).join(u','), OrderChoice(d, "1065")->currentText(),
             LabComboItems(OrderChoice(d, "1065")).join(u','), modal ? QStringLiteral(", box: ") + CDriver::title(modal) : QString());
}

// The title of the view in front of the main window.
QString LabFrontView(CDriver &d)
{
    // The title is taken from the widget inside the sub-window. With no MDI area or no active
    // sub-window the result is empty, which equals none of the titles waited for, so a wait simply
    // goes on.
    auto *area = d.mainWindow()->findChild<QMdiArea *>();
    QMdiSubWindow *front = area ? area->activeSubWindow() : nullptr;
    return front && front->widget() ? front->widget()->windowTitle() : QString();
}

// 加工单 from its menu and 新增 for the current patient.
void StartNewOrder(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kOrderView);
    // The patient's orders are read on a worker: 新增 waits for them.
    s.waitFor(QStringLiteral("the view ") + kOrderView + QStringLiteral(" with 新增 on"),
              [](CDriver &d) { return OrderView(d) && d.button(OrderView(d), QStringLiteral("新增"))->isEnabled(); });
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("新增"))); });
}

// Before the catalogue holds any order type, a new order's empty type list
// says where types are added; the order is left unsaved.
const StepRegistrar orderWithoutTypes("see 加工单 name 加工产品管理 for order types while the catalogue has none", [](Step &s) {
    // Passes only while the type list is empty, so it has to run before addProduct although it is
    // defined after it.
    StartNewOrder(s);
    s.waitFor(QStringLiteral("订单类型 empty, naming 加工产品管理"), [](CDriver &d) {
        QComboBox *types = OrderChoice(d, "1066");
        d.note(LabChoicesSeen(d) + QStringLiteral(", shown \"") + types->placeholderText() + u'"');
        // The enabled product box shows that the new order is really open; an empty type list
        // alone could also be seen before that. The placeholder is compared in full because it is
        // the text that guides the user to the catalogue.
        return d.child<QWidget>(OrderView(d), "1065")->isEnabled() && types->count() == 0
               && types->placeholderText() == QStringLiteral("请在“加工产品管理”中添加");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-order-no-types"), OrderView(d)); });
    // Answering No discards the order. Were it saved, enterOrder would later find more than the
    // one tab it expects.
    CloseView(s, kOrderView, QStringLiteral("需要保存吗"), QMessageBox::No);
});

const StepRegistrar enterOrder("enter and save 欧'阳娜's lab order in 加工单 of 常用功能", [](Step &s) {
    StartNewOrder(s);
    s.waitFor(QStringLiteral("a new order of 欧'阳娜 to edit, its lab 待定"), [](CDriver &d) {
        const bool open = d.child<QWidget>(OrderView(d), "1065")->isEnabled();
        const QString patient = d.child<QLabel>(OrderView(d), "1107")->text();
        d.note(QStringLiteral("patient \"%1\", editor %2; ").arg(patient, open ? QStringLiteral("open") : QStringLiteral("locked")) + LabChoicesSeen(d));
        // The patient label is searched for part of the name, since it may show more than the
        // name. The lab must still read 待定 here, because the next action depends on choosing the
        // type before a lab.
        return open && patient.contains(QStringLiteral("阳娜")) && OrderChoice(d, "2042")->currentText() == QStringLiteral("待定");
    });
    // The type first, while the lab is still 待定.
    s.act([](CDriver &d) {
        d.choose(OrderChoice(d, "1066"), kLabOrderType);
        d.choose(OrderChoice(d, "1105"), QStringLiteral("李医生"));
    });
    // The product list follows from the chosen type, so its arrival is awaited before going on.
    // findText matches the whole text by default, so the type's shorter name cannot stand in for
    // the product.
    s.waitFor(kLabProduct + QStringLiteral(" offered for ") + kLabOrderType, [](CDriver &d) {
        d.note(LabChoicesSeen(d));
        return OrderChoice(d, "1065")->findText(kLabProduct) >= 0;
    });
    s.act([](CDriver &d) { d.choose(OrderChoice(d, "2042"), kOrderLab); });
    // Choosing the lab may refill the other two boxes. This wait demands that the type stays
    // selected and that its product is still offered.
    s.waitFor(QStringLiteral("the lab chosen, the type kept with its products"), [](CDriver &d) {
        d.note(LabChoicesSeen(d));
        return OrderChoice(d, "2042")->currentText() == kOrderLab && OrderChoice(d, "1066")->currentText() == kLabOrderType
               && OrderChoice(d, "1065")->findText(kLabProduct) >= 0;
    });
    // Another view in front, then the order view again from its menu.
    OpenFromMenu(s, QStringLiteral("加工管理"), QStringLiteral("加工费结算"));
    s.waitFor(QStringLiteral("the view 加工费结算 in front"), [](CDriver &d) { return LabFrontView(d).startsWith(QStringLiteral("加工费结算")); });
    OpenFromMenu(s, QStringLiteral("常用功能"), kOrderView);
    s.waitFor(QStringLiteral("the new order back with its lab, type and products"), [](CDriver &d) {
        // Until the order view is in front again its boxes prove nothing about the return, so they
        // are not read before. Opening the view from the menu a second time has to bring back the
        // unsaved order and not start an empty one.
        if (LabFrontView(d) != kOrderView)
            return false;
        d.note(LabChoicesSeen(d));
        return OrderChoice(d, "2042")->currentText() == kOrderLab && OrderChoice(d, "1066")->currentText() == kLabOrderType
               && OrderChoice(d, "1065")->findText(kLabProduct) >= 0;
    });
    s.act([](CDriver &d) { d.choose(OrderChoice(d, "1065"), kLabProduct); });
    // A chosen product with a price of 300 must not change the fee while no tooth is ticked. It
    // also fixes the starting text that the typed amount has to replace.
    s.waitFor(QStringLiteral("加工费 0.00 before any tooth"), [](CDriver &d) {
        d.note(OrderField(d, "2192"));
        return OrderField(d, "2192") == QStringLiteral("0.00");
    });
    // A click into the fee and the amount typed: it replaces what was shown.
    s.act([](CDriver &d) {
        auto *fee = d.child<QLineEdit>(OrderView(d), "2192");
        d.click(fee);
        // Nothing is selected here on purpose: the click alone must prepare the field so that the
        // keys replace 0.00. If it did not, the digits would join the old text and the wait below
        // would not find 600.
        d.typeKeys(fee, QStringLiteral("600"));
        TickTeeth(d, {1, 2});
    });
    s.waitFor(QStringLiteral("数量 2 and the typed 加工费 600 kept"), [](CDriver &d) {
        d.note(OrderField(d, "2194") + u' ' + OrderField(d, "2192"));
        // Two teeth at 300 also make 600, so the number alone could not tell a typed fee from a
        // calculated one. The form writes its own amounts with two decimals, as in 0.00 and
        // 900.00; the bare 600 shows that ticking the teeth left the typed text alone.
        return OrderField(d, "2194") == QStringLiteral("2") && OrderField(d, "2192") == QStringLiteral("600");
    });
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("保存"))); });
    s.waitFor(QStringLiteral("the order's tab 烤瓷冠"), [](CDriver &d) {
        auto *tabs = d.child<QTabBar>(OrderView(d), "2035");
        QWidget *modal = QApplication::activeModalWidget();
        QMessageBox *box = d.messageBox();
        // Notes the title and text of any box in front, so that a save held up by a question or an
        // error leaves its reason in the log.
        d.note(modal ? CDriver::title(modal) + (box ? QStringLiteral(": ") + CDriver::boxText(box) : QString()) : QString());
        // Exactly one tab named after the type means the order is listed once. Control 1181 being
        // disabled serves as the sign that the save is complete; addRestoration waits for the same
        // sign.
        return tabs->count() == 1 && tabs->tabText(0) == kLabOrderType && !d.child<QWidget>(OrderView(d), "1181")->isEnabled();
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-order"), OrderView(d)); });
});

const QString kRestorationDialog = QStringLiteral("添加其他修复体");

const StepRegistrar addRestoration("add 钴铬烤瓷冠 on tooth 21 with 添加修复体 to 欧'阳娜's order and save it", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("添加修复体"))); });
    s.waitFor(QStringLiteral("the dialog ") + kRestorationDialog, [](CDriver &d) { return d.findWindow(kRestorationDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRestorationDialog);
        d.choose(d.child<QComboBox>(dialog, "1066"), kLabOrderType);
        d.choose(d.child<QComboBox>(dialog, "1065"), kLabProduct);
        // The dialog has its own picker under the same id as the order view, so it is passed
        // along. Quadrant 2 with tooth 1 is tooth 21.
        TickTeeth(d, {1}, dialog, 2);
        // Checked before the dialog is confirmed, so that a missed click on the picker fails here
        // with a clear message and not later as a wrong fee.
        if (d.child<QLineEdit>(dialog, "2194")->text() != QStringLiteral("1"))
            throw StepFailed(QStringLiteral("tooth 21 gives no quantity 1"));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the dialog to close and 加工费 900.00"), [](CDriver &d) {
        d.note(OrderField(d, "2192"));
        // The fee stood at 600 and one more tooth at 300 brings it to 900.00. settleOrder looks
        // for this same amount in the settlement list.
        return !d.findWindow(kRestorationDialog) && OrderField(d, "2192") == QStringLiteral("900.00");
    });
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("保存"))); });
    s.waitFor(QStringLiteral("the order saved"), [](CDriver &d) { return !d.child<QWidget>(OrderView(d), "1181")->isEnabled(); });
});

// registerStep chooses no phrase itself and expects 取模, so that phrase is added first and this
// step has to run before it.
const StepRegistrar stagePhrases("add 取模 and 试戴 to 加工流程 in 词语维护", [](Step &s) {
    for (const QString &stage : {QStringLiteral("取模"), QStringLiteral("试戴")})
        AddTermPhrase(s, QStringLiteral("加工流程"), stage);
});

const StepRegistrar registerStep("register the step 取模 of 欧'阳娜's order with 登记流程 in 加工单", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kOrderView);
    s.waitFor(QStringLiteral("欧'阳娜's order shown"), [](CDriver &d) {
        return OrderView(d) && d.child<QTabBar>(OrderView(d), "2035")->count() == 1;
    });
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("登记流程"))); });
    s.waitFor(QStringLiteral("the step 取模 in the step grid"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(OrderView(d), "1194");
        d.note(CDriver::rowTexts(grid, 1).join(u' '));
        // Two rows are the header and one registered step. More than two would mean that the step
        // was registered twice or that the order already had one.
        return CDriver::rowCount(grid) == 2 && CDriver::rowTexts(grid, 1).value(1) == QStringLiteral("取模");
    });
});

const StepRegistrar printCard("print the warranty card of 欧'阳娜's order with 打印 in 加工单 and cancel in the print dialog", [](Step &s) {
    // Static, so that the lambdas below can use it without a capture and it still exists when they
    // run after the builder has returned.
    static const QString dialog = QStringLiteral("打印");
    s.act([](CDriver &d) { d.clickLater(d.button(OrderView(d), QStringLiteral("打印"))); });
    s.waitFor(QStringLiteral("the print dialog offering 加工质保卡-标准 with the order's teeth"), [](CDriver &d) {
        QWidget *shown = d.findWindow(dialog);
        // The print data is read only once the dialog is shown, so that data left from elsewhere
        // is not taken for this card. The log gets just its first 400 characters.
        const QString data = shown ? PrintDataWith(QStringLiteral("<Pos>")) : QString();
        d.note(data.left(400));
        // The teeth are written with a space before each one. Because the closing tag follows
        // directly after 12, the element holds the two teeth of the first restoration and not
        // tooth 21, which was added as a separate one.
        return OffersPrintFormat(shown, QStringLiteral("加工质保卡-标准")) && data.contains(QStringLiteral("<Pos> 11 12</Pos>"))
               && data.contains(QStringLiteral("<Sort>") + kLabProduct + QStringLiteral("</Sort>"));
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(dialog), QStringLiteral("取消"))); });
    // The data has to go together with the dialog; otherwise a later search for the same tag could
    // find this card's data again.
    s.waitFor(QStringLiteral("the dialog gone with its data file"),
              [](CDriver &d) { return !d.findWindow(dialog) && PrintDataWith(QStringLiteral("<Pos>")).isEmpty(); });
});

QWidget *WorkSpaceGrid(CDriver &d)
{
    // The page is found by object name and can exist while hidden. Null is returned until it is
    // visible, so its rows are not read before the bar has opened it.
    QWidget *page = d.mainWindow()->findChild<QWidget *>(QStringLiteral("CWorkSpace"));
    return page && page->isVisible() ? d.child<QWidget>(page, "1194") : nullptr;
}

const StepRegistrar seeWorkSpace("see 欧'阳娜's order of the day with its stage in 加工单区 of the left bar", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("加工单区")); });
    s.waitFor(QStringLiteral("the order's row: 患者 欧'阳娜, 当前流程 取模, 修复体 钴铬烤瓷冠"), [](CDriver &d) {
        // Among a busy chain's orders of the week the day's order is any row.
        QWidget *grid = WorkSpaceGrid(d);
        QStringList row;
        // Stops at the first row whose patient column matches. While the grid is missing the loop
        // does not run and the row stays empty; value() then yields empty strings, the comparison
        // fails and the wait goes on.
        for (int r = 1; grid && r < CDriver::rowCount(grid) && row.isEmpty(); ++r)
            if (CDriver::rowTexts(grid, r).value(1).contains(QStringLiteral("阳娜")))
                row = CDriver::rowTexts(grid, r);
        d.note(row.join(u' '));
        return row.value(1).contains(QStringLiteral("阳娜")) && row.value(2) == QStringLiteral("取模")
               && row.value(4) == kLabProduct;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-workspace"), d.mainWindow()); });
});

const QString kSettlement = QStringLiteral("加工费结算");
const QString kSettleDialog = QStringLiteral("结算操作");

// Several views use the id 1194 for their grid, so the search has to start from the settlement
// view and not from the main window.
QWidget *SettlementGrid(CDriver &d)
{
    return d.child<QWidget>(d.findView(kSettlement), "1194");
}

// The row of 欧'阳娜's order: a busy chain's orders of the range are listed
// beside it. -1 when none.
int DayOrderRow(QWidget *grid, int patientColumn)
{
    // Starts at 1 to pass over the header. The patient's column differs between grids, which is
    // why the caller gives it, and the first matching row wins.
    for (int r = 1; grid && r < CDriver::rowCount(grid); ++r)
        if (CDriver::rowTexts(grid, r).value(patientColumn).contains(QStringLiteral("阳娜")))
            return r;
    return -1;
}

const StepRegistrar settleOrder("settle 欧'阳娜's order as 结算完毕 in 加工费结算 of 加工管理", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("加工管理"), kSettlement);
    s.waitFor(QStringLiteral("the view ") + kSettlement, [](CDriver &d) { return d.findView(kSettlement); });
    // The captions of this view's buttons contain a space between the characters, and so does the
    // confirm button of its dialog. The restoration dialog writes the same word without one, so
    // the strings are not interchangeable.
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSettlement), QStringLiteral("统 计"))); });
    s.waitFor(QStringLiteral("the order listed with 金额 900.00 and the total row"), [](CDriver &d) {
        QWidget *grid = SettlementGrid(d);
        const int at = DayOrderRow(grid, 2);
        const QStringList row = at > 0 ? CDriver::rowTexts(grid, at) : QStringList();
        d.note(row.join(u' '));
        // Column 7 holds the amount, 11 the settlement state and 13 the settler. The total row is
        // taken as the last one, wherever that falls; seeing it shows that the list has been
        // filled to its end.
        return row.value(7) == QStringLiteral("900.00") && row.value(11) == QStringLiteral("未结算")
               && CDriver::rowTexts(grid, CDriver::rowCount(grid) - 1).value(0) == QStringLiteral("合计");
    });
    s.act([](CDriver &d) {
        // The click selects the row that the settle button acts on. The row is searched again and
        // not carried over from the wait, and the preceding wait has already shown that it exists.
        ClickCell(SettlementGrid(d), DayOrderRow(SettlementGrid(d), 2), 2);
        d.clickLater(d.button(d.findView(kSettlement), QStringLiteral("结 算")));
    });
    s.waitFor(QStringLiteral("the dialog ") + kSettleDialog, [](CDriver &d) { return d.findWindow(kSettleDialog); });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kSettleDialog);
        d.choose(d.child<QComboBox>(dialog, "2002"), QStringLiteral("结算完毕"));
        // The settler is not chosen by this step but must be preselected. An index below 0 means
        // an empty choice, and the check for a settler in column 13 further down could not
        // succeed.
        if (d.child<QComboBox>(dialog, "1106")->currentIndex() < 0)
            throw StepFailed(QStringLiteral("no settler offered"));
        d.clickLater(d.button(dialog, QStringLiteral("确 定")));
    });
    s.waitFor(QStringLiteral("the row shows 结算完毕 with its settler"), [](CDriver &d) {
        QWidget *grid = SettlementGrid(d);
        const int at = DayOrderRow(grid, 2);
        const QStringList row = at > 0 ? CDriver::rowTexts(grid, at) : QStringList();
        d.note(row.join(u' '));
        return !d.findWindow(kSettleDialog) && row.value(11) == QStringLiteral("结算完毕") && !row.value(13).isEmpty();
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-settlement"), d.findView(kSettlement)); });
});

const QString kStageStatistics = QStringLiteral("流程统计");

const StepRegistrar countStages("count today's steps in 流程统计 of 加工管理 and see 取模 with its total row", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("加工管理"), kStageStatistics);
    s.waitFor(QStringLiteral("the view ") + kStageStatistics, [](CDriver &d) { return d.findView(kStageStatistics); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kStageStatistics), QStringLiteral("统 计"))); });
    s.waitFor(QStringLiteral("the step 取模 of 欧'阳娜 and the total row counting every step listed in 流程"), [](CDriver &d) {
        // A busy chain's steps of the day are listed beside the day's own.
        QWidget *grid = d.child<QWidget>(d.findView(kStageStatistics), "1194");
        // The header and the total row are not steps. With one step listed the grid has 3 rows:
        // steps is 1, the total stands in row 2 and has to read 1 in column 4. An empty grid gives
        // a negative number and no total is read, so the wait goes on.
        const int steps = CDriver::rowCount(grid) - 2;
        const int at = DayOrderRow(grid, 2);
        const QStringList step = at > 0 ? CDriver::rowTexts(grid, at) : QStringList();
        const QStringList total = steps > 0 ? CDriver::rowTexts(grid, steps + 1) : QStringList();
        d.note(step.join(u' ') + QStringLiteral(" / ") + total.join(u' '));
        return step.value(4) == QStringLiteral("取模") && total.value(0) == QStringLiteral("合计")
               && total.value(4) == QString::number(steps);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-lab-stage-statistics"), d.findView(kStageStatistics)); });
});

} // namespace
