/*
 * Small helpers for the treatment windows: permission checks against the logged-in user, the SQL
 * condition for the ticked sections, a title date, the message after a deletion, and staff lists
 * that keep a worker already stored on a record.
 */
#include "treatmenthelpers.h"

#include "treatmentbus.h"

#include "messagebox.h"
#include "nettleby.h"
#include "nettlebydroplist.h"
#include "selectedpatient.h"
#include "sqlquote.h"
#include "workername.h"
#include "systemtexts.h"

#include <QStandardItem>
#include <QStringList>

namespace {
constexpr char kChangedElsewhere[] = "该记录已被其他工作站修改或删除，请刷新后重试！";
}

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

// An empty result means nothing usable was ticked, whereas 1=1 means all sections; a caller must
// tell the two apart before adding the text to a query.
QString BuildSectionCondition(Nettleby *tree)
{
    if (!tree)
        return QString();
    QStandardItem *root = tree->GetTree()->GetRootItem();
    if (root && tree->IsItemChecked(root))
        return QStringLiteral("1=1");
    QStringList ids;
    for (QStandardItem *item = tree->GetFirstCheckedItem(); item; item = tree->GetNextCheckedItem(item)) {
        const auto *domain = reinterpret_cast<const DOMAIN_ITEM *>(tree->GetItemData(item));
        // Items of kind 1 add no id of their own, even when ticked.
        if (domain && domain->kind != 1)
            ids << domain->id;
    }
    return ids.isEmpty() ? QString() : QStringLiteral("section IN(%1)").arg(SqlQuoteList(ids));
}

QString TitleDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

bool ReportRecordDeletion(TreatmentData::DeleteResult deleted)
{
    switch (deleted) {
    case TreatmentData::DeleteResult::Done:
        return true;
    // The record is no longer there, so the user is told but the caller goes on as after a
    // deletion of its own.
    case TreatmentData::DeleteResult::Gone:
        ShowMessageBox(QString::fromUtf8(kChangedElsewhere), QString());
        return true;
    case TreatmentData::DeleteResult::Failed:
        ShowMessageBox(QString::fromUtf8(SystemText::kOperationFailed), QString());
        return false;
    // No message is shown here, unlike for a failed delete.
    case TreatmentData::DeleteResult::NoConnection:
        return false;
    }
    return false;
}

// Without this entry a list of active staff could not show the stored worker. If no name is found,
// the id stands in for it.
void KeepStoredWorker(WORKER_LIST &staff, const QString &stored)
{
    if (stored.isEmpty())
        return;
    for (const WORKER_ITEM &worker : staff) {
        if (worker.id == stored)
            return;
    }
    const QString name = GetWorkerName(TreatmentBus(), stored);
    staff.push_back({stored, name.isEmpty() ? stored : name});
}
