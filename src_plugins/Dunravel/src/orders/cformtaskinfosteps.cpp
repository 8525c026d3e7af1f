// The process steps of the shown order in the view's step grid: the next
// stage registered, cells changed in place, steps deleted, and the order's
// current stage following the newest step on this desk's own echo.
#include "cformtaskinfo.h"

#include "labchoices.h"
#include "ordernotice.h"
#include "orderstepstore.h"
#include "taskworkrecord.h"

#include "checkright.h"
#include "columnlimits.h"
#include "formatamount.h"
#include "gridcellcombo.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <functional>

namespace {

// Drives the step grid of the shown order, where a cell's text is what the user sees and its name
// carries the value behind it. A step added or deleted here goes to the database first and is then
// announced; OnStepRecord receives the announcement and brings the grid into line. Cell edits take
// another path: OnStepNotify keeps the starting value, WriteStepCell checks and stores the new
// one, and PutBackStepCell restores the cell when that fails. Database writes run inside a
// CSaveWait, so whatever they need from the grid is read beforehand.
constexpr int kStepRightAdd = 991;
constexpr int kStepRightDelete = 998;
constexpr int kStageTermClass = 40;
// A step's quantity: a count of units, shown whole.
constexpr AmountRule kStepQuantityRule = AmountRule::Quantity();

// The values serve as grid column indexes counted from 0, so their order must match the grid's
// layout. FillStepRow also loops from kStepTime to kStepNote and relies on these two being first
// and last.
enum StepColumn { kStepTime, kStepStage, kStepTeeth, kStepQuantity, kStepShade, kStepWorker, kStepNote };

// Column 6 of the grid writes note, 4 color, 1 stage: the names are ours.
const char *StepTextColumn(int col)
{
    // Time, teeth, quantity and worker have no entry here and yield null, so a caller must deal
    // with those columns before it uses the result as a column name.
    switch (col) {
    case kStepStage:
        return "stage";
    case kStepShade:
        return "color";
    case kStepNote:
        return "note";
    default:
        return nullptr;
    }
}

// A step's quantity follows its teeth: one a tooth.
double StepTeethCount(const QString &pos)
{
    // Each tooth takes three characters of pos, and the integer division drops an incomplete
    // group: 9 characters give 3, 7 give 2, and an empty pos gives 0.
    return static_cast<double>(pos.size() / 3);
}

} // namespace

// The step cells refuse as typed what their columns would refuse at the write.
void CFormTaskInfo::TakeStepColumnRules()
{
    m_steps->SetColumnAmountRule(kStepQuantity, kStepQuantityRule);
    for (int col : {kStepTime, kStepStage, kStepShade, kStepNote}) {
        // The time column is named here because StepTextColumn returns null for it.
        const char *column = col == kStepTime ? "Time_begin" : StepTextColumn(col);
        m_steps->SetColumnMaxLength(col, CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("task_work"),
                                                                      QString::fromLatin1(column)));
    }
}

// Looks for the id that FillStepRow stored as the name of the time cell, starting below the fixed
// rows. Returns -1 when the step has no row, which callers must test for because another desk may
// have deleted it.
int CFormTaskInfo::StepRow(const QString &stepId) const
{
    for (int row = m_steps->GetFixedRowCount(); row < m_steps->GetRowCount(); ++row) {
        if (m_steps->GetCellName(row, kStepTime) == stepId)
            return row;
    }
    return -1;
}

