// Each data row keeps its package record as item data and its id as the
// name of the first cell.
#include "cdlg_package.h"

#include "cdlg_package_info.h"
#include "chargemodule.h"
#include "controltext.h"
#include "packagequeries.h"
#include "waitedwrite.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"

#include <QPushButton>

#include <memory>

namespace {

// Lists the charge packages in a grid and lets the user add, edit, delete and reorder them. Rows
// hold plain pointers to the records in the module's package cache, so cache and grid have to
// change together. Deleting and moving write to the table first and touch memory only when that
// succeeded. Adding and editing are left to CDlg_Package_Info, which saves the record and puts a
// new one into the cache; here only the row is updated. DoModal must run OnInitDialog before any
// handler, since the grid does not exist earlier.
const ListGridColumn kPackageColumns[] = {{"序号", 40}, {"收费组合", 0}};

struct Button {
    int id;
    const char *text;
    QRect rect;
    // Null for the exit button, which the constructor connects to reject instead.
    void (CDlg_Package::*handler)();
};

} // namespace

CDlg_Package::CDlg_Package(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("收费组合"));
    resize(520, 460);
    const Button buttons[] = {{1182, "新 增", QRect(10, 8, 80, 26), &CDlg_Package::OnAdd},
                              {1183, "修 改", QRect(95, 8, 80, 26), &CDlg_Package::OnEdit},
                              {3202, "删 除", QRect(180, 8, 80, 26), &CDlg_Package::OnDelete},
                              {2, "退 出", QRect(265, 8, 80, 26), nullptr},
                              {1092, "上    移", QRect(430, 60, 80, 26), &CDlg_Package::OnMoveUp},
                              {1093, "下    移", QRect(430, 95, 80, 26), &CDlg_Package::OnMoveDown}};
    for (const Button &button : buttons) {
        auto *control = new QPushButton(QString::fromUtf8(button.text), this);
        // Keeps Enter from pressing one of these buttons, which a dialog's push buttons would
        // otherwise allow.
        control->setAutoDefault(false);
        PlaceControl(m_controls, control, button.id, button.rect);
        if (button.handler)
            connect(control, &QPushButton::clicked, this, button.handler);
        else
            connect(control, &QPushButton::clicked, this, &QDialog::reject);
    }
}

// The manager is a plain pointer with no parent, so it is deleted by hand; it is null if
// OnInitDialog never ran.
CDlg_Package::~CDlg_Package() { delete m_gridMgr; }

int CDlg_Package::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDlg_Package::OnInitDialog()
{
    // The grid fills the space between the buttons: the upper row ends at y = 33, giving top 38,
    // and the move buttons start at x = 430, giving right 425.
    const int top = Control(1182)->geometry().bottom() + 5;
    const int right = Control(1092)->x() - 5;
    m_grid = new CGridCtrl(1, 2, 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(QPoint(10, top), QPoint(right, height() - 10)), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kPackageColumns);
    // The name column takes the rest of the width: a grid 416 wide gives 356, which with the 40 of
    // the first column leaves 20 spare.
    m_grid->SetColumnWidth(1, m_grid->width() - 60);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        // A double click on the header row must not open the editor for whichever row has the
        // focus.
        if (nm.code == NM_DBLCLK && nm.iRow >= m_grid->GetFixedRowCount())
            OnEdit();
    });
    for (CChargePackageRecord *package : m_module.Cache().GetPackages(true))
        SetPackageRow(package, -1);
    m_grid->Refresh();
}

void CDlg_Package::SetPackageRow(CChargePackageRecord *package, int row)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, QString::number(package->GetCode()));
    m_grid->SetItemText(row, 1, package->GetName());
    // The row does not own the record. Whoever deletes a package must remove its row as well, as
    // OnDelete does.
    m_grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(package));
    m_grid->SetCellName(row, 0, package->GetId());
}

