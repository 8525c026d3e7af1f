/*
 * Keeps the one replaceable dialog runner in a function-local static and opens the stock-operation
 * dialog, in its stock-out mode, through Run().
 */
#include "requisitionwindows.h"

#include "cdlg_store_operate.h"

namespace RequisitionWindows {

namespace {

Runner &TheRunner()
{
    static Runner runner;
    return runner;
}

} // namespace

void SetRunner(Runner runner) { TheRunner() = std::move(runner); }

const Runner &CurrentRunner() { return TheRunner(); }

int Issue(const StoreContext &context, const QString &requisitionId, QWidget *parent)
{
    // The named array keeps the UTF-8 bytes alive while the dialog is built and run.
    const QByteArray id = requisitionId.toUtf8();
    CDlg_Store_Operate dialog(context, STOCK_OP_OUT, nullptr, id.constData(), nullptr, parent);
    return Run(dialog);
}

} // namespace RequisitionWindows
