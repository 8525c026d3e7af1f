/*
 * Turns the receipts of a period into a grid of doctors against chosen charge items. The chosen
 * ids in m_items shape the header, and the header in turn steers the figures: its second line
 * holds a category id and a sum mark in every item slot, and each queried figure is placed by
 * comparing it with these. A run therefore reads the filters, rebuilds the header, queries, adds
 * one line per doctor and adds the totals last. Cells are addressed by line and slot, so both
 * layouts share the same code.
 */
#include "cformfee.h"

#include "cdlgsetfeestatisticoption.h"
#include "chargemodule.h"
#include "feestatoptions.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "trace.h"

#include <QHash>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr intptr_t kFeeSumSlot = 1;   // item data of subtotal and medicine slotCount
// A new install counts no item until its 设置 ticks some: only 合计 0.00 would show.
const char kNoCountedItems[] = "还没有要统计的收费项目，只能显示合计：请点击“设置”，勾选需要统计的收费小项。";
constexpr int kFeeSumSlotWidth = 70;

} // namespace

// The order matters at the end: the header is built from m_items and from the layout radio
// buttons, so both must be ready before ResetStatisticGrid.
CFormFee::CFormFee(QWidget *parent)
    : CCategoryStatView(QStringLiteral("分类统计"), parent)
{
    AddCommonFilters(false);
    connect(AddButton(1144, QStringLiteral("统计")), &QPushButton::clicked, this, &CFormFee::OnStatistics);
    connect(AddButton(1120, QStringLiteral("设置")), &QPushButton::clicked, this, &CFormFee::OnSettings);
    AddOutputButtons(QStringLiteral("导出到Excel"));
    AddRadio(3049, QStringLiteral("横排格式"))->setChecked(true);
    AddRadio(3050, QStringLiteral("竖排格式"));
    EndFilterRow();
    LoadStatisticItems();
    ResetStatisticGrid();
    m_grid->AutoSize();
}

void CFormFee::LoadStatisticItems()
{
    CRecordsetLease rs(m_busSend);
    // Without a connection the previous choice stays in force.
    if (!rs)
        return;
    m_items = FeeStatOptions::TickedIds(rs.Get(), FeeStatOptions::kCountedSet);
}

void CFormFee::OnSettings()
{
    // Mode 0 edits the same set that LoadStatisticItems reads. The grid on screen keeps its old
    // slots until the next run.
    CDlgSetFeeStatisticOption dialog(m_module, 0, this);
    if (dialog.exec() == QDialog::Accepted)
        LoadStatisticItems();
}

// The label is what the user sees, and it also identifies an item slot. The cell name holds the
// category id, shared by a subtotal and its items; the item data tells them apart, kFeeSumSlot for
// a sum and 0 for an item.
int CFormFee::AddItemSlot(const QString &label, const QString &name, intptr_t data)
{
    const int slot = AddSlot();
    SetAt(1, slot, label);
    m_grid->SetCellName(Row(1, slot), Col(1, slot), name);
    m_grid->SetItemData(Row(1, slot), Col(1, slot), data);
    return slot;
}

void CFormFee::ResetStatisticGrid()
{
    // Set first, because Row, Col and SetAt translate line and slot through it.
    m_horizontal = Horizontal();
    m_grid->DeleteAllItems();
    m_grid->SetRowCount(2);
    m_grid->SetColumnCount(2);
    m_grid->SetFixedRowCount(2);
    m_grid->SetFixedColumnCount(2);
    for (int line = 0; line < 2; ++line)
        for (int slot = 0; slot < 2; ++slot)
            m_grid->SetItemFormat(Row(line, slot), Col(line, slot), ListGrid::kHeaderFormat);
    SetAt(0, 0, QStringLiteral("医生"));
    // The doctor and total captions each span both header lines, as they have no items below them.
    MergeAt(0, 0, 1, 0);
    SetAt(0, 1, QStringLiteral("合计"));
    MergeAt(0, 1, 1, 0);
    BuildItemHeader();
}

// Each top-level category with its chosen items of the local price list,
// a subtotal slot first; then medicine when chosen.
void CFormFee::BuildItemHeader()
{
    CChargeCache &cache = m_module.Cache();
    const QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    for (CCategoryRecord *category : cache.GetCategories(true)) {
        if (!category->GetParent().isEmpty())
            continue;
        int start = -1;
        int last = -1;
        for (CStandardRecord *standard : standards) {
            if (!m_items.contains(standard->GetId()) || !cache.IsCategoryUnder(standard->GetCategory(), category->GetId()))
                continue;
            // The subtotal slot is made when the first chosen item turns up, so a category without
            // any gets no slot. With two items the subtotal is slot 2 and the items 3 and 4; the
            // category name then goes to slot 2 and is merged over last - start = 2 further slots.
            if (start < 0)
                start = AddItemSlot(QStringLiteral("小计"), category->GetId(), kFeeSumSlot);
            last = AddItemSlot(standard->GetName(), category->GetId(), 0);
        }
        if (start < 0)
            continue;
        SetAt(0, start, category->GetName());
        MergeAt(0, start, 0, last - start);
    }
    // Medicine has no item slots, so its single slot carries the sum mark and counts towards the
    // doctor's total directly.
    if (m_items.contains(FeeStatOptions::kMedicineId))
        AddItemSlot(QStringLiteral("药品"), FeeStatOptions::kMedicineId, kFeeSumSlot);
}