// Inserts a row for the step when row is negative, otherwise refreshes the given row. Besides the
// visible texts it stores the values other methods read back through GetCellName: step id under
// time, section under stage, pos under teeth and worker id under shade.
void CFormTaskInfo::FillStepRow(CTaskWorkRecord &step, int row)
{
    // The step id and section are set only on insertion; a refresh keeps them, so the row stays
    // findable by StepRow.
    if (row < 0) {
        row = m_steps->InsertRow(QString());
        m_steps->SetCellName(row, kStepTime, step.GetId());
        m_steps->SetCellName(row, kStepStage, step.GetValue(QStringLiteral("section")));
    }
    const QString begin = step.GetValue(QStringLiteral("Time_begin"));
    m_steps->SetItemText(row, kStepTime, begin);
    m_steps->SetItemText(row, kStepStage, step.GetStage());
    m_steps->SetCellType<CGridCellTeech>(row, kStepTeeth);
    // The teeth cell holds pos in its name, not its text; WriteStepCell and the quantity
    // calculation read it from there.
    m_steps->SetCellName(row, kStepTeeth, step.GetValue(QStringLiteral("pos")));
    m_steps->SetItemText(row, kStepQuantity, QString::asprintf("%.0f", step.GetQuantity()));
    m_steps->SetItemText(row, kStepShade, step.GetValue(QStringLiteral("color")));
    // The shade cell's name holds the worker's id because the worker cell shows only the name.
    // DeleteStep needs the id for its staff scope check.
    m_steps->SetCellName(row, kStepShade, step.GetWorker());
    m_steps->SetItemText(row, kStepWorker, GetWorkerName(m_busSend, step.GetWorker()));
    m_steps->SetItemText(row, kStepNote, step.GetValue(QStringLiteral("note")));
    const bool allowed = LabChoices::StaffMayChange(m_busSend, step.GetWorker(), begin);
    // The worker cell is read-only for everybody; the other cells are locked only when the staff
    // scope denies a change to this worker's step.
    for (int col = kStepTime; col <= kStepNote; ++col)
        m_steps->SetItemState(row, col, !allowed || col == kStepWorker ? GVIS_READONLY : 0);
}

// Gathers everything the new step needs, stores it and announces its id. The stage is the phrase
// that follows the stage of the last row.
void CFormTaskInfo::AddStep()
{
    if (m_order.GetId().isEmpty() || !CheckRight(m_busSend, kStepRightAdd, true))
        return;
    const int last = m_steps->GetRowCount() - 1;
    // With only fixed rows in the grid there is no previous stage, and NextStage then starts at
    // the first phrase.
    const QString previous = last >= m_steps->GetFixedRowCount() ? m_steps->GetItemText(last, kStepStage) : QString();
    m_order.SetValue(QStringLiteral("stage"), previous);
    const QString stage = OrderStepStore::NextStage(LabChoices::TermNames(m_busSend, kStageTermClass), previous);
    QString worker;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &worker);
    const QString patName = OrderStepStore::StepPatientName(m_busSend, m_order);
    // Worker, patient name and time are fetched before the wait begins, which leaves only database
    // work for the function passed to it.
    const QDateTime now = HostNow(m_busSend);
    QString stepId;
    CSaveWait wait(this, m_busSend);
    // The new id doubles as the success flag: AddStep returns an empty one when nothing was
    // stored, and then nothing is announced.
    if (!wait.Run([&] {
            stepId = OrderStepStore::AddStep(m_busSend, m_order, patName, stage, worker, now);
            return !stepId.isEmpty();
        })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    // The row comes with the echo.
    OrderNotice::Announce(m_busSend, NET_LABORDER_STEP_ADDED, OrderNotice::Pack({stepId}, m_order.GetId()));
}

// Asks for confirmation, checks the general right and then the staff scope of the chosen step, and
// only then deletes. A successful deletion is announced, and the row is removed in OnStepRecord.
void CFormTaskInfo::DeleteStep()
{
    if (m_order.GetId().isEmpty())
        return;
    const int row = m_steps->FocusRow();
    // The focus can be on a fixed row or on no valid row at all, and neither names a step.
    if (row < m_steps->GetFixedRowCount() || row >= m_steps->GetRowCount()) {
        ShowMessageBox(QStringLiteral("请选中一条流程！"), QStringLiteral("提示"));
        return;
    }
    const QString time = m_steps->GetItemText(row, kStepTime);
    // The right is checked only after a Yes, because the || stops at the first true condition.
    if (ShowMessageBox(QStringLiteral("确定要删除流程: %1 吗？").arg(time), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            != QMessageBox::Yes
        || !CheckRight(m_busSend, kStepRightDelete, true))
        return;
    // The shade cell's name is the worker id put there by FillStepRow, so the scope is checked
    // against the step's owner and its start time.
    if (!LabChoices::StaffMayChange(m_busSend, m_steps->GetCellName(row, kStepShade), time)) {
        ShowMessageBox(QStringLiteral("您无权删除该流程！"), QStringLiteral("提示"));
        return;
    }
    const QString stepId = m_steps->GetCellName(row, kStepTime);
    using StepWrite = OrderStepStore::StepWrite;
    CSaveWait wait(this, m_busSend);
    const StepWrite deleted =
        wait.RunFor<StepWrite>([&] { return OrderStepStore::DeleteStep(m_busSend, stepId); }, {StepWrite::Failed});
    if (deleted == OrderStepStore::StepWrite::Failed) {
        // Without server trouble the wait has no fitting reason to show, so the general failure
        // text is used.
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                       QStringLiteral("提示"));
        return;
    }
    if (deleted == OrderStepStore::StepWrite::Gone) {
        // Deleted at another desk: only this view is behind.
        m_steps->DeleteRow(row);
        m_steps->Refresh();
        return;
    }
    OrderNotice::Announce(m_busSend, NET_LABORDER_STEP_DELETED,
                          OrderNotice::Pack({stepId, m_steps->GetCellName(row, kStepStage)}, m_order.GetId()));
}

