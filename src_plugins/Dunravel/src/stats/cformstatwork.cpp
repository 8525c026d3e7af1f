// See cformstatwork.h.
#include "cformstatwork.h"

#include "labcatalogue.h"
#include "labchoices.h"
#include "showorder.h"
#include "stagestatstore.h"
#include "statexport.h"

#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>

#include <cstdlib>

namespace {

// Fills one grid with the stage steps that match the filters and sums them in a last row. The base
// class calls OnInitialUpdate on the first show, which fills the two lists; nothing is queried
// until the button runs Query. Query rebuilds the rows between header row 0 and the total row, and
// FillTotals then reads the shown texts back. Each data row carries its order id as the name of
// its first cell, which is how OnGridNotify finds the order to show.
constexpr int kWorkRightRegister = 991;
constexpr int kWorkStageTermClass = 40;

// Indexed by Column in the constructor, so the entries must keep the order and number of that
// enum.
const ListGridColumn kWorkColumns[] = {{"登记人", 70}, {"日期", 75}, {"患者", 75},   {"修复体", 110},   {"流程", 70},
                                       {"牙位", 101},  {"数量", 40}, {"备注", 100}, {"开始时间", 140}};

using WorkPlace = CLabStatForm::Place;

// The tops of 10 here and of 6 and 8 in the constructor lie close enough for Arrange to put all
// the filters in one row. The 2025 entry only moves the label the base class already made.
const WorkPlace kWorkLabels[] = {
    {0, "日期从", {10, 10, 44, 22}}, {0, "到", {170, 10, 16, 22}}, {0, "登记人", {302, 10, 44, 22}},
    {0, "流程", {460, 10, 30, 22}},  {2025, "", {10, 42, 600, 20}},
};

} // namespace

CFormStatWork::CFormStatWork(QWidget *parent)
    : CLabStatForm("流程统计", "CFormStatWork", parent)
{
    AddLabels(kWorkLabels);
    const WorkPlace dates[] = {{1142, nullptr, {56, 8, 108, 24}}, {1148, nullptr, {188, 8, 108, 24}}};
    AddDates(dates);
    const WorkPlace lists[] = {{1105, nullptr, {348, 8, 104, 24}}, {2105, nullptr, {492, 8, 104, 24}}};
    AddLists(lists);
    AddButton({1144, "统 计", {606, 6, 70, 26}}, [this] { Query(); });
    AddButton({1145, "导出Excel", {682, 6, 84, 26}}, [this] { ExportExcel(); });
    CreateGrid(kColumnCount, 0);
    for (int col = 0; col < kColumnCount; ++col)
        ListGrid::SetHeaderCell(m_grid, col, kWorkColumns[col].header, kWorkColumns[col].width);
    connect(m_grid, &CGridCtrl::notify, this, &CFormStatWork::OnGridNotify);
}

// Stages by name: a step keeps the name it was registered with.
void CFormStatWork::OnInitialUpdate()
{
    QComboBox *stages = Combo(2105);
    // This entry carries no data, while each stage below carries its own name as data, the value
    // Query filters by.
    stages->addItem(QStringLiteral("全部"));
    for (const QString &name : LabChoices::TermNames(m_busSend, kWorkStageTermClass))
        stages->addItem(name, name);
    stages->setCurrentIndex(0);
    WORKER_LIST registrars;
    BusSend<PM_STAFF_LIST_WITH_RIGHT>(m_busSend, kWorkRightRegister, &registrars);
    LabChoices::FillFilterWorkers(Combo(1105), registrars);
}

void CFormStatWork::Query()
{
    const QDate begin = static_cast<QDateEdit *>(Control(1142))->date();
    const QDate end = static_cast<QDateEdit *>(Control(1148))->date();
    if (!begin.isValid() || !end.isValid())
        return;
    SetTitle(QStringLiteral("日期从%1到%2，流程情况汇总表：")
                 .arg(begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd"))));
    QList<StageStep> steps;
    if (!StageStatStore::Query(m_busSend, begin, end, LabChoices::ChosenId(Combo(1105)), LabChoices::ChosenId(Combo(2105)), steps))
        return;
    // Cutting to the header first drops the old rows, so the former total row does not lend its
    // texts to a step. Three steps then give five rows: header 0, steps 1 to 3, total 4.
    m_grid->SetRowCount(1);
    m_grid->SetRowCount(int(steps.size()) + 2);
    for (int i = 0; i < steps.size(); ++i)
        FillRow(i + 1, steps[i]);
    m_grid->SetItemText(TotalRow(), kWorker, QStringLiteral("合计"));
    m_grid->SetCellName(TotalRow(), kTeeth, QString());
    FillTotals();
}

void CFormStatWork::FillRow(int row, const StageStep &step)
{
    m_grid->SetItemText(row, kWorker, GetWorkerName(m_busSend, step.worker));
    // The id is kept in the cell because the step list ends with Query and a header sort can move
    // rows away from their list position.
    m_grid->SetCellName(row, kWorker, step.task);
    m_grid->SetItemText(row, kDate, step.date);
    m_grid->SetItemText(row, kPatient, step.patName);
    m_grid->SetItemText(row, kProduct, LabCatalogue::GetTaskTermName(step.product, 1));
    m_grid->SetItemText(row, kStage, step.stage);
    m_grid->SetCellType<CGridCellTeech>(row, kTeeth);
    m_grid->SetCellName(row, kTeeth, step.pos);
    m_grid->SetItemText(row, kQuantity, QString::asprintf("%.0f", step.quantity));
    m_grid->SetItemText(row, kNote, step.note);
    m_grid->SetItemText(row, kBegin, step.timeBegin);
}

// The quantity total adds the rounded texts shown.
void CFormStatWork::FillTotals()
{
    const int total = TotalRow();
    double quantity = 0;
    // Two steps of 1.4 each show as 1, so the total is 2 and agrees with the column, where the
    // exact sum would show 3.
    for (int row = 1; row < total; ++row)
        quantity += std::atof(m_grid->GetItemText(row, kQuantity).toLatin1().constData());
    // The header is row 0, so the total row's index less one is the number of steps: 3 for total
    // row 4, and 0 when nothing was found.
    m_grid->SetItemText(total, kStage, QString::number(total - 1));
    m_grid->SetItemText(total, kQuantity, QString::asprintf("%.0f", quantity));
    m_grid->Refresh();
}

void CFormStatWork::ExportExcel()
{
    StatExport::ExportWithTeeth(m_grid, m_mgr, kTeeth);
}

void CFormStatWork::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // The header and the total row have no order. While only the header exists TotalRow() is 0, so
    // every row is turned away.
    if (nm.code != LVN_ITEMCHANGED || nm.iRow < 1 || nm.iRow >= TotalRow())
        return;
    const QString orderId = m_grid->GetCellName(nm.iRow, kWorker);
    const QString patient = StageStatStore::PatientOfOrder(m_busSend, orderId);
    if (!patient.isEmpty())
        ShowOrderOfPatient(m_busSend, patient, orderId);
}
