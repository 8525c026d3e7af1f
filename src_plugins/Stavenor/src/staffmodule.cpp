// Life cycle, lookups and pick dialogs of the staff register; the staff
// lists and permission checks are the staff scope's.
#include "staffmodule.h"

#include "checkright.h"
#include "dlg_worker.h"
#include "dlgpickone.h"
#include "navbutton.h"
#include "trace.h"
#include "workerrecord.h"
#include "workerreplacement.h"
#include "workerupgrade.h"
#include "messagebox.h"

#include <QByteArray>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include "recordsetlease.h"

namespace {

constexpr int kRightStaffManagement = 605;
constexpr uint16_t kCommandStaffEditor = 1;
constexpr int kTableVersion = 15;   // last step 15; a table at 16 is no longer offered

const char kStaffManagement[] = "员工管理";
const char kScopeGroup[] = "权限范围";

const RIGHT_ITEM kRights[] = {
    {kRightStaffManagement, kStaffManagement, 6, "管理功能"},
    {1862, "查看员工工作范围限本人所在域", 18, kScopeGroup},
    {1882, "统计范围限本人所在门店", 18, kScopeGroup},
    {1871, "新增员工工作范围限本人", 18, kScopeGroup},
    {1867, "修改员工工作范围限本人", 18, kScopeGroup},
    {1869, "删除员工工作范围限本人", 18, kScopeGroup},
    {1890, "修改、删除时间范围限当天", 18, kScopeGroup},
    {1863, "统计范围限本人", 18, kScopeGroup},
    {1880, "统计时间范围限当天", 18, kScopeGroup},
};

// The menu button's picture: two people.
QPixmap StaffButtonPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 70, 120), 1.2));
    p.setBrush(QColor(120, 170, 220));
    p.drawEllipse(QRectF(17, 5, 10, 10));
    p.drawRoundedRect(QRectF(14, 16, 16, 12), 5, 5);
    // The second figure is drawn last so that it stands in front: the bodies overlap between x 14
    // and 19.
    p.setBrush(QColor(70, 130, 200));
    p.drawEllipse(QRectF(5, 8, 11, 11));
    p.drawRoundedRect(QRectF(2, 20, 17, 10), 5, 5);
    return pixmap;
}

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// One cached field of the worker with that id; empty or 0 for an unknown id.
template <typename T>
void CStaffModule::Answer(const char *id, T *out, T WORKER_CACHE_ITEM::*field) const
{
    // A null argument leaves the caller's variable untouched, whereas an unknown id overwrites it
    // with T{}, so an old value never passes for an answer.
    if (!id || !out)
        return;
    const auto worker = m_cache.Find(Text(id));
    *out = worker ? *worker.*field : T{};
}

CStaffModule::CStaffModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_scope(busSend, m_cache)
{
    Trace("STAVENOR.DLL Initializing!\n");
}

CStaffModule::~CStaffModule()
{
    Trace("STAVENOR.DLL Terminating!\n");
}

// Never refuses. The descriptor and its prototype go to the table registry,
// which keeps and finally deletes them.
void CStaffModule::OnHostInit()
{
    RegisterRights();
    // This is the class whose terms the batch dialog lists. The struct is a local, so the receiver
    // must be done with it when the call returns, unlike the descriptor below, which is allocated
    // to outlive this method.
    TERM_CLASS departments{45, "科室"};
    BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &departments, 0);
    // The result is not tested: without a recordset the cache stays as it is and the start goes
    // on.
    LoadWorkerCache();

    auto *desc = new TABLE_DESC;
    desc->record = new CWorkerRecord;
    desc->version = kTableVersion;
    desc->caption = "员工信息";
    desc->flags = 338;
    BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CStaffModule::RegisterRights()
{
    for (const RIGHT_ITEM &right : kRights) {
        // The table is const, so each entry goes out as a copy that lives for one turn of the
        // loop; the receiver cannot keep its address. The texts it points to are static and stay
        // valid.
        RIGHT_ITEM copy = right;
        BusSend<PM_RIGHT_REGISTER>(m_busSend, &copy, 0);
    }
}

