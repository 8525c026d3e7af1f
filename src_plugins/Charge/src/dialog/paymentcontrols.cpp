// Filling and reading the staff, note and payment-row controls.
#include "paymentcontrols.h"

#include "cdlg_charge.h"
#include "chargecache.h"
#include "controltext.h"
#include "receiptrecord.h"

#include "formatamount.h"
#include "workername.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

namespace PaymentControls {

namespace {

const char kNone[] = "无";
// Ids in the order in which ShowRows looks for payments; the first one with an amount gets the
// first row.
const int kMethodOrder[] = {1, 2, 4, 8, 16, 32, 64};

// The entry holds the address of the list's item and not a copy, so the list must outlive the
// combo's entries and its items must not move while they are in use.
void AddWorker(QComboBox *combo, WORKER_ITEM &worker)
{
    combo->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
}

} // namespace

void ConnectPick(QAbstractButton *pick, PFN_BUS_SEND busSend, int mask, QComboBox *combo)
{
    // The combo is the context object of the connection, so the connection ends with the combo and
    // the lambda cannot run with a dangling pointer to it.
    QObject::connect(pick, &QAbstractButton::clicked, combo,
                     [busSend, mask, combo] { BusSend<PM_STAFF_PICK_IN_COMBO>(busSend, mask, combo); });
}

void FillStaffCombo(QComboBox *combo, WORKER_LIST &list, const QString &selectedId, bool withNone,
                    const QString &alsoName)
{
    combo->clear();
    if (withNone)
        combo->addItem(QString::fromUtf8(kNone));
    // Where the selection ends up when no worker matches: entry 0 is "无" if it was added, and -1
    // leaves the combo without a current entry.
    int selected = withNone ? 0 : -1;
    for (WORKER_ITEM &worker : list) {
        AddWorker(combo, worker);
        // Empty search values are skipped, or a worker with an empty id or name would match them.
        // The loop runs on after a hit, so the last match is the one selected.
        if ((!selectedId.isEmpty() && worker.id == selectedId) || (!alsoName.isEmpty() && worker.name == alsoName))
            selected = combo->count() - 1;
    }
    // Set after the items: the first item added to an empty combo becomes
    // current, which would book the receipt to a worker nobody chose.
    combo->setCurrentIndex(selected);
}

// Fills the list as well as the combo, because the entries point into it. The caller therefore
// keeps cashiers alive as long as the combo.
void FillCashiers(PFN_BUS_SEND busSend, QComboBox *combo, QWidget *pick, WORKER_LIST &cashiers,
                  const QString &receiver, bool mayPick, const QString &userId)
{
    if (mayPick) {
        BusSend<PM_STAFF_LIST_ACTIVE>(busSend, WORKER_SORT_CASHIER, &cashiers);
        FillStaffCombo(combo, cashiers, receiver, false);
        // The combo was filled without "无", so a negative index means that the receiver is not
        // among the active cashiers. He is added with his looked-up name so that the receipt still
        // shows who took it.
        if (combo->currentIndex() < 0 && !receiver.isEmpty()) {
            cashiers.push_back({receiver, GetWorkerName(busSend, receiver)});
            AddWorker(combo, cashiers.back());
            combo->setCurrentIndex(combo->count() - 1);
        }
        return;
    }
    cashiers.push_back({userId, GetWorkerName(busSend, userId)});
    combo->clear();
    AddWorker(combo, cashiers.back());
    combo->setCurrentIndex(0);
    pick->hide();
}

// Appends to what the combo holds; a caller that refills it clears it first, as PrepareRow does.
void FillTerms(PFN_BUS_SEND busSend, QComboBox *combo, int termClass, bool emptyFirst)
{
    if (emptyFirst)
        combo->addItem(QString());
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(busSend, termClass, &terms);
    for (const TERM_ITEM *term : terms) {
        if (term)
            combo->addItem(term->name);
    }
    // Undoes the automatic selection of the first item added to an empty combo, so no term counts
    // as chosen until someone picks one.
    combo->setCurrentIndex(-1);
}

void SelectNote(QComboBox *combo, const QString &note)
{
    if (note.isEmpty())
        return;
    int index = combo->findText(note);
    if (index < 0) {
        combo->addItem(note);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

void FillMethods(QComboBox *combo, CChargeCache &cache)
{
    // Clearing and adding change the current index; the blocker keeps handlers of the combo's
    // signals from running on a half-filled list.
    QSignalBlocker quiet(combo);
    combo->clear();
    // "无" carries the id 0, which PrepareRow and WriteRows take as no method.
    combo->addItem(QString::fromUtf8(kNone), 0);
    for (const PAY_METHOD &method : cache.GetPaymentMethods(false)) {
        if (method.enabled)
            combo->addItem(method.name, method.id);
    }
    combo->setCurrentIndex(-1);
}

// Does nothing for an incomplete row or one with no current method. Otherwise the notes are
// refilled with the terms of the method's number, and a row set to "无" loses its amount too.
void PrepareRow(PFN_BUS_SEND busSend, CChargeCache &cache, const PaymentRow &row)
{
    if (!row.method || !row.notes || !row.amount || row.method->currentIndex() < 0)
        return;
    row.notes->clear();
    const int methodId = row.method->currentData().toInt();
    row.amount->setEnabled(methodId != 0);
    row.notes->setEnabled(methodId != 0);
    if (methodId == 0)
        SetControlText(row.amount, QString());
    else
        FillTerms(busSend, row.notes, cache.GetPaymentMethod(methodId).number, true);
}

void ShowRows(PFN_BUS_SEND busSend, CChargeCache &cache, CReceiptRecord &receipt, const PaymentRow (&rows)[3])
{
    int k = 0;
    for (int methodId : kMethodOrder) {
        if (k >= 3)
            break;
        const PAY_METHOD method = cache.GetPaymentMethod(methodId);
        if (method.column.isEmpty())
            continue;
        const double amount = receipt.GetValue(method.column).toDouble();
        // Amounts from -0.001 to 0.001 count as zero and use up no row, while a negative one such
        // as -50 is shown.
        if (amount <= 0.001 && amount >= -0.001)
            continue;
        const PaymentRow &row = rows[k++];
        int index = row.method->findData(methodId);
        // FillMethods lists enabled methods only, so the method of an older payment may have to be
        // added here.
        if (index < 0) {
            row.method->addItem(method.name, methodId);
            index = row.method->count() - 1;
        }
        row.method->setCurrentIndex(index);
        // Must come before the amount and the note are set: it clears the note combo and enables
        // both controls for the method.
        PrepareRow(busSend, cache, row);
        SetControlText(row.amount, FormatAmount(amount));
        SelectNote(row.notes, receipt.GetValue(method.noteColumn));
    }
}

void WriteRows(CChargeCache &cache, CReceiptRecord &receipt, const PaymentRow (&rows)[3])
{
    // Clearing comes first, so a method that was taken out of the rows does not keep its earlier
    // amount and note.
    for (const PAY_METHOD &method : cache.GetPaymentMethods(false)) {
        receipt.SetValue(method.column, QStringLiteral("0.000000"));
        receipt.SetValue(method.noteColumn, QString());
    }
    for (const PaymentRow &row : rows) {
        // A combo without a current entry is treated like "无".
        const int methodId = row.method->currentIndex() >= 0 ? row.method->currentData().toInt() : 0;
        const double amount = CDlg_Charge::ParseAmount(ControlText(row.amount));
        if (methodId == 0 || qAbs(amount) < 0.0001)
            continue;
        const PAY_METHOD method = cache.GetPaymentMethod(methodId);
        // Stored as text with six decimals, as the cleared value above: 12.5 becomes "12.500000".
        receipt.SetValue(method.column, QString::number(amount, 'f', 6));
        receipt.SetValue(method.noteColumn, row.notes->currentIndex() >= 0 || !row.notes->currentText().isEmpty()
                                                ? row.notes->currentText()
                                                : QString());
    }
}

} // namespace PaymentControls