CChargePackageRecord *CDlg_Package::PackageOf(int row) const
{
    return reinterpret_cast<CChargePackageRecord *>(m_grid->GetItemData(row, 0));
}

int CDlg_Package::FocusedDataRow() const
{
    const int row = m_grid->FocusRow();
    return row >= m_grid->GetFixedRowCount() && row < m_grid->GetRowCount() ? row : -1;
}

// A new package joins the cache when the editor stores it; else it goes.
void CDlg_Package::OnAdd()
{
    auto package = std::make_unique<CChargePackageRecord>();
    // The record's empty id is what tells the editor that the package is new.
    CDlg_Package_Info editor(m_module, package.get(), this);
    if (editor.DoModal() != QDialog::Accepted)
        return;
    // The editor has already put this pointer into the cache. Without the release, the unique_ptr
    // would delete a record that the cache and the row still use.
    SetPackageRow(package.release(), -1);
    m_grid->Refresh();
}

void CDlg_Package::OnEdit()
{
    const int row = FocusedDataRow();
    if (row < 0)
        return;
    CDlg_Package_Info editor(m_module, PackageOf(row), this);
    if (editor.DoModal() == QDialog::Accepted) {
        // The editor changed the record in place, so the same pointer now gives the new name.
        SetPackageRow(PackageOf(row), row);
        m_grid->Refresh();
    }
}

void CDlg_Package::OnDelete()
{
    const int row = FocusedDataRow();
    if (row < 0)
        return;
    CChargePackageRecord *package = PackageOf(row);
    const PFN_BUS_SEND busSend = m_module.BusSend();
    const QString id = package->GetId();
    // On failure the cache and the grid stay as they were.
    if (!WaitedWrite::RunBorrowing(this, busSend, [&] { return PackageQueries::Delete(busSend, id); }))
        return;
    // The pointer leaves the cache before the object is deleted, and its row goes right after,
    // before the grid is refreshed. The other rows keep their codes, so 1, 2, 3 without 2 shows 1
    // and 3.
    m_module.Cache().GetPackages(false).removeOne(package);
    delete package;
    m_grid->DeleteRow(row);
    m_grid->Refresh();
    ShowMessageBox(QStringLiteral("删除收费组合成功！"), windowTitle());
}

void CDlg_Package::OnMoveUp()
{
    const int row = FocusedDataRow();
    // Covers both the first data row and the -1 of no focus.
    if (row <= m_grid->GetFixedRowCount())
        return;
    SwapPackages(row, row - 1);
    m_grid->SetFocusCell(row - 1, 0);
}

void CDlg_Package::OnMoveDown()
{
    const int row = FocusedDataRow();
    if (row < 0 || row + 1 >= m_grid->GetRowCount())
        return;
    SwapPackages(row, row + 1);
    m_grid->SetFocusCell(row + 1, 0);
}

// The codes are exchanged in the table first; the rows then exchange their
// packages and the code column stays as it was.
void CDlg_Package::SwapPackages(int first, int second)
{
    CChargePackageRecord *a = PackageOf(first);
    CChargePackageRecord *b = PackageOf(second);
    const PFN_BUS_SEND busSend = m_module.BusSend();
    if (!WaitedWrite::RunBorrowing(this, busSend, [&] { return PackageQueries::SwapCodes(busSend, *a, *b); }))
        return;
    // Rows are rewritten from the records: if a had code 3 and b code 4, the first row now shows b
    // with 3 and the second a with 4.
    SetPackageRow(b, first);
    SetPackageRow(a, second);
    m_grid->Refresh();
    QList<CChargePackageRecord *> &cache = m_module.Cache().GetPackages(false);
    // Positions are looked up by pointer, as a grid row counts the header and is no cache index. A
    // package not found in the cache leaves its order alone.
    const qsizetype ia = cache.indexOf(a);
    const qsizetype ib = cache.indexOf(b);
    if (ia >= 0 && ib >= 0)
        cache.swapItemsAt(ia, ib);
}
