// The directory editor "区域设置、分支机构、往来单位管理": a supplier is added
// under the root region from the tree's menu, typed and saved, and read back
// after reopening.
#include "directoryhands.h"

namespace {

using namespace DirectoryHands;

const QString kSupplier = QStringLiteral("华美义齿");

const StepRegistrar addSupplier("add a supplier under 本地 in 区域/机构", [](Step &s) {
    OpenEditor(s);
    AddEntry(s, kSupplier, QStringLiteral("库存供应商"),
             [](CDriver &d, QWidget *editor) { d.type(d.child<QLineEdit>(editor, "phone"), QStringLiteral("0571-8888")); });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-directory"), d.window(kEditor)); });
    CloseEditor(s);

    // Reopened, the supplier is read back from the tables.
    OpenEditor(s);
    s.act([](CDriver &d) {
        QTreeWidgetItem *supplier = Item(d, kSupplier);
        if (!supplier)
            throw StepFailed(QStringLiteral("the supplier is gone after reopening"));
        Tree(d)->setCurrentItem(supplier);
    });
    s.waitFor(QStringLiteral("its class and phone as saved"), [](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        const QString seen = d.child<QComboBox>(editor, "class")->currentText() + QLatin1Char(' ') +
                             d.child<QLineEdit>(editor, "phone")->text();
        d.note(seen);
        return seen == QStringLiteral("库存供应商 0571-8888");
    });
    CloseEditor(s);
});

} // namespace