// Applies one step announcement to the grid. A deletion needs only the step id, while other events
// must belong to the shown order and have the step read afresh from the database.
void CFormTaskInfo::OnStepRecord(const NET_RECORD &record, bool localEcho)
{
    const uint16_t event = NetEventCode(record.flags);
    // Field 0 is the step id in each step payload. A deletion carries the section in field 1,
    // where an added step has the order id as its tail, so the deletion is handled before the
    // order comparison below.
    const QString stepId = OrderNotice::Field(record, 0, 1);
    if (event == NET_LABORDER_STEP_DELETED) {
        const int row = StepRow(stepId);
        if (row >= 0) {
            m_steps->DeleteRow(row);
            m_steps->Refresh();
        }
        return;
    }
    // The empty check matters because a payload without a tail also gives an empty field, which
    // would equal the id of a view showing no order.
    if (OrderNotice::Field(record, 1, 1) != m_order.GetId() || m_order.GetId().isEmpty())
        return;
    CTaskWorkRecord step;
    if (!OrderStepStore::ReadStep(m_busSend, stepId, step))
        return;
    if (event == NET_LABORDER_STEP_ADDED)
        FillStepRow(step, -1);
    else if (!localEcho && StepRow(stepId) >= 0)
        FillStepRow(step, StepRow(stepId));
    m_steps->Refresh();
    if (!localEcho)
        return;
    // This desk's own new step moves the order's stage.
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return OrderStepStore::WriteOrderStage(m_busSend, step); })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    OrderNotice::Announce(m_busSend, NET_LABORDER_STAGE_CHANGED, OrderNotice::Pack({step.GetTask()}, step.GetStage()));
}

// The grid tells the end of an edit once the cell's editor has closed; the
// write waits for the server, and rows may come and go meanwhile: the step
// is found again by its id after it.
void CFormTaskInfo::OnStepNotify(const NM_GRIDVIEW &nm)
{
    // Events from fixed rows concern no step.
    if (nm.iRow < m_steps->GetFixedRowCount())
        return;
    const QString stepId = m_steps->GetCellName(nm.iRow, kStepTime);
    if (nm.code == GVN_BEGINLABELEDIT) {
        // The start value is keyed by step id and column, not by row, so it can still be found if
        // rows move during the write. Text and name are both kept because a teeth edit changes the
        // name.
        m_stepEditStart.insert({stepId, nm.iColumn}, {m_steps->GetItemText(nm.iRow, nm.iColumn),
                                                       m_steps->GetCellName(nm.iRow, nm.iColumn)});
        if (nm.iColumn != kStepStage && nm.iColumn != kStepShade)
            return;
        // Stage and shade cells become combo boxes on their first edit; later edits reuse the cell
        // but load the option list again.
        auto *choice = m_steps->GetCellAs<CGridCellCombo>(nm.iRow, nm.iColumn);
        if (!choice)
            choice = m_steps->SetCellType<CGridCellCombo>(nm.iRow, nm.iColumn);
        if (choice) {
            choice->SetOptions(nm.iColumn == kStepStage ? m_stageNames : m_shadeNames);
            choice->SetStyle(CGridCellCombo::DropDown);
        }
        return;
    }
    if (nm.code != GVN_ENDLABELEDIT)
        return;
    const bool written = WriteStepCell(nm.iRow, nm.iColumn);
    // The start value may be dropped only after WriteStepCell, since PutBackStepCell reads it from
    // there on failure.
    m_stepEditStart.remove({stepId, nm.iColumn});
    const int row = StepRow(stepId);
    if (!written || row < 0)
        return;
    if (nm.iColumn == kStepTeeth) {
        // WriteStepTeeth has already stored the matching quantity in the same statement; this
        // brings the quantity cell level with it.
        m_steps->SetItemText(row, kStepQuantity, QString::asprintf("%.0f", StepTeethCount(m_steps->GetCellName(row, kStepTeeth))));
        m_steps->Refresh();
    }
    if (nm.iColumn == kStepStage && row == m_steps->GetRowCount() - 1)
        OrderNotice::Announce(m_busSend, NET_LABORDER_STAGE_CHANGED,
                              OrderNotice::Pack({m_order.GetId()}, m_steps->GetItemText(row, kStepStage)));
}

