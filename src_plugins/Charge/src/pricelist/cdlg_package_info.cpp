// The items are rows of the grid: the standard's id kept as the name cell's
// name, the quantity as typed in the one editable column.
#include "cdlg_package_info.h"

#include "chargemodule.h"
#include "chargepackagerecord.h"
#include "controltext.h"
#include "newrowid.h"
#include "packagequeries.h"
#include "savepass.h"
#include "waitedwrite.h"

#include "ashgrove.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Edits one charge package: a category list of standards on the left, the chosen ones as grid rows
// on the right. A double click in the list adds a row, the delete button removes the focused one,
// and only the quantity can be typed. While the dialog is open the rows are the sole copy of the
// items: LoadItems parses them from the package's detail text, and OnOK builds that text again
// from the rows. The package object is the caller's; a new one also joins the module's cache once
// it has been saved.
constexpr int kPackageInfoRegistrationFee = 1;   // category type not offered
// Used for filling, editing and reading back the quantity, so it must match the position of "数量"
// in the column table below.
constexpr int kQuantityColumn = 2;
const ListGridColumn kPackageInfoItemColumns[] = {{"收费项目名称", 150}, {"单位", 50}, {"数量", 50}, {"单价", 100}};

} // namespace

// Whether the package is new is decided here, from its empty id, and remembered. The id can't be
// asked later, because OnOK assigns one before the first save.
CDlg_Package_Info::CDlg_Package_Info(CChargeModule &module, CChargePackageRecord *package, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_package(package)
    , m_isNew(package->GetId().isEmpty())
    , m_list(new CAshgrove(this))
{
    setWindowTitle(QStringLiteral("收费组合"));
    resize(640, 480);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    place(new QLabel(QStringLiteral("收费项目"), this), 2081, QRect(10, 8, 200, 20));
    place(m_list, 1043, QRect(10, 30, 200, 440));
    m_list->SubclassDlgItem(1043, this);
    place(new QLabel(QStringLiteral("收费组合名称"), this), 3020, QRect(220, 8, 90, 22));
    place(new QLineEdit(this), 2078, QRect(310, 8, 250, 22));
    place(new QLabel(QStringLiteral("收费组合包含以下收费项目(数量可修改)"), this), 3053, QRect(220, 36, 410, 20));
    auto *remove = new QPushButton(QStringLiteral("删除一收费项目"), this);
    place(remove, 3202, QRect(220, 446, 120, 26));
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    place(save, 1, QRect(450, 446, 80, 26));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    place(cancel, 2, QRect(540, 446, 80, 26));
    cancel->setAutoDefault(false);
    remove->setAutoDefault(false);
    // The list reports other events through the same signal; only a double click adds the selected
    // line.
    connect(m_list, &CAshgrove::notify, this, [this](int, int code) {
        if (code == CAshgrove::DblClkCode)
            OnAddStandard(m_list->GetCurSel());
    });
    connect(remove, &QPushButton::clicked, this, &CDlg_Package_Info::OnDeleteItem);
    connect(save, &QPushButton::clicked, this, &CDlg_Package_Info::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlg_Package_Info::~CDlg_Package_Info() { delete m_gridMgr; }

int CDlg_Package_Info::DoModal()
{
    OnInitDialog();
    return exec();
}

// The order matters: ShowViewOnly moves the label from which CreateGrid takes the grid's place,
// and LoadItems needs the grid to exist.
void CDlg_Package_Info::OnInitDialog()
{
    if (m_bViewOnly)
        ShowViewOnly();
    else
        FillStandards();
    CreateGrid();
    if (!m_isNew) {
        SetControlText(Control(2078), m_package->GetName());
        LoadItems();
    }
}

// The list and everything that changes the package go; the rest moves left.
void CDlg_Package_Info::ShowViewOnly()
{
    // With the list 200 wide the shift is 202, so the name label goes from x = 220 to 18 and its
    // box from 310 to 108. The dialog shrinks from 640 to 448.
    const int shift = m_list->width() + 2;
    for (int id : {1043, 3202, 1, 2081})
        Control(id)->hide();
    for (int id : {3020, 2078, 3053})
        Control(id)->move(Control(id)->x() - shift, Control(id)->y());
    resize(width() - (m_list->width() - 8), height());
}

void CDlg_Package_Info::FillStandards()
{
    const bool open = m_module.Options().bFeeOpen;
    QList<CCategoryRecord *> &categories = m_module.Cache().GetCategories(true);
    // All categories are added first, so they appear in cache order and even when they hold no
    // standard.
    for (CCategoryRecord *category : categories) {
        if (category->GetType() != kPackageInfoRegistrationFee)
            m_list->AddCategory(category->GetName());
    }
    for (CStandardRecord *standard : m_module.Standards().GetStandards()) {
        CCategoryRecord *category = m_module.Cache().FindCategory(standard->GetCategory());
        // Skips standards whose category is not in the cache or is a registration fee. The latter
        // has no heading in the list, as the loop above left it out.
        if (!category || category->GetType() == kPackageInfoRegistrationFee)
            continue;
        const QString caption = category->GetName();
        // Both values go into one arg call, so a "%2" inside a standard's name is not taken for
        // the price's place. A price of 12.5 is shown as ￥12.50.
        const int index = m_list->AddCategoryItem(
            caption, QStringLiteral("%1    ￥%2").arg(standard->GetName(), QString::asprintf("%.2f", standard->GetPrice())));
        // OnAddStandard gets the standard back from this pointer, by category name and index
        // within the category.
        m_list->SetCategoryItemData(caption, index, reinterpret_cast<intptr_t>(standard));
        m_list->SetCategoryState(caption, open);
    }
}

void CDlg_Package_Info::CreateGrid()
{
    // The grid hangs below the caption label and takes its width: normally from (220, 56) to (629,
    // 440), which ends above the buttons at 446.
    const QRect above = Control(3053)->geometry();
    m_grid = new CGridCtrl(1, 4, 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(QPoint(above.left(), above.bottom() + 1), QPoint(above.right(), height() - 40)), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, kPackageInfoItemColumns);
    // View-only locks the whole grid; otherwise AddItemRow still locks every column but the
    // quantity.
    m_grid->SetEditable(!m_bViewOnly);
    m_grid->SetColumnAmountRule(kQuantityColumn, AmountRule::Quantity(2));
}

void CDlg_Package_Info::LoadItems()
{
    for (const PackageItem &item : PackageQueries::ParseDetail(m_package->GetDetail())) {
        // An item whose standard can't be found gets no row. As OnOK writes only what the rows
        // hold, a save then leaves it out of the detail.
        if (CStandardRecord *standard = m_module.Standards().FindStandard(item.standardId))
            AddItemRow(standard, item.quantity);
    }
    m_grid->Refresh();
}

// Shared by loading and adding. Name, unit and price are taken from the standard as it is now;
// only the id and the quantity are read back on save.
void CDlg_Package_Info::AddItemRow(CStandardRecord *standard, const QString &quantity)
{
    const int row = m_grid->InsertRow(standard->GetName());
    m_grid->SetCellName(row, 0, standard->GetId());
    m_grid->SetItemText(row, 1, standard->GetUnit());
    m_grid->SetItemText(row, kQuantityColumn, quantity);
    m_grid->SetItemText(row, 3, QString::asprintf("%.2f", standard->GetPrice()));
    // The read-only flag is added to the state a cell already has, so its other flags survive.
    for (int col : {0, 1, 3})
        m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
    m_grid->SetItemBkColour(row, kQuantityColumn, QColor(201, 236, 250));
}

void CDlg_Package_Info::OnAddStandard(int line)
{
    // Category headings are lines too but carry no standard; a negative line means nothing is
    // selected.
    if (line < 0 || m_list->IsCategory(line))
        return;
    const QString caption = m_list->GetCategoryName(line, true);
    auto *standard = reinterpret_cast<CStandardRecord *>(m_list->GetCategoryItemData(caption, m_list->GetCategoryItemIndex(line)));
    if (!standard)
        return;
    // A new row starts with quantity 1. No check is made for a standard already listed, so adding
    // it twice gives two rows.
    AddItemRow(standard, QStringLiteral("1"));
    m_grid->Refresh();
}

void CDlg_Package_Info::OnDeleteItem()
{
    const int row = m_grid->FocusRow();
    // Without this check the header row, or a focus outside the rows, would reach DeleteRow.
    if (row < m_grid->GetFixedRowCount() || row >= m_grid->GetRowCount())
        return;
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}

void CDlg_Package_Info::OnOK()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    const QString name = ControlText(Control(2078));
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写收费组合名称！"), windowTitle());
        return;
    }
    m_package->SetName(name);
    // Only the header is left, so the package would have no items.
    if (m_grid->GetRowCount() <= m_grid->GetFixedRowCount()) {
        ShowMessageBox(QStringLiteral("请添加收费项目！"), windowTitle());
        return;
    }
    // Row order becomes item order. The quantity is passed on as the cell's text, not converted to
    // a number.
    QList<PackageItem> items;
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row)
        items.append({m_grid->GetCellName(row, 0), m_grid->GetItemText(row, kQuantityColumn)});
    m_package->SetDetail(PackageQueries::BuildDetail(items));
    // A failed first save keeps the id it was given: the next try inserts again.
    if (m_isNew && m_package->GetId().isEmpty()) {
        m_package->SetId(NewRowId(m_module.BusSend()));
        // Taken together with the id, so a retry after a failed save keeps both.
        m_package->SetCode(m_module.Cache().GetNextPackageCode());
    }
    const PFN_BUS_SEND busSend = m_module.BusSend();
    // Says insert or update. It comes from the remembered flag, since the id is no longer empty by
    // now.
    const bool isNew = m_isNew;
    CChargePackageRecord *package = m_package;
    if (!WaitedWrite::RunBorrowing(this, busSend, [&] { return PackageQueries::Save(busSend, *package, isNew); },
                                   package, QStringLiteral("保存失败！")))
        return;
    // Added only after the write succeeded. From here accept() has to follow: on any other result
    // CDlg_Package::OnAdd deletes the package, and the cache would keep a dangling pointer.
    if (m_isNew)
        m_module.Cache().GetPackages(true).append(m_package);
    ShowMessageBox(QStringLiteral("收费组合保存成功！"), windowTitle());
    accept();
}
