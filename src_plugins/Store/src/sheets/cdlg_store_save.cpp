// The save button of the stock operation dialog: the checks and the
// confirmation on screen, then one transaction (stocksheetsave.cpp).
#include "cdlg_store_operate.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "prescriptionsave.h"
#include "savepass.h"
#include "savewait.h"
#include "stocksheetsave.h"
#include "storeformat.h"
#include "systemtexts.h"
#include "workername.h"
#include "hostnow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Turns what the stock operation dialog shows into one sheet or one prescription and hands it to
// the matching save object. OnOK takes the save pass, sends type 14 on to SavePrescription and
// handles the other types itself. Both paths check the input first, copy the header controls and
// the grid rows into a plain structure, and run the save inside a CSaveWait. A refusal is shown
// and its text returned with the dialog still open. After a success the result is announced and
// the dialog accepted, in that order.
QString Refuse(const QString &text, const QString &caption)
{
    ShowMessageBox(text, caption);
    return text;
}

} // namespace

QString CDlg_Store_Operate::OnOK()
{
    // The pass is held until OnOK returns, so it also covers the confirmation box, the wait for
    // the server and SavePrescription. A second press in that time gets the "saving" text back
    // without a message box.
    const CSavePass pass(this);
    if (!pass)
        return QString::fromUtf8(SystemText::kSaving);
    if (m_type == STOCK_OP_PRESCRIPTION)
        return SavePrescription();
    const QString caption = windowTitle();
    if (m_lines.isEmpty())
        return Refuse(QStringLiteral("物品明细不能为空，请至少包含一种物品！"), caption);
    // Lines taken over from a document can arrive without a batch, while lines entered through the
    // form were checked there. That is why only document sheets are searched for empty batch
    // cells, and only in batch mode.
    const bool document = !m_prescriptionId.isEmpty() || !m_requisitionId.isEmpty() || !m_purchaseId.isEmpty();
    if (document && m_batchMode) {
        for (int row = 1; row <= m_lines.size(); ++row) {
            if (m_sheetGrid->GetItemText(row, kBatch).isEmpty())
                return Refuse(QStringLiteral("存在批号未填写的条目！请双击并补充完整！"), caption);
        }
    }
    STOCK_SHEET sheet;
    sheet.type = m_type;
    // The type decides the other party: 1 and 6 need a supplier, 2 and 3 a receiver. A loss (4)
    // passes both blocks and leaves the two ids unset.
    if (m_type == STOCK_OP_IN || m_type == STOCK_OP_RETURN_TO_VENDOR) {
        if (m_supplier->currentIndex() < 0)
            return Refuse(QStringLiteral("请选择供应商！"), caption);
        sheet.provider = static_cast<DOMAIN_ITEM *>(m_supplier->currentData().value<void *>())->id;
    }
    if (m_type == STOCK_OP_OUT || m_type == STOCK_OP_RETURN) {
        // An empty list gets its own text, because the user cannot solve that by choosing; someone
        // must first be marked as a recipient.
        if (m_receiver->count() == 0)
            return Refuse(QString::fromUtf8(kNoRecipients), caption);
        if (m_receiver->currentIndex() < 0)
            return Refuse(QStringLiteral("请选择领用人！"), caption);
        sheet.receiver = static_cast<WORKER_ITEM *>(m_receiver->currentData().value<void *>())->id;
    }
    sheet.serial = m_number->text();
    if (sheet.serial.isEmpty())
        return Refuse(QStringLiteral("请填写单据号"), caption);
    CStockSheetSave save(m_context.busSend);
    // Asked before the confirmation so the user does not confirm a sheet that cannot be stored.
    // The number can still be taken before the save runs, so NumberUsed is handled again after
    // Run.
    if (save.IsNumberUsed(sheet.serial)) {
        m_number->setFocus();
        return Refuse(save.Message(CStockSheetSave::Failure::NumberUsed), caption);
    }
    // Cancel returns the same empty text as a successful save. The difference is that accept is
    // not called, so the dialog and its lines stay.
    if (ShowMessageBox(QStringLiteral("请仔细检查物品操作填写正确，一旦保存后，该操作单将不能被修改！"), QStringLiteral("物品操作"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information)
        != QMessageBox::Ok)
        return QString();

    sheet.date = m_date->date().toString(QStringLiteral("yyyyMMdd"));
    sheet.note = m_note->text();
    if (!m_prescriptionId.isEmpty())
        sheet.patient = m_patientId;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &sheet.operatorId);
    sheet.operatorName = GetWorkerName(m_context.busSend, sheet.operatorId);
    sheet.total = StoreFormat::ShownNumber(m_total->text());
    sheet.prescriptionId = m_prescriptionId;
    sheet.requisitionId = m_requisitionId;
    sheet.purchaseId = m_purchaseId;
    sheet.batchMode = m_batchMode != 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const SHEET_LINE &shown = m_lines[i];
        // Lines without a stock item have no id to book against and are left out, so sheet.lines
        // can be shorter than m_lines and their indexes need not match.
        if (!shown.item)
            continue;
        const int row = i + 1;
        auto text = [&](int col) { return m_sheetGrid->GetItemText(row, col); };
        STOCK_SHEET_LINE line;
        line.itemId = shown.item->GetId();
        line.name = text(kName);
        line.batch = text(kBatch);
        line.brand = text(kBrand);
        line.size = text(kSize);
        line.unit = text(kUnit);
        line.price = StoreFormat::TypedNumberOrZero(text(kInPrice));
        line.priceOut = StoreFormat::TypedNumberOrZero(text(kOutPrice));
        // Taken from the line and not from the cell, since the cell holds a rounded figure and
        // would change the booked quantity.
        line.quantity = StoreFormat::TypedNumber(shown.quantity);
        line.validdate = text(kValid);
        line.srcBatch = text(kSrcBatch);
        line.producer = text(kProducer);
        line.regist = text(kRegist);
        line.licence = text(kLicence);
        line.card = shown.card;
        line.gift = StoreFormat::TypedNumberOrZero(shown.gift);
        sheet.lines << line;
    }
    // The dialog stays painted while the save waits for the server.
    using Failure = CStockSheetSave::Failure;
    CSaveWait wait(this, m_context.busSend);
    // The two failures in the braces are the ones whose text comes from the wait object below; the
    // others are worded by the save itself.
    const Failure failure = wait.RunFor<Failure>([&save, &sheet] { return save.Run(sheet); },
                                                 {Failure::Database, Failure::NoConnection});
    if (failure == Failure::NoConnection || failure == Failure::Database)
        return Refuse(wait.FailureText(), caption);
    if (failure != CStockSheetSave::Failure::None) {
        if (failure == CStockSheetSave::Failure::NumberUsed)
            m_number->setFocus();
        return Refuse(save.Message(failure), caption);
    }
    save.Announce(sheet);
    accept();
    return QString();
}