void CFormFee::OnStatistics()
{
    CategoryStatQueries::Request request;
    // Nothing has been cleared yet, so an invalid date leaves the grid as it was.
    if (!ReadRequest(request))
        return;
    if (m_module.IsHeadOffice())
        request.condition = StatisticScope::StaffCondition(m_busSend, "receipt.Server");
    else {
        request.condition = QStringLiteral("receipt.section='' and ")
                            + StatisticScope::StaffCondition(m_busSend, "receipt.Server");
        request.ownBranch = true;
    }
    ResetStatisticGrid();
    QHash<QString, QList<CategoryStatQueries::ItemFigure>> figures;
    {
        CRecordsetLease rs(m_busSend);
        // Without a connection figures stays empty, and the doctors are still listed, each with a
        // total of zero.
        if (rs)
            figures = CategoryStatQueries::DoctorItems(rs.Get(), request);
    }
    WORKER_LIST doctors;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
    // Lines come from the staff list, not from the figures: a doctor without receipts gets a line,
    // and figures of someone not on the list are not shown.
    for (const WORKER_ITEM &doctor : doctors)
        AddDoctorFigures(doctor, figures.value(doctor.id));
    AddTotalsLine(2);
    m_grid->AutoSize();
    // Follows AutoSize, which would otherwise replace these widths. Sum slots are columns only in
    // the horizontal layout.
    if (m_horizontal) {
        for (int col = 2; col < m_grid->GetColumnCount(); ++col)
            if (m_grid->GetItemData(1, col) == kFeeSumSlot)
                m_grid->SetColumnWidth(col, kFeeSumSlotWidth);
    }
    m_grid->Refresh();
    if (m_items.isEmpty())
        ShowMessageBox(QString::fromUtf8(kNoCountedItems), QStringLiteral("分类统计"));
}

// Works in two passes: figures go into their item slots while adding up per category, then the sum
// slots and the doctor's total are written from those category sums.
void CFormFee::AddDoctorFigures(const WORKER_ITEM &doctor, const QList<CategoryStatQueries::ItemFigure> &figures)
{
    const int line = AddLine(doctor.name);
    const int slotCount = SlotCount();
    QHash<QString, double> byCategory;
    for (const CategoryStatQueries::ItemFigure &figure : figures) {
        const bool medicine = figure.category == FeeStatOptions::kMedicineId;
        for (int slot = 2; slot < slotCount; ++slot) {
            const int row = Row(1, slot), col = Col(1, slot);
            if (m_grid->GetCellName(row, col) != figure.category)
                continue;
            if (medicine ? m_grid->GetItemData(row, col) != kFeeSumSlot : TextAt(1, slot) != figure.name)
                continue;
            const double cell = NumberAt(line, slot) + figure.sum;
            SetAt(line, slot, Format(cell));
            // Reached only when a slot matched, so a figure for an item that was not chosen counts
            // neither in the subtotal nor in the total.
            byCategory[figure.category] += figure.sum;
            if (m_horizontal)
                Trace("_DB_:%d,%d:%.2f, cellId:%s,idCat:%s,cellName:%s,pcsName:%s", line, slot, figure.sum,
                      qPrintable(figure.category), qPrintable(figure.category), qPrintable(TextAt(1, slot)),
                      qPrintable(figure.name));
            break;
        }
    }
    // Only sum slots enter the total, or items would count twice. Items of 30 and 20 in one
    // category and medicine of 15 give a subtotal of 50, medicine 15 and a total of 65.
    double total = 0;
    for (int slot = 2; slot < slotCount; ++slot) {
        const int row = Row(1, slot), col = Col(1, slot);
        if (m_grid->GetItemData(row, col) != kFeeSumSlot)
            continue;
        const auto found = byCategory.constFind(m_grid->GetCellName(row, col));
        // A category without figures for this doctor keeps a blank subtotal.
        if (found == byCategory.constEnd())
            continue;
        SetAt(line, slot, Format(found.value()));
        total += found.value();
    }
    SetAt(line, 1, Format(total));
}
