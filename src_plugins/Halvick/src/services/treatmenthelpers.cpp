/*
 * Decides whether the user may touch an object, turns the ticks of a branch picker into an SQL
 * condition, and tells the user how deletes and saves ended. A delete from a window keeps a fixed
 * order: the row is read, its log note is made from it, the row is deleted together with that
 * note, and the broadcast follows only on Done. The steps share one row, so none of them can be
 * moved ahead of the read.
 */
#include "treatmenthelpers.h"

#include "treatmentbus.h"

#include "messagebox.h"
#include "savewait.h"
#include "nettleby.h"
#include "nettlebydroplist.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "workername.h"
#include "systemtexts.h"

#include <QStandardItem>
#include <QStringList>

bool IsCurrentUser(const QString &workerId, bool prompt)
{
    if (workerId == CurrentUserId())
        return true;
    if (prompt)
        ShowMessageBox(QStringLiteral("对不起，您现在对该对象无权操作!"), QStringLiteral("权限检查"));
    return false;
}

bool IsReturnVisitDoctor(bool prompt)
{
    return IsCurrentUser(SelectedPatientLastDoctor(TreatmentBus()), prompt);
}

QString BuildSectionCondition(Nettleby *tree)
{
    // A null picker gives the same empty text as a picker with nothing ticked. Empty text is no
    // condition by itself, so it cannot be placed after WHERE unchecked.
    if (!tree)
        return QString();
    QStandardItem *root = tree->GetTree()->GetRootItem();
    if (root && tree->IsItemChecked(root))
        return QStringLiteral("1=1");
    QStringList ids;
    for (QStandardItem *item = tree->GetFirstCheckedItem(); item; item = tree->GetNextCheckedItem(item)) {
        // The item data is a raw value read back as a DOMAIN_ITEM pointer; items without data are
        // skipped.
        const auto *domain = reinterpret_cast<const DOMAIN_ITEM *>(tree->GetItemData(item));
        if (domain && domain->kind != 1)
            ids << domain->id;
    }
    return ids.isEmpty() ? QString() : QStringLiteral("section IN(%1)").arg(SqlQuoteList(ids));
}

QString TitleDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

TreatmentData::DeleteResult DeleteRecordWaiting(QWidget *window, const QString &recordId)
{
    using TreatmentData::DeleteResult;
    TreatmentData::DeletedRecord row;
    CSaveWait wait(window, TreatmentBus());
    DeleteResult deleted = wait.RunFor<DeleteResult>([&] { return TreatmentData::ReadRecordToDelete(recordId, row); },
                                                     {DeleteResult::Failed, DeleteResult::NoConnection});
    // Gone, Failed and NoConnection from the read skip the delete and reach the switch unchanged.
    if (deleted == DeleteResult::Done) {
        // The log line's names are asked here, on the interface thread.
        const QString note = TreatmentData::DeletedRecordNote(row);
        deleted = wait.RunFor<DeleteResult>([&] { return TreatmentData::DeleteRecordRow(row, note); },
                                            {DeleteResult::Failed, DeleteResult::NoConnection});
    }
    switch (deleted) {
    case DeleteResult::Done:
        TreatmentData::AnnounceDeletedRecord(row);
        break;
    case DeleteResult::Gone:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        break;
    case DeleteResult::Failed:
    case DeleteResult::NoConnection:
        ShowMessageBox(wait.FailureText(), QString());
        break;
    }
    return deleted;
}

bool ReportRecordWrite(CTableRecord::WriteResult written, const QString &failedText)
{
    switch (written) {
    case CTableRecord::WriteResult::Done:
        return true;
    case CTableRecord::WriteResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return false;
    case CTableRecord::WriteResult::Failed:
        ShowMessageBox(failedText, QString());
        return false;
    }
    // Reached only when written holds none of the three values above; it then counts as not
    // written.
    return false;
}

void KeepStoredWorker(WORKER_LIST &staff, const QString &stored)
{
    if (stored.isEmpty())
        return;
    // A worker already listed is not added again, so repeated calls leave one entry.
    for (const WORKER_ITEM &worker : staff) {
        if (worker.id == stored)
            return;
    }
    // With no name found the id itself is shown, so the entry is never blank.
    const QString name = GetWorkerName(TreatmentBus(), stored);
    staff.push_back({stored, name.isEmpty() ? stored : name});
}
