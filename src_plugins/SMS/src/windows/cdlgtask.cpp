// See cdlgtask.h.
#include "cdlgtask.h"

#include "cdlgtasktype.h"
#include "smsdata.h"
#include "smsbutton.h"
#include "smsmodule.h"

#include "columnlimits.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keeps a grid of the automatic sending tasks and carries each change made there to the database,
// the module's lists and the other stations. A row is tied to its task by the id stored as the
// name of its first cell, and TaskOf resolves that id anew. An in-place edit travels from the
// grid's end-of-edit notice to SaveEdit, which writes a copy, then updates the task in memory and
// announces its id. In the other direction OnTaskEvent and DropRow bring rows in line with the
// lists. The constructor registers the dialog with the module and the destructor withdraws it.
enum TaskColumn { kTaskActive = 0, kTaskName = 1, kTaskText = 2, kTaskTime = 3, kTaskLastRun = 4 };
// The entries stand in the order of TaskColumn, whose values address the cells, so a column moved
// here must move there too.
const ListGridColumn kTaskColumns[] = {
    {"是否启用", 60}, {"任务名称", 150}, {"短信内容模板", 300}, {"自动执行时间", 85}, {"最近一次执行", 120},
};
constexpr int kRowHeight = 30;
const char kOn[] = "启用";
const char kOff[] = "停用";
const char kTitle[] = "提示";


} // namespace

CDlgTask::CDlgTask(CSmsModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("短信自动发送任务管理"));
    setObjectName(QStringLiteral("CDlgTask"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("自动发送任务列表")), 1);
    connect(AddSmsButton(bar, "新增任务", "addTask"), &QPushButton::clicked, this, &CDlgTask::AddTask);
    connect(AddSmsButton(bar, "修改任务", "editTask"), &QPushButton::clicked, this, &CDlgTask::EditTask);
    connect(AddSmsButton(bar, "删除任务", "deleteTask"), &QPushButton::clicked, this, &CDlgTask::DeleteTask);
    connect(AddSmsButton(bar, "清除最后一次执行时间", "clearLastRun"), &QPushButton::clicked, this, &CDlgTask::ClearLastRun);
    layout->addLayout(bar);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 775, 360), this, 2001);
    m_grid->setObjectName(QStringLiteral("tasks"));
    ListGrid::Setup(m_grid, &m_gridMgr, kTaskColumns);
    m_grid->SetEditable(true);
    // Each text column takes its length limit from the sms_template column that the edit is saved
    // to.
    for (const auto &[col, column] : {std::pair{kTaskName, "name"}, std::pair{kTaskText, "text"}, std::pair{kTaskTime, "time"}})
        m_grid->SetColumnMaxLength(col, CColumnLimits::MaxLengthOnBus(m_module.BusSend(), QStringLiteral("sms_template"),
                                                                      QString::fromLatin1(column)));
    m_grid->SetDefCellHeight(kRowHeight);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &CGridCtrl::notify, this, &CDlgTask::OnGridNotice);
    // The argument true asks for the automatic tasks; the template dialog makes the same call with
    // false.
    for (SMS_TASK *task : m_module.Lists().LoadSmsList(true))
        ShowTask(m_grid->InsertRow(QString()), task);
    m_grid->Refresh();
    resize(800, 420);
    // Registered last, when the grid exists and is filled, because OnTaskEvent and DropRow use
    // m_grid without a check.
    m_module.SetTaskManager(this);
}

CDlgTask::~CDlgTask()
{
    // The dialog lives on its opener's stack, so the module must not keep the pointer past this
    // point.
    m_module.SetTaskManager(nullptr);
}

// Writes the whole row from the task, so it serves a fresh row, a changed task and a row to be
// restored alike. An inactive task gets an empty first cell, not the word 停用, because SaveEdit
// reads an empty cell there as switched off.
void CDlgTask::ShowTask(int row, SMS_TASK *task)
{
    auto *cell = m_grid->SetCellType<CGridCellCombo>(row, kTaskActive);
    if (cell)
        cell->SetOptions({QString::fromUtf8(kOn), QString::fromUtf8(kOff)});
    m_grid->SetItemData(row, kTaskActive, reinterpret_cast<intptr_t>(task));
    // TaskOf and RowOf find the task and its row by this name; without it a row could be neither
    // saved nor updated.
    m_grid->SetCellName(row, kTaskActive, task->id);
    m_grid->SetItemText(row, kTaskActive, task->active ? QString::fromUtf8(kOn) : QString());
    m_grid->SetItemText(row, kTaskName, task->name);
    m_grid->SetItemText(row, kTaskText, task->text);
    m_grid->SetItemText(row, kTaskTime, task->time);
    m_grid->SetItemText(row, kTaskLastRun, task->lasttime);
    // The flag is added to the cell's present state so that its other flags survive. This time is
    // not for typing; ClearLastRun empties it.
    m_grid->SetItemState(row, kTaskLastRun, m_grid->GetItemState(row, kTaskLastRun) | GVIS_READONLY);
}

SMS_TASK *CDlgTask::TaskOf(int row) const
{
    // The row's object may have been freed by a deletion elsewhere: look it up by id.
    return m_module.Lists().FindSmsTask(m_grid->GetCellName(row, kTaskActive));
}

// Row 0 is the header. With a row count of 4 the tasks fill rows 1 to 3, and a focus on 0 or on no
// cell gives -1.
int CDlgTask::FocusTaskRow() const
{
    const int row = m_grid->GetFocusCell().row;
    return row >= 1 && row < m_grid->GetRowCount() ? row : -1;
}

