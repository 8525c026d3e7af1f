/*
 * Opens the modal dialogs of the stock documents and carries out deletions with their messages.
 * The stock operations build their dialog and pass it to Run, which uses the shared runner when
 * one is set and exec() otherwise. The field helpers belong together: FieldGrid names each edit
 * after its id, and FieldEdit finds it again by that name.
 */
#include "documentwindows.h"

#include "cdlg_store_operate.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace DocumentWindows {

namespace {

Runner &TheRunner()
{
    // Starts empty, which makes Run fall back to exec().
    static Runner runner;
    return runner;
}

} // namespace

void SetRunner(Runner runner) { TheRunner() = std::move(runner); }

const Runner &CurrentRunner() { return TheRunner(); }

int Issue(const StoreContext &context, const QString &requisitionId, QWidget *parent)
{
    // Must outlive the dialog, which is given a pointer into it.
    const QByteArray id = requisitionId.toUtf8();
    CDlg_Store_Operate dialog(context, STOCK_OP_OUT, nullptr, id.constData(), nullptr, parent);
    return Run(dialog);
}

int StockPurchase(const StoreContext &context, int type, const QString &purchaseId, QWidget *parent)
{
    const QByteArray id = purchaseId.toUtf8();
    CDlg_Store_Operate dialog(context, type, nullptr, nullptr, id.constData(), parent);
    return Run(dialog);
}

QGridLayout *FieldGrid(QWidget *parent, std::span<const Field> fields)
{
    auto *grid = new QGridLayout;
    int at = 0;
    for (const Field &field : fields) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edit%1").arg(field.id));
        edit->setReadOnly(true);
        // Each pair takes two columns, three pairs a line: the fifth field, at = 4, has its label
        // in row 1, column 2 and its edit in column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(field.label), parent), at / 3, (at % 3) * 2);
        grid->addWidget(edit, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    return grid;
}

QLineEdit *FieldEdit(const QWidget *parent, int id)
{
    // Null when the parent holds no such edit.
    return parent->findChild<QLineEdit *>(QStringLiteral("edit%1").arg(id));
}

bool Delete(const StoreContext &context, const std::function<StoreDocument::Deleted()> &deletion, const char *kind,
            QWidget *parent)
{
    using StoreDocument::Deleted;
    const QString name = QString::fromUtf8(kind);
    // The list stays painted while the deletion waits for the server.
    CSaveWait wait(parent, context.busSend);
    switch (wait.RunFor<Deleted>(deletion, {Deleted::Failed, Deleted::NoConnection})) {
    case Deleted::Deleted:
        return true;
    case Deleted::Missing:
        ShowMessageBox(QStringLiteral("未找到该%1！").arg(name), parent->windowTitle());
        return false;
    case Deleted::Reviewed:
        ShowMessageBox(QStringLiteral("该%1已被审批，不能删除！").arg(name), parent->windowTitle());
        return false;
    case Deleted::NoConnection:
    case Deleted::Failed:
        break;
    }
    // Both failures end here; trouble with the server is told in its own words.
    ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                   parent->windowTitle());
    return false;
}

} // namespace DocumentWindows
