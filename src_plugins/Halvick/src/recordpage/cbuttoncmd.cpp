/*
 * Carries out the buttons on a record block of the diagnosis view: add, modify, delete, print and
 * preview. ButtonClick first requires a selected patient and then picks the action by the button's
 * caption. Adding and modifying end in the openEntry callback, with an empty id for a new record.
 * Modifying and deleting first check the general right, then read the record's doctor and check
 * whether the user may touch that record.
 */
#include "cbuttoncmd.h"

#include "cdlg_print.h"
#include "ckvdiagnoseview.h"
#include "recordpagedata.h"
#include "treatmentbus.h"
#include "treatmentdata.h"
#include "treatmenthelpers.h"

#include "checkright.h"
#include "messagebox.h"
#include "selectedpatient.h"

#include <cstring>

namespace {

constexpr int kRightAdd = 123;
constexpr int kRightOnlyOwnPatients = 127;
constexpr int kButtonCmdRightModify = 131;
constexpr int kButtonCmdRightDelete = 125;
constexpr int kButtonCmdRightPrint = 126;

const QString kRightCaption = QStringLiteral("权限检查");

} // namespace

CButtonCmd::CButtonCmd(CKvDiagnoseView *view)
    : m_view(view)
{
}

// Captions are compared byte for byte, so a button's text must equal one of these literals
// exactly; other captions do nothing. A null caption stops before the patient is looked up.
void CButtonCmd::ButtonClick(Block *block, Glyph *, const char *caption)
{
    PATIENT_ID_NAME patient;
    if (!caption || !GetSelectedPatient(TreatmentBus(), &patient, true) || !block)
        return;
    if (std::strcmp(caption, "新增") == 0)
        Add(block);
    else if (std::strcmp(caption, "修改") == 0)
        Modify(block);
    else if (std::strcmp(caption, "删除") == 0)
        Remove(block);
    else if (std::strcmp(caption, "打印") == 0) {
        if (CheckRight(TreatmentBus(), kButtonCmdRightPrint, true))
            Print(false);
    } else if (std::strcmp(caption, "预览") == 0)
        Print(true);
}

void CButtonCmd::BlockDBClick(Block *block, Glyph *glyph)
{
    ButtonClick(block, glyph, "修改");
}

// Without a page the result is -3, which is not a row position.
int CButtonCmd::Index(Block *block) const
{
    Page *page = m_view->GetPage();
    return page ? page->GetIndex(block) : -3;
}

// An empty id means there is no record behind the block: Modify then turns into Add, and Remove
// stops.
QString CButtonCmd::RecordId(Block *block) const
{
    CRecord *rows = m_view->GetRecord();
    return rows ? rows->GetRecord(Index(block), QStringLiteral("ID")) : QString();
}

void CButtonCmd::Add(Block *block)
{
    if (!CheckRight(TreatmentBus(), kRightAdd, true))
        return;
    // The second right is a restriction: a user who holds it is refused unless IsReturnVisitDoctor
    // is true.
    if (!IsReturnVisitDoctor(false) && CheckRight(TreatmentBus(), kRightOnlyOwnPatients, false)) {
        ShowMessageBox(QStringLiteral("对不起，您无此权限!"), kRightCaption);
        return;
    }
    Page *page = m_view->GetPage();
    // A block without a record, or a view without a page, gives row 0. Otherwise the new entry
    // goes behind the existing blocks, at 3 when the page size is 3.
    const int rowIndex = RecordId(block).isEmpty() || !page ? 0 : page->Size();
    if (openEntry)
        openEntry(QString(), rowIndex);
}

void CButtonCmd::Modify(Block *block)
{
    if (!CheckRight(TreatmentBus(), kButtonCmdRightModify, true))
        return;
    const QString id = RecordId(block);
    if (id.isEmpty()) {
        Add(block);
        return;
    }
    QString doctor, date;
    if (!RecordPageData::ReadOwner(id, &doctor, &date))
        return;
    if (!StaffMay<PM_STAFF_CAN_MODIFY>(doctor, date)) {
        ShowMessageBox(QStringLiteral("对不起，未通过权限范围检查，您无权修改此病历!"), kRightCaption);
        return;
    }
    if (openEntry)
        openEntry(id, Index(block));
}

// Asks the delete scope, not the modify scope: a user limited to deleting
// his own records must not delete others'.
void CButtonCmd::Remove(Block *block)
{
    if (!CheckRight(TreatmentBus(), kButtonCmdRightDelete, true))
        return;
    const QString id = RecordId(block);
    QString doctor;
    if (id.isEmpty() || !RecordPageData::ReadOwner(id, &doctor, nullptr))
        return;
    const int index = Index(block);
    // The date for the scope check comes from the row on display, while the doctor was read by
    // ReadOwner.
    const QString shownDate = m_view->GetRecord()->GetRecord(index, QStringLiteral("DvcJZRQ"));
    if (!StaffMay<PM_STAFF_CAN_DELETE>(doctor, shownDate)) {
        ShowMessageBox(QStringLiteral("对不起，未通过权限范围检查，您无权删除此病历!"), kRightCaption);
        return;
    }
    using TreatmentData::DeleteResult;
    // Gone is treated like Done, so the row leaves the view in both cases; other results leave it
    // in place.
    if (const DeleteResult deleted = DeleteRecordWaiting(m_view, id);
        deleted != DeleteResult::Done && deleted != DeleteResult::Gone)
        return;
    // The row has to go before the page is rebuilt from the rows, and the scroll size is worked
    // out last, from the new page.
    m_view->GetRecord()->DeleteRecord(index);
    m_view->RefreshPage(m_view->GetRecord());
    m_view->CalcScrollSize();
}

void CButtonCmd::Print(bool preview)
{
    CDlg_Print dialog(m_view);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The view has to know the choice made in the dialog before either kind of output starts.
    m_view->m_bPrintAll = dialog.m_nChoice;
    if (preview)
        m_view->PrintPreview();
    else
        m_view->PrintWithDialog();
}