// A user who is not cached yet was added after the start (on a new database
// the first staff member comes with the first login), so the cache is read
// again before anyone asks for his name.
void CStaffModule::OnUserLogin()
{
    const QString userId = m_scope.UserId();
    if (!userId.isEmpty() && !m_cache.Find(userId))
        LoadWorkerCache();
    // Runs after the cache read, so that the message can show names, and before the check below,
    // so that pending replacements go on even when the user gets no menu button.
    FinishLeftOverReplacements();

    if (!OffersNavEntry(m_busSend, kRightStaffManagement))
        return;
    // Owner and command are the pair that OnHostCommand compares when the button is used, so both
    // places must keep the same values.
    const NAV_ITEM button{.text = kStaffManagement, .tooltip = kStaffManagement, .bitmap = nullptr, .owner = m_self,
                          .group = 3, .command = kCommandStaffEditor};
    AddNavButton(m_busSend, NAV_BAR_MENU, button, StaffButtonPicture());
}

void CStaffModule::FinishLeftOverReplacements()
{
    QList<WorkerReplacement::Pending> pending;
    // A failed read and an empty list both end here without a message, so a normal login shows
    // nothing.
    if (!WorkerReplacement::ReadPending(m_busSend, pending) || pending.isEmpty())
        return;
    QStringList told;
    // Follow does the actual work inside this expression, and its result becomes one line of the
    // message. The loop has no early exit, so one replacement's outcome does not keep the next
    // from being tried.
    for (const WorkerReplacement::Pending &replacement : pending)
        told << WorkerReplacement::OutcomeText(CachedName(replacement.oldId), CachedName(replacement.newId),
                                               WorkerReplacement::Follow(m_busSend, replacement.oldId, replacement.newId));
    ShowMessageBox(QStringLiteral("上次未完成的员工替换已继续：\n") + told.join(QLatin1Char('\n')),
                   QStringLiteral("员工信息"));
}

QString CStaffModule::CachedName(const QString &id) const
{
    const auto worker = m_cache.Find(id);
    // An id missing from the cache stands in for the name, so the message still tells which worker
    // is meant.
    return worker ? worker->name : id;
}

void CStaffModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Both must match: command 1 with another module as owner is ignored.
    if (owner != m_self || command != kCommandStaffEditor)
        return;
    // The right is checked at each command, independently of whether the login offered the button.
    if (!CheckRight(m_busSend, kRightStaffManagement, true))
        return;
    // The editor holds a reference to this same cache, so its changes show at once in the lookups
    // below. exec blocks until the editor closes, which keeps the local dialog alive long enough.
    CDlg_Worker dialog(m_busSend, m_cache);
    dialog.exec();
}

void CStaffModule::OnTableUpgrade(const char *table, int32_t *version)
{
    // The table name is compared without regard to case, so "Worker" is accepted as well. For
    // another table, or without a recordset, *version keeps the value it came with; otherwise it
    // goes in as the present version and takes what UpgradeWorkerTable returns.
    if (!table || !version || qstricmp(table, "worker") != 0)
        return;
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    *version = UpgradeWorkerTable(recordset, *version);
}

// The sender reloads its own cache before it sends, so the local echo is ignored.
void CStaffModule::OnNetReceived(const NET_RECORD *record, intptr_t localEcho)
{
    if (record && localEcho == 0 && NetEventCode(record->flags) == NET_STAFF_LIST_CHANGED)
        LoadWorkerCache();
}

void CStaffModule::OnGetName(const char *id, QString *name)
{
    Answer(id, name, &WORKER_CACHE_ITEM::name);
}

void CStaffModule::OnGetSection(const char *id, QString *section)
{
    Answer(id, section, &WORKER_CACHE_ITEM::section);
}

