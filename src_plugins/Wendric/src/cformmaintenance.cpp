/*
 * Supplies a general register view with what it needs for instrument repairs: the columns, the
 * date query, the record class and the copying between a grid row and a CDeviceMaintenanceRecord.
 * Importance and state are stored as positions in two fixed lists; ShowRecord turns them into text
 * and TakeRow turns the text back into positions. The row's table id travels beside the visible
 * text, through SetRowId and RowId.
 */
#include "cformmaintenance.h"

#include "devicemaintenancerecord.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "workername.h"

namespace {

// Numbering starts at 1 while kMaintenanceColumns is indexed from 0: kMaintenanceTitle (1) is
// described by entry 0, kMaintenanceRegister (12) by entry 11. A column added to one must be added
// at the same place in the other.
enum MaintenanceCol {
    kMaintenanceTitle = 1, kMaintenanceDescription, kMaintenanceLevel, kMaintenancePrincipal, kMaintenanceDateSend, kMaintenanceApprover, kMaintenanceState, kMaintenanceResult, kMaintenanceDateFinish, kMaintenanceCost,
    kMaintenanceDateRegist, kMaintenanceRegister
};

const CRegisterView::Column kMaintenanceColumns[] = {
    {"标题", 80, CRegisterView::CellKind::Text},
    {"详细描述", 160, CRegisterView::CellKind::Text},
    {"重要程度", 70, CRegisterView::CellKind::Choice},
    {"负责人", 60, CRegisterView::CellKind::Text},
    {"维修日期", 100, CRegisterView::CellKind::Date},
    {"批准人", 60, CRegisterView::CellKind::Text},
    {"当前状态", 70, CRegisterView::CellKind::Choice},
    {"维修结果", 100, CRegisterView::CellKind::Text},
    {"完成日期", 100, CRegisterView::CellKind::Date},
    {"维修费", 60, CRegisterView::CellKind::Amount},
    {"录入日期", 100, CRegisterView::CellKind::Date},
    {"最后修改人", 80, CRegisterView::CellKind::ReadOnly},
};

// The position in this list is the value stored in the level field, so reordering or inserting
// entries changes the meaning of saved rows. New levels belong at the end.
const QStringList &Levels()
{
    static const QStringList levels = {QStringLiteral("非常紧急"), QStringLiteral("重要"), QStringLiteral("普通")};
    return levels;
}

// As with Levels, the position is what gets stored: "维修完成" is saved as state 2.
const QStringList &States()
{
    static const QStringList states = {QStringLiteral("尚未维修"), QStringLiteral("修理中..."), QStringLiteral("维修完成")};
    return states;
}

// Index of "非常紧急" in Levels; the two must stay in step, or ShowRecord tints the wrong rows.
constexpr int kVeryUrgent = 0;
const QColor kUrgentTint(255, 220, 220);

} // namespace

CFormMaintenance::CFormMaintenance(QWidget *parent)
    : CFormMaintenance(nullptr, parent)
{
}

CFormMaintenance::CFormMaintenance(PFN_BUS_SEND busSend, QWidget *parent)
    : CRegisterView(busSend, parent)
{
    // Called from this constructor's body, where virtual calls already reach the overrides below;
    // in the base constructor they would not.
    Build(QStringLiteral("器械维修"), QStringLiteral("请直接点击表格中的单元格进行录入或修改；维修日期为必填项；选中一行按删除键即可删除。"));
}

CFormMaintenance::~CFormMaintenance()
{
    // Runs while the object is still a CFormMaintenance, so that virtual calls made during the
    // save, such as TakeRow, still reach this class.
    SaveBeforeClosing(QStringLiteral("器械维修表格内容已改变, 是否要保存?"));
}

QString CFormMaintenance::GetLevelText(int index)
{
    // QList::value returns an empty string for an index outside the list, so -1 shows as a blank
    // cell, and GetLevelIndex turns that blank into -1 again.
    return Levels().value(index);
}

int CFormMaintenance::GetLevelIndex(const QString &text)
{
    // The match is exact and case-sensitive: "重要" gives 1, while a text that differs by even one
    // space gives -1.
    return int(Levels().indexOf(text));
}

QString CFormMaintenance::GetStateText(int index)
{
    return States().value(index);
}

int CFormMaintenance::GetStateIndex(const QString &text)
{
    return int(States().indexOf(text));
}

std::span<const CRegisterView::Column> CFormMaintenance::Columns() const
{
    return kMaintenanceColumns;
}

