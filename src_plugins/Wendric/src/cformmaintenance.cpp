#include "cformmaintenance.h"

#include "devicemaintenancerecord.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "workername.h"

namespace {

enum Col {
    kTitle = 1, kDescription, kLevel, kPrincipal, kDateSend, kApprover, kState, kResult, kDateFinish, kCost,
    kDateRegist, kRegister
};

const CRegisterView::Column kColumns[] = {
    {"标题", 80, CRegisterView::CellKind::Text},
    {"详细描述", 160, CRegisterView::CellKind::Text},
    {"重要程度", 70, CRegisterView::CellKind::Choice},
    {"负责人", 60, CRegisterView::CellKind::Text},
    {"维修日期", 100, CRegisterView::CellKind::Date},
    {"批准人", 60, CRegisterView::CellKind::Text},
    {"当前状态", 70, CRegisterView::CellKind::Choice},
    {"维修结果", 100, CRegisterView::CellKind::Text},
    {"完成日期", 100, CRegisterView::CellKind::Date},
    {"维修费", 60, CRegisterView::CellKind::Text},
    {"录入日期", 100, CRegisterView::CellKind::Date},
    {"最后修改人", 80, CRegisterView::CellKind::ReadOnly},
};

const QStringList &Levels()
{
    static const QStringList levels = {QStringLiteral("非常紧急"), QStringLiteral("重要"), QStringLiteral("普通")};
    return levels;
}

const QStringList &States()
{
    static const QStringList states = {QStringLiteral("尚未维修"), QStringLiteral("修理中..."), QStringLiteral("维修完成")};
    return states;
}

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
    Build(QStringLiteral("器械维修"), QStringLiteral("请直接点击表格中的单元格进行录入或修改；维修日期为必填项；选中一行按删除键即可删除。"));
}

CFormMaintenance::~CFormMaintenance()
{
    SaveBeforeClosing(QStringLiteral("器械维修表格内容已改变, 是否要保存?"));
}

QString CFormMaintenance::GetLevelText(int index)
{
    return Levels().value(index);
}

int CFormMaintenance::GetLevelIndex(const QString &text)
{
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
    return kColumns;
}

QStringList CFormMaintenance::Choices(int col) const
{
    return col == kLevel ? Levels() : States();
}

QString CFormMaintenance::SelectByDate(const QDate &from, const QDate &to) const
{
    return CDeviceMaintenanceRecord::SelectByDate(from, to);
}

std::unique_ptr<CTableRecord> CFormMaintenance::NewRecord(IDbRecordset *recordset) const
{
    return std::make_unique<CDeviceMaintenanceRecord>(recordset);
}

QString CFormMaintenance::RowId(int row) const
{
    return Grid()->GetItemMemo(row, kTitle);
}

void CFormMaintenance::SetRowId(int row, const QString &id)
{
    Grid()->SetItemMemo(row, kTitle, id);
}

void CFormMaintenance::ShowRecord(int row, CTableRecord &record)
{
    auto &repair = static_cast<CDeviceMaintenanceRecord &>(record);
    CGridCtrl *grid = Grid();
    SetRowId(row, repair.GetId());
    grid->SetItemText(row, kTitle, repair.GetTitle());
    grid->SetItemText(row, kDescription, repair.GetDescription());
    grid->SetItemText(row, kLevel, GetLevelText(repair.GetLevel()));
    grid->SetItemText(row, kPrincipal, repair.GetPrincipal());
    SetCellDate(row, kDateSend, repair.GetDateSend());
    grid->SetItemText(row, kApprover, repair.GetApprover());
    grid->SetItemText(row, kState, GetStateText(repair.GetState()));
    grid->SetItemText(row, kResult, repair.GetResult());
    SetCellDate(row, kDateFinish, repair.GetDateFinish());
    grid->SetItemText(row, kCost, FormatAmount(repair.GetCost()));
    SetCellDate(row, kDateRegist, repair.GetDateRegist());
    grid->SetItemText(row, kRegister, GetWorkerName(m_busSend, repair.GetRegister()));
    if (repair.GetLevel() == kVeryUrgent) {
        for (int col = kTitle; col <= kRegister; ++col)
            grid->SetItemBkColour(row, col, kUrgentTint);
    }
}

// Empty optional dates are left out, so the stored ones stay.
void CFormMaintenance::TakeRow(int row, CTableRecord &record)
{
    auto &repair = static_cast<CDeviceMaintenanceRecord &>(record);
    CGridCtrl *grid = Grid();
    repair.SetTitle(grid->GetItemText(row, kTitle));
    repair.SetDescription(grid->GetItemText(row, kDescription));
    repair.SetDateSend(CellDate(row, kDateSend));
    repair.SetLevel(GetLevelIndex(grid->GetItemText(row, kLevel)));
    repair.SetPrincipal(grid->GetItemText(row, kPrincipal));
    repair.SetApprover(grid->GetItemText(row, kApprover));
    repair.SetState(GetStateIndex(grid->GetItemText(row, kState)));
    repair.SetResult(grid->GetItemText(row, kResult));
    if (const QString finished = CellDate(row, kDateFinish); !finished.isEmpty())
        repair.SetDateFinish(finished);
    if (const QString registered = CellDate(row, kDateRegist); !registered.isEmpty())
        repair.SetDateRegist(registered);
    repair.SetCost(grid->GetItemText(row, kCost).toDouble());
}