void CStaffModule::OnGetBranch(const char *id, QString *branch)
{
    Answer(id, branch, &WORKER_CACHE_ITEM::branch);
}

void CStaffModule::OnGetSort(const char *id, int32_t *sort)
{
    Answer(id, sort, &WORKER_CACHE_ITEM::sort);
}

void CStaffModule::OnGetPhones(const char *id, QString *phones)
{
    Answer(id, phones, &WORKER_CACHE_ITEM::phone);
    // The caller passes an array of two strings: phone in the first, mobile in the second. The
    // null test comes before the addition because nullptr + 1 would no longer be caught by the
    // check in Answer. An unknown id empties both.
    Answer(id, phones ? phones + 1 : nullptr, &WORKER_CACHE_ITEM::mobile);
}

void CStaffModule::OnGetUserSection(QString *section)
{
    if (section)
        *section = m_scope.UserSection();
}

void CStaffModule::OnGetUserName(QString *name)
{
    if (name)
        *name = m_scope.UserName();
}

void CStaffModule::OnListActive(int mask, WORKER_LIST *list)
{
    if (list)
        m_scope.ListActive(mask, list);
}

void CStaffModule::OnListForEntry(int mask, WORKER_LIST *list)
{
    if (list)
        m_scope.ListForEntry(mask, list);
}

void CStaffModule::OnListByDomain(const STAFF_DOMAIN_QUERY *query, WORKER_LIST *list)
{
    if (query && query->domainId && list)
        m_scope.ListByDomain(*query, list);
}

void CStaffModule::OnListWithRight(int right, WORKER_LIST *list)
{
    if (list)
        m_scope.ListWithRight(right, list);
}

void CStaffModule::OnGetScopeCondition(const char *column, QString *condition)
{
    if (column && condition)
        *condition = m_scope.ScopeCondition(Text(column));
}

// Like the two checks after it, this turns a bool into 1 or 0 and writes nothing when a pointer is
// null, so the sender's initial value then stands as the answer.
void CStaffModule::OnSectionAllowed(const char *branchId, int32_t *allowed)
{
    if (branchId && allowed)
        *allowed = m_scope.SectionAllowed(Text(branchId)) ? 1 : 0;
}

void CStaffModule::OnCanModify(const RECORD_STAMP *stamp, int32_t *allowed)
{
    if (stamp && allowed)
        *allowed = m_scope.CanModify(*stamp) ? 1 : 0;
}

void CStaffModule::OnCanDelete(const RECORD_STAMP *stamp, int32_t *allowed)
{
    if (stamp && allowed)
        *allowed = m_scope.CanDelete(*stamp) ? 1 : 0;
}

// Flag 0x1000 makes no difference. Without a pick the selection stays.
void CStaffModule::OnPickInCombo(int, QComboBox *combo)
{
    if (!combo)
        return;
    CDlgPickOne dialog(m_cache, combo, nullptr);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenId().isEmpty())
        return;
    // The dialog returns an id, not a position, so the item is searched for again. If several
    // items carry the id, the first is selected; items without a worker are skipped.
    for (int i = 0; i < combo->count(); ++i) {
        const WORKER_ITEM *item = CDlgPickOne::ComboWorker(combo, i);
        if (item && item->id == dialog.ChosenId()) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// The dialog shows even without an out variable; a cancel leaves it as it was.
void CStaffModule::OnPick(int mask, QString *chosenId)
{
    CDlgPickOne dialog(m_cache, mask, nullptr);
    if (dialog.exec() == QDialog::Accepted && chosenId)
        *chosenId = dialog.ChosenId();
}

// Returns false only when no recordset could be had, and the cache then keeps its former rows.
// True does not mean that rows were found. The table is read completely into a list before Merge,
// so the cache is not touched while reading is under way.
bool CStaffModule::LoadWorkerCache()
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return false;
    const QList<WORKER_CACHE_ITEM> rows = CWorkerCache::ReadRows(recordset);
    m_cache.Merge(rows);
    return true;
}

