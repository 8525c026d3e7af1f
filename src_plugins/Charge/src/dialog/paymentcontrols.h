// The staff, note and payment-row controls that the charge dialog and the
// dialog adjusting a paid receipt fill and read the same way. A payment row
// k is its method combo, its amount edit and its note combo.
#pragma once

#include "bus.h"

#include <QString>

class CChargeCache;
class CReceiptRecord;
class QAbstractButton;
class QComboBox;
class QWidget;

namespace PaymentControls {

struct PaymentRow {
    QComboBox *method = nullptr;
    QWidget *amount = nullptr;
    QComboBox *notes = nullptr;
};

// Workers as entries pointing at the list's items, "无" first when asked;
// the worker with selectedId (or named alsoName) selected, else "无", else
// no entry at all.
void FillStaffCombo(QComboBox *combo, WORKER_LIST &list, const QString &selectedId, bool withNone,
                    const QString &alsoName = QString());
// With the right to pick the cashier every cashier (and the receipt's own,
// should he be missing), otherwise only the user; pick is hidden then.
// The "选" button beside a staff combo asks the staff module to pick a
// worker of the category mask into the combo.
void ConnectPick(QAbstractButton *pick, PFN_BUS_SEND busSend, int mask, QComboBox *combo);
void FillCashiers(PFN_BUS_SEND busSend, QComboBox *combo, QWidget *pick, WORKER_LIST &cashiers,
                  const QString &receiver, bool mayPick, const QString &userId);
void FillTerms(PFN_BUS_SEND busSend, QComboBox *combo, int termClass, bool emptyFirst);
// Selects the note, adding it when the list lacks it; an empty note selects nothing.
void SelectNote(QComboBox *combo, const QString &note);
// "无" and every enabled method, nothing selected.
void FillMethods(QComboBox *combo, CChargeCache &cache);
// After the row's method changed: amount and notes enabled with a method.
void PrepareRow(PFN_BUS_SEND busSend, CChargeCache &cache, const PaymentRow &row);
// The receipt's payments in the configurable methods, in their order, into
// the rows; a method switched off since keeps its row so its amount stays.
void ShowRows(PFN_BUS_SEND busSend, CChargeCache &cache, CReceiptRecord &receipt, const PaymentRow (&rows)[3]);
// Every method's amount and note cleared, then those of the rows written.
void WriteRows(CChargeCache &cache, CReceiptRecord &receipt, const PaymentRow (&rows)[3]);

} // namespace PaymentControls
