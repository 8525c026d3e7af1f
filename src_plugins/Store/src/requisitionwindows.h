// The modal windows the requisition list and review open: the editor, the
// review and the stock issue of a requisition. Tests answer them through one
// runner instead of a user; each dialog is set up before the runner sees it.
#pragma once

#include "storecontext.h"

#include <QDialog>
#include <QString>

#include <functional>

class QWidget;

namespace RequisitionWindows {

using Runner = std::function<int(QDialog &)>;
void SetRunner(Runner runner);   // an empty runner runs the dialogs modally again

// Runs a dialog whose exec() starts with its Setup(); 0 when the set-up ended it.
template <class Dialog>
int Run(Dialog &dialog);

// The stock-operation dialog issuing the requisition's lines.
int Issue(const StoreContext &context, const QString &requisitionId, QWidget *parent);

const Runner &CurrentRunner();

template <class Dialog>
int Run(Dialog &dialog)
{
    if (const Runner &runner = CurrentRunner())
        return dialog.Setup() ? runner(dialog) : 0;
    return dialog.exec();
}

} // namespace RequisitionWindows