// A cell whose value was not stored shows the step as it began the edit
// again; a step deleted at another desk leaves the grid.
void CFormTaskInfo::PutBackStepCell(const QString &stepId, int col, bool gone)
{
    // The row may have disappeared during the wait, and then there is nothing to restore.
    const int row = StepRow(stepId);
    if (row < 0)
        return;
    if (gone) {
        m_steps->DeleteRow(row);
    } else if (const auto start = m_stepEditStart.constFind({stepId, col}); start != m_stepEditStart.cend()) {
        m_steps->SetItemText(row, col, start->first);
        m_steps->SetCellName(row, col, start->second);
    }
    m_steps->Refresh();
}

// A typed quantity is read by the shared parser and written from the number;
// every text goes quoted. False when nothing was written.
bool CFormTaskInfo::WriteStepCell(int row, int col)
{
    const QString stepId = m_steps->GetCellName(row, kStepTime);
    const QString text = m_steps->GetItemText(row, col);
    using StepWrite = OrderStepStore::StepWrite;
    std::function<StepWrite()> write;
    switch (col) {
    case kStepTime: {
        const QString time = text.trimmed();
        // An empty time is accepted, as is one with or without seconds. Anything else, such as a
        // month 13, is put back without reaching the database.
        if (!time.isEmpty() && !QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
            && !QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm")).isValid()) {
            ShowMessageBox(QStringLiteral("输入的日期、时间格式不正确，请修改！"), QStringLiteral("提示"));
            PutBackStepCell(stepId, col, false);
            return false;
        }
        write = [this, stepId, time] { return OrderStepStore::WriteStepText(m_busSend, stepId, "Time_begin", time); };
        break;
    }
    case kStepTeeth: {
        // Both values are captured by copy in the write below, so it does not touch the grid while
        // the wait runs.
        const QString pos = m_steps->GetCellName(row, kStepTeeth);
        const double quantity = StepTeethCount(pos);
        write = [this, stepId, pos, quantity] { return OrderStepStore::WriteStepTeeth(m_busSend, stepId, pos, quantity); };
        break;
    }
    case kStepQuantity: {
        const std::optional<double> quantity = ParseAmount(text.trimmed(), kStepQuantityRule);
        if (!quantity) {
            ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
            PutBackStepCell(stepId, col, false);
            return false;
        }
        write = [this, stepId, value = *quantity] { return OrderStepStore::WriteStepQuantity(m_busSend, stepId, value); };
        break;
    }
    // The worker cell is read-only and has no write of its own.
    case kStepWorker:
        return false;
    // Only stage, shade and note arrive here, the three columns for which StepTextColumn gives a
    // name.
    default:
        write = [this, stepId, column = StepTextColumn(col), text] {
            return OrderStepStore::WriteStepText(m_busSend, stepId, column, text);
        };
        break;
    }
    // The order stays painted while the step's write waits for the server.
    CTaskWorkRecord captions;   // names a text too long for its column as the grid shows it
    CSaveWait wait(this, m_busSend, &captions);
    const StepWrite written = wait.RunFor<StepWrite>(write, {StepWrite::Failed});
    if (written == StepWrite::Done)
        return true;
    // Gone means the statement ran but found no row, so the user is told of a change elsewhere and
    // the row is removed instead of restored.
    ShowMessageBox(written == StepWrite::Gone ? QString::fromUtf8(SystemText::kChangedElsewhere) : wait.FailureText(),
                   QStringLiteral("提示"));
    PutBackStepCell(stepId, col, written == StepWrite::Gone);
    return false;
}