// The prescription with its lines, use rows and removed lines, all or none;
// the dialog keeps its lines when the save fails.
QString CDlg_Store_Operate::SavePrescription()
{
    const QString caption = windowTitle();
    // Checked before anything is collected: a prescription that is not editable is refused with
    // the save's own "billed" text.
    if (!m_editable)
        return Refuse(CPrescriptionSave(m_context.busSend).Message(CPrescriptionSave::Failure::Billed), caption);
    if (m_lines.isEmpty())
        return Refuse(QStringLiteral("物品明细不能为空，请至少包含一种物品！"), caption);
    if (m_receiver->currentIndex() < 0)
        return Refuse(QStringLiteral("请选择医生！"), caption);
    PRESCRIPTION_SHEET sheet;
    // Empty for a new prescription. The save works on this sheet by reference, and the id is read
    // back from it after success.
    sheet.id = m_prescriptionId;
    sheet.doctor = static_cast<WORKER_ITEM *>(m_receiver->currentData().value<void *>())->id;
    sheet.date = m_date->date().toString(QStringLiteral("yyyyMMdd"));
    sheet.note = m_note->text();
    sheet.patient = m_patientId;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &sheet.userId);
    const QDateTime now = HostNow(m_context.busSend);
    sheet.now = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString smallStore;
    BusSend<PM_SETTING_GET>(m_context.busSend, "UseSmallInPres", &smallStore);
    // Only the exact value "1" switches this on; an unset setting leaves the text empty and counts
    // as off.
    sheet.useSmallStore = smallStore == QLatin1String("1");
    // A ticked box that has been hidden does not count. isHidden is used because isVisible would
    // also be false whenever the dialog itself is not on screen.
    sheet.toBill = !m_chargeNow->isHidden() && m_chargeNow->isChecked();
    sheet.removedLineIds = m_removedLineIds;
    sheet.patientName = m_patientName->text();
    sheet.doctorName = m_receiver->currentText();
    // Unlike the stock sheet, no line is skipped here, charge standards included. The ids are
    // copied back by index after the save, which relies on this.
    for (int i = 0; i < m_lines.size(); ++i) {
        const SHEET_LINE &shown = m_lines[i];
        auto text = [&](int col) { return m_sheetGrid->GetItemText(i + 1, col); };
        PRESCRIPTION_LINE line;
        line.kind = shown.kind;
        line.lineId = shown.lineId;
        line.useId = shown.useId;
        line.itemId = shown.itemId;
        line.name = text(kName);
        // For a prescription the brand column supplies the package text.
        line.package = text(kBrand);
        line.size = text(kSize);
        line.unit = text(kUnit);
        line.price = StoreFormat::TypedNumberOrZero(text(kOutPrice));
        // Not a number: the save refuses it.
        line.quantity = StoreFormat::TypedNumber(shown.quantity);
        line.howUse = text(kUsage);
        line.batch = text(kBatch);
        line.validdate = text(kValid);
        line.srcBatch = text(kSrcBatch);
        line.producer = text(kProducer);
        line.regist = text(kRegist);
        line.licence = text(kLicence);
        sheet.lines << line;
    }
    CPrescriptionSave save(m_context.busSend);
    using Failure = CPrescriptionSave::Failure;
    CSaveWait wait(this, m_context.busSend);
    const Failure failure = wait.RunFor<Failure>([&save, &sheet] { return save.Run(sheet); },
                                                 {Failure::Database, Failure::NoConnection});
    if (failure == Failure::NoConnection || failure == Failure::Database)
        return Refuse(wait.FailureText(), caption);
    // Returning here leaves m_prescriptionId, the line ids and the removed ids as they were, so
    // another press sends the same work again.
    if (failure != CPrescriptionSave::Failure::None)
        return Refuse(save.Message(failure), caption);
    // The lines take over the ids the save left in the sheet, so they refer to stored rows from
    // now on and no longer count as new.
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i].lineId = sheet.lines[i].lineId;
        m_lines[i].useId = sheet.lines[i].useId;
    }
    m_prescriptionId = sheet.id;
    // Cleared only after success; clearing earlier would lose the pending removals when a save
    // fails.
    m_removedLineIds.clear();
    save.Announce(sheet);
    accept();
    return QString();
}