QStringList CFormMaintenance::Choices(int col) const
{
    // Level and state are the two Choice columns, so whatever is not the level gets the states. A
    // third Choice column would need its own branch here.
    return col == kMaintenanceLevel ? Levels() : States();
}

QString CFormMaintenance::SelectByDate(const QDate &from, const QDate &to) const
{
    return CDeviceMaintenanceRecord::SelectByDate(from, to);
}

std::unique_ptr<CTableRecord> CFormMaintenance::NewRecord(IDbRecordset *recordset) const
{
    // The casts in ShowRecord and TakeRow are unchecked and rely on this being the record type.
    return std::make_unique<CDeviceMaintenanceRecord>(recordset);
}

QString CFormMaintenance::RowId(int row) const
{
    // Must read the same cell and the same slot that SetRowId writes. The memo is separate from
    // the title text, so editing the title leaves the id alone.
    return Grid()->GetItemMemo(row, kMaintenanceTitle);
}

void CFormMaintenance::SetRowId(int row, const QString &id)
{
    Grid()->SetItemMemo(row, kMaintenanceTitle, id);
}

void CFormMaintenance::ShowRecord(int row, CTableRecord &record)
{
    auto &repair = static_cast<CDeviceMaintenanceRecord &>(record);
    CGridCtrl *grid = Grid();
    SetRowId(row, repair.GetId());
    grid->SetItemText(row, kMaintenanceTitle, repair.GetTitle());
    grid->SetItemText(row, kMaintenanceDescription, repair.GetDescription());
    grid->SetItemText(row, kMaintenanceLevel, GetLevelText(repair.GetLevel()));
    grid->SetItemText(row, kMaintenancePrincipal, repair.GetPrincipal());
    SetCellDate(row, kMaintenanceDateSend, repair.GetDateSend());
    grid->SetItemText(row, kMaintenanceApprover, repair.GetApprover());
    grid->SetItemText(row, kMaintenanceState, GetStateText(repair.GetState()));
    grid->SetItemText(row, kMaintenanceResult, repair.GetResult());
    SetCellDate(row, kMaintenanceDateFinish, repair.GetDateFinish());
    grid->SetItemText(row, kMaintenanceCost, FormatAmount(repair.GetCost()));
    SetCellDate(row, kMaintenanceDateRegist, repair.GetDateRegist());
    grid->SetItemText(row, kMaintenanceRegister, GetWorkerName(m_busSend, repair.GetRegister()));
    // Tests the stored index, not the displayed text, and colours columns 1 to 12, the whole width
    // of the table.
    if (repair.GetLevel() == kVeryUrgent) {
        for (int col = kMaintenanceTitle; col <= kMaintenanceRegister; ++col)
            grid->SetItemBkColour(row, col, kUrgentTint);
    }
}

// Empty optional dates are left out, so the stored ones stay; an entry date
// never typed is the day the row is saved.
void CFormMaintenance::TakeRow(int row, CTableRecord &record)
{
    auto &repair = static_cast<CDeviceMaintenanceRecord &>(record);
    CGridCtrl *grid = Grid();
    repair.SetTitle(grid->GetItemText(row, kMaintenanceTitle));
    repair.SetDescription(grid->GetItemText(row, kMaintenanceDescription));
    repair.SetDateSend(CellDate(row, kMaintenanceDateSend));
    // A blank or unlisted text is stored as -1, the record's value for "none".
    repair.SetLevel(GetLevelIndex(grid->GetItemText(row, kMaintenanceLevel)));
    repair.SetPrincipal(grid->GetItemText(row, kMaintenancePrincipal));
    repair.SetApprover(grid->GetItemText(row, kMaintenanceApprover));
    repair.SetState(GetStateIndex(grid->GetItemText(row, kMaintenanceState)));
    repair.SetResult(grid->GetItemText(row, kMaintenanceResult));
    if (const QString finished = CellDate(row, kMaintenanceDateFinish); !finished.isEmpty())
        repair.SetDateFinish(finished);
    // Three cases: a date in the cell wins; with an empty cell a date already in the record is
    // kept; with neither, the current date from HostNow is written as ISO text.
    if (const QString registered = CellDate(row, kMaintenanceDateRegist); !registered.isEmpty())
        repair.SetDateRegist(registered);
    else if (repair.GetDateRegist().isEmpty())
        repair.SetDateRegist(HostNow(m_busSend).date().toString(Qt::ISODate));
    repair.SetCost(CellAmount(row, kMaintenanceCost));
}