void CDlgTask::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_ENDLABELEDIT && nm.iRow >= 1)
        SaveEdit(nm.iRow, nm.iColumn);
}

void CDlgTask::SaveEdit(int row, int col)
{
    SMS_TASK *task = TaskOf(row);
    if (!task)
        return;
    // Choosing 停用 leaves that word in the cell, which is not empty and would count as active
    // below. It is blanked first, so 停用 gives active = false and 启用 gives true.
    if (col == kTaskActive && m_grid->GetItemText(row, kTaskActive) == QString::fromUtf8(kOff))
        m_grid->SetItemText(row, kTaskActive, QString());
    // Working on a copy keeps the fields the grid does not edit, such as kind and lasttime, and
    // leaves the task in memory untouched if the write fails.
    SMS_TASK edited = *task;
    edited.active = !m_grid->GetItemText(row, kTaskActive).isEmpty();
    edited.name = m_grid->GetItemText(row, kTaskName);
    edited.text = m_grid->GetItemText(row, kTaskText);
    edited.time = m_grid->GetItemText(row, kTaskTime);
    // The grid tells the edit once its editor has closed; the task is found
    // again by its id after the wait, in which it may have gone.
    const QString id = task->id;
    CSaveWait wait(this, m_module.BusSend());
    // A result counts only if the database was reached; without a connection it becomes Failed
    // whatever UpdateTaskEntries returned.
    const CTableRecord::WriteResult saved = wait.RunWrite([&] {
        bool connected = false;
        const CTableRecord::WriteResult written = SmsData::UpdateTaskEntries(m_module.BusSend(), edited, &connected);
        return connected ? written : CTableRecord::WriteResult::Failed;
    });
    if (saved == CTableRecord::WriteResult::ChangedElsewhere) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        m_module.DropTask(id);   // deleted at another desk
        return;
    }
    if (saved != CTableRecord::WriteResult::Done) {
        ShowMessageBox(SmsData::FailureText(wait, QStringLiteral("数据保存不成功!")), windowTitle());
        OnTaskEvent(id);   // the row shows the stored task again
        return;
    }
    // Assigning into the object keeps its address, so pointers already held to it stay good.
    if (SMS_TASK *stored = m_module.Lists().FindSmsTask(id))
        *stored = edited;
    m_module.AnnounceTask(NET_SMS_TASK_CHANGED, id);
}

void CDlgTask::AddTask()
{
    CDlgTaskType dialog(m_module, this);
    dialog.exec();
}

void CDlgTask::EditTask()
{
    const int row = FocusTaskRow();
    SMS_TASK *task = row > 0 ? TaskOf(row) : nullptr;
    if (!task) {
        ShowMessageBox(QStringLiteral("请选择要修改的行"), windowTitle());
        return;
    }
    // The kind tells which module should open its settings for this task. CDlgTaskType sends the
    // same message with a null task to ask for a new one.
    BusSend<PM_SMS_EDIT_TASK>(m_module.BusSend(), task, task->kind);
}

void CDlgTask::DeleteTask()
{
    const int row = FocusTaskRow();
    SMS_TASK *task = row > 0 ? TaskOf(row) : nullptr;
    if (!task)
        return;
    if (!AskYesNo(QStringLiteral("您确实要删除: “%1”吗？").arg(task->name), QString::fromUtf8(kTitle)))
        return;
    // Copied because the announcement at the end still needs the id after the task has been
    // deleted.
    const QString id = task->id;
    CSaveWait wait(this, m_module.BusSend());
    // The database goes first: if it refuses, the row and the task in the list both stay as they
    // were.
    if (!wait.Run([&] { return SmsData::DeleteTemplateRow(m_module.BusSend(), id); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    m_grid->DeleteRow(row);
    m_grid->Refresh();
    m_module.Lists().DeleteTask(task);
    // Other stations find no row for the id and let the task go.
    m_module.AnnounceTask(NET_SMS_TASK_CHANGED, id);
}

void CDlgTask::ClearLastRun()
{
    const int row = FocusTaskRow();
    SMS_TASK *task = row > 0 ? TaskOf(row) : nullptr;
    if (!task)
        return;
    if (!AskYesNo(QStringLiteral("清除最后一次执行时间，将使该任务再次被执行，请谨慎操作！"), QString::fromUtf8(kTitle)))
        return;
    const QString id = task->id;
    CSaveWait wait(this, m_module.BusSend());
    // The stored time is cleared before the one in memory and the cell, so a failed save leaves
    // both showing the old run.
    if (!wait.Run([&] { return SmsData::ClearLastRun(m_module.BusSend(), id, nullptr); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    task->lasttime.clear();
    m_module.AnnounceTask(NET_SMS_TASK_CHANGED, task->id);
    m_grid->SetItemText(row, kTaskLastRun, QString());
    m_grid->Refresh();
}

int CDlgTask::RowOf(const QString &id) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, kTaskActive) == id)
            return row;
    }
    return -1;
}

// Adds a row if none shows the task yet, otherwise overwrites the existing one, including text
// typed but not saved. An id the lists no longer hold is ignored here; removing rows is DropRow's
// part.
void CDlgTask::OnTaskEvent(const QString &id)
{
    SMS_TASK *task = m_module.Lists().FindSmsTask(id);
    if (!task)
        return;
    int row = RowOf(id);
    if (row < 0)
        row = m_grid->InsertRow(QString());
    ShowTask(row, task);
    m_grid->Refresh();
}

// Touches the grid only and does nothing when no row shows the id.
void CDlgTask::DropRow(const QString &id)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}
