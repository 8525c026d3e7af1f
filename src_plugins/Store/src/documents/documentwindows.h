// The modal windows the stock document lists and reviews open: editors,
// reviews and the stock operations on a requisition or a purchase order.
// Tests answer them through one runner instead of a user; each dialog is set
// up before the runner sees it.
#pragma once

#include "storecontext.h"
#include "storedocument.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <span>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace DocumentWindows {

using Runner = std::function<int(QDialog &)>;
void SetRunner(Runner runner);   // an empty runner runs the dialogs modally again

// Runs a dialog whose exec() starts with its Setup(); 0 when the set-up ended it.
template <class Dialog>
int Run(Dialog &dialog);

// The stock-operation dialog issuing the requisition's lines.
int Issue(const StoreContext &context, const QString &requisitionId, QWidget *parent);
// The stock-in (STOCK_OP_IN) or the head office's stock-out (STOCK_OP_OUT) of an order's lines.
int StockPurchase(const StoreContext &context, int type, const QString &purchaseId, QWidget *parent);

const Runner &CurrentRunner();

// A review's read-only fields: edits named "edit<id>" behind their labels,
// three pairs a line; at the next pair's place the caller may add more.
struct Field {
    int id;
    const char *label;
};
QGridLayout *FieldGrid(QWidget *parent, std::span<const Field> fields);
QLineEdit *FieldEdit(const QWidget *parent, int id);

// Deletes a document of that kind ("申领单", "采购单") off the interface
// thread and tells a refusal or a failure; true when it was deleted.
bool Delete(const StoreContext &context, const std::function<StoreDocument::Deleted()> &deletion, const char *kind,
            QWidget *parent);

template <class Dialog>
int Run(Dialog &dialog)
{
    if (const Runner &runner = CurrentRunner())
        return dialog.Setup() ? runner(dialog) : 0;
    return dialog.exec();
}

} // namespace DocumentWindows
