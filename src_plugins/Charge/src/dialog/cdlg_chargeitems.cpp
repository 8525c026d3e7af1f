// The charge dialog's choice of what is charged: the category tree, the
// standards and packages grid, adding a line for a standard, the items
// grid's check boxes, the member card and promotion that price the lines,
// and the layout when the dialog is resized.
#include "cdlg_charge.h"
#include "cdlg_charge_edit.h"
#include "cdlg_package_info.h"

#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace {

// CheckBeforeSave compares the plan field 3024 with this same text to tell whether a reason for
// the discount has been given, so both spellings have to stay equal.
const char kNoPlan[] = "无";
constexpr int kChargeItemsRightEditAmount = 251;
constexpr int kChargeItemsRightEditDiscount = 252;
// FillPackagesGrid stores 0 in the same place. The value decides whether the address in column 0
// is cast to a standard or to a package, so each row needs the right tag.
constexpr int kStandardRow = 1;       // item data of the standards grid's column 1
// Bits of standard.discount.
constexpr int kNoDiscountBit = 1;
constexpr int kNoDebtBit = 2;
constexpr int kByTeethBit = 4;

// The category a tree item stands for; nullptr for the root and the packages node.
CCategoryRecord *CategoryOf(QTreeWidgetItem *item)
{
    return item ? static_cast<CCategoryRecord *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

} // namespace

// Creates a push button and enters it in m_controls under its id, which is what lets code such as
// resizeEvent reach it through Control(id). The dialog is the parent and deletes the button.
QPushButton *CDlg_Charge::ChargeButton(int id, const char *caption, void (CDlg_Charge::*handler)())
{
    auto *widget = new QPushButton(QString::fromUtf8(caption), this);
    widget->setObjectName(QString::number(id));
    m_controls.insert(id, widget);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter pressed in
    // an edit field could then click it.
    widget->setAutoDefault(false);
    connect(widget, &QPushButton::clicked, this, handler);
    return widget;
}

void CDlg_Charge::BuildItemControls()
{
    ChargeButton(1004, "详细信息", &CDlg_Charge::OnShowDetails)->setGeometry(10, 290, 80, 24);
    Control(3040)->setStyleSheet(QStringLiteral("color: #0000ff"));   // the patient's name in blue
    auto *description = new QLabel(this);
    const QRect caption = Control(2091)->geometry();
    // The label starts one pixel right of the caption and ends at x = 500. With caption.right() at
    // 90 it begins at 91 and is 410 wide.
    Place(description, 2029, QRect(caption.right() + 1, caption.top(), 500 - caption.right(), caption.height()));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnCategoryChanged(); });
    // The activated signal comes only from a choice made by the user. Setting the index from code
    // does not replace m_card.
    connect(static_cast<QComboBox *>(Control(3021)), &QComboBox::activated, this, [this] { OnPromotionChanged(); });
}

void CDlg_Charge::OnStandardsNotify(const NM_GRIDVIEW &nm)
{
    // Row 0 is the header and negative rows are no row at all; neither carries a record address to
    // cast.
    if (nm.iRow <= 0)
        return;
    if (nm.code == NM_DBLCLK)
        OnStandardDblClk(nm.iRow);
    else if (nm.code == GVN_SELCHANGED)
        OnStandardSelected(nm.iRow);
}

// ---- category tree and standards grid ------------------------------------------

bool CDlg_Charge::CategoryOffered(CCategoryRecord *category) const
{
    const int kind = category->GetType();
    if (kind < 0)
        return false;
    return (m_nType != 1 && m_nType != 2) || kind == m_nType;
}

// Adds the offered children of parentId below parent and calls itself for each of them, depth
// first. False travels up through all levels and stops the load, leaving the items added so far in
// the tree. A category that is not offered also hides its whole subtree, because the recursion
// never enters it.
bool CDlg_Charge::LoadCategoryTree(QTreeWidgetItem *parent, const QString &parentId)
{
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        if (!CategoryOffered(category) || category->GetParent() != parentId)
            continue;
        auto *item = new QTreeWidgetItem(parent, QStringList(category->GetName()));
        // The item keeps only the address of the cached record, so the record must live as long as
        // the tree item that CategoryOf reads it from.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(category)));
        if (category->GetId() == parentId) {
            ShowMessageBox(QStringLiteral("收费分类数据有异常，不能完全加载!"), windowTitle());
            return false;
        }
        if (!LoadCategoryTree(item, category->GetId()))
            return false;
    }
    return true;
}

void CDlg_Charge::OnCategoryChanged()
{
    // There is no current item while the tree is empty, for instance after it has been cleared.
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // Three kinds of item are told apart here: the root has no parent and shows the standards of
    // all offered categories, an item with a record shows that category, and a child without a
    // record is the packages node.
    if (!item->parent())
        FillStandardsGrid(nullptr);
    else if (CCategoryRecord *category = CategoryOf(item))
        FillStandardsGrid(category);
    else
        FillPackagesGrid();
}

// Rebuilds the grid for one category including everything below it, or for all offered categories
// when category is nullptr. With the stdRight parameter set, a standard appears only if the cache
// grants the right to it.
void CDlg_Charge::FillStandardsGrid(CCategoryRecord *category)
{
    m_gridStandards->DeleteNonFixedRows();
    const bool stdRight = m_module.Parameters().stdRight != 0;
    auto offer = [this, stdRight](CStandardRecord *standard) {
        if (!stdRight || m_module.Cache().HasStdRight(standard->GetId()))
            AddStandardToGrid(standard);
    };
    QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    if (category) {
        for (CStandardRecord *standard : standards) {
            if (standard->GetCategory() == category->GetId()
                || m_module.Cache().IsCategoryUnder(standard->GetCategory(), category->GetId()))
                offer(standard);
        }
    } else {
        // The outer loop runs over the categories so that rows come grouped in category order.
        // Equality is enough here, since subcategories have their own turn; testing with
        // IsCategoryUnder as above would list a standard once for each of its ancestors too.
        for (CCategoryRecord *each : m_module.Cache().GetCategories(true)) {
            if (!CategoryOffered(each))
                continue;
            for (CStandardRecord *standard : standards) {
                if (standard->GetCategory() == each->GetId())
                    offer(standard);
            }
        }
    }
    m_gridStandards->Refresh();
}

// Column 0 holds the record's address as item data and its id as cell name, and column 1 holds the
// row tag. The grid does not own the record, so the rows must be removed before the record is
// destroyed.
void CDlg_Charge::AddStandardToGrid(CStandardRecord *standard)
{
    const int row = m_gridStandards->InsertRow(standard->GetShowName(m_module.Options().bShowAlias));
    m_gridStandards->SetRowHeight(row, 18);
    m_gridStandards->SetCellName(row, 0, standard->GetId());
    m_gridStandards->SetItemData(row, 0, reinterpret_cast<intptr_t>(standard));
    m_gridStandards->SetItemText(row, 1, QString::asprintf("%.2f", standard->GetPriceByLevel(m_nPriceLevel)));
    m_gridStandards->SetItemData(row, 1, kStandardRow);
    m_gridStandards->SetItemFormat(row, 1, 38);
}

void CDlg_Charge::FillPackagesGrid()
{
    m_gridStandards->DeleteNonFixedRows();
    for (CChargePackageRecord *package : m_module.Cache().GetPackages(true)) {
        const int row = m_gridStandards->InsertRow(package->GetName());
        m_gridStandards->SetRowHeight(row, 18);
        m_gridStandards->SetCellName(row, 0, package->GetId());
        m_gridStandards->SetItemData(row, 0, reinterpret_cast<intptr_t>(package));
        // The tag 0 marks the row as a package. OnStandardSelected, OnShowDetails and
        // OnStandardDblClk all check it before they cast the address in column 0.
        m_gridStandards->SetItemData(row, 1, 0);
    }
    m_gridStandards->Refresh();
}

// Only a standard has a description to show; selecting a package empties label 2029 so that the
// previous standard's text does not linger.
void CDlg_Charge::OnStandardSelected(int row)
{
    if (m_gridStandards->GetItemData(row, 1) == kStandardRow)
        SetText(2029, reinterpret_cast<CStandardRecord *>(m_gridStandards->GetItemData(row, 0))->GetState());
    else
        SetText(2029, QString());
}

// The price list's editors, read-only: a standard's or a package's.
void CDlg_Charge::OnShowDetails()
{
    const int row = m_gridStandards->FocusRow();
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选中一个收费项目！"), windowTitle());
        return;
    }
    if (m_gridStandards->GetItemData(row, 1) != kStandardRow) {
        CDlg_Package_Info package(m_module,
                                  reinterpret_cast<CChargePackageRecord *>(m_gridStandards->GetItemData(row, 0)), this);
        package.m_bViewOnly = true;
        package.DoModal();
        return;
    }
    CDlg_Charge_Edit details(m_module, reinterpret_cast<CStandardRecord *>(m_gridStandards->GetItemData(row, 0)),
                             QString(), this);
    details.m_bReadOnly = true;
    details.DoModal();
}

// Splits a package's detail into pairs of standard id and quantity. "A,2;B;" gives (A, 2) and (B,
// 1), because an entry without a comma counts as one. An empty detail splits into a single empty
// part, which is removed, so the result is an empty list.
QList<QPair<QString, QString>> CDlg_Charge::PackageEntries(const QString &detail)
{
    QList<QPair<QString, QString>> entries;
    QStringList parts = detail.split(QLatin1Char(';'));
    parts.removeLast();   // what follows the last semicolon is no entry
    for (const QString &part : parts) {
        const int comma = part.indexOf(QLatin1Char(','));
        if (comma < 0)
            entries.append({part, QStringLiteral("1")});
        else
            entries.append({part.left(comma), part.mid(comma + 1)});
    }
    return entries;
}

// Adds one line for a standard, or one for each entry of a package. Package entries whose standard
// is not found are passed over without a message. The refresh and the totals wait until all lines
// are in, so a large package computes them once.
void CDlg_Charge::OnStandardDblClk(int row)
{
    if (!m_bCanEditDetails)
        return;
    const intptr_t data = m_gridStandards->GetItemData(row, 0);
    if (m_gridStandards->GetItemData(row, 1) == kStandardRow) {
        AddStandardLine(reinterpret_cast<CStandardRecord *>(data), QStringLiteral("1"));
    } else {
        auto *package = reinterpret_cast<CChargePackageRecord *>(data);
        for (const auto &[id, quantity] : PackageEntries(package->GetDetail())) {
            if (CStandardRecord *standard = m_module.Standards().FindStandard(id))
                AddStandardLine(standard, quantity);
        }
    }
    m_gridItems->Refresh();
    RecalcTotals();
}

// ---- lines -------------------------------------------------------------------------

void CDlg_Charge::AddStandardLine(CStandardRecord *standard, const QString &quantity)
{
    CGridCtrl *grid = m_gridItems;
    const int discount = standard->GetDiscount();
    const double price = standard->GetPriceByLevel(m_nPriceLevel);
    const int row = grid->InsertRow(standard->GetShowName(m_module.Options().bShowAlias));
    grid->SetRowHeight(row, 27);
    grid->SetItemText(row, kUnit, standard->GetUnit());
    grid->SetItemText(row, kPrice, FormatAmount(price));
    // A standard charged by teeth starts at quantity 0, and therefore at amount 0, whatever the
    // caller passed. Its quantity cell is also closed to typing further down.
    const QString shown = (discount & kByTeethBit) ? QStringLiteral("0") : quantity;
    grid->SetItemText(row, kQuantity, shown);
    grid->SetItemText(row, kAmount, FormatAmount(static_cast<int>(ParseAmount(shown)) * price));
    grid->SetItemText(row, kRatio, QStringLiteral("100.00"));
    grid->SetCellName(row, kUnit, standard->GetCategory());
    grid->SetCellName(row, kPrice, standard->GetNo());
    grid->SetCellName(row, kQuantity, standard->GetName());
    grid->SetCellName(row, kAmount, standard->GetAlias());
    grid->SetCellName(row, kRatio, standard->GetFinance());
    grid->SetCellName(row, kLock, standard->GetId());
    grid->SetItemData(row, kPrice, 0);
    // The flags travel with the line: OnSave stores them as bBlock, ApplyWholeDiscount skips
    // kNoDiscount lines, and CheckBeforeSave demands full payment of kNoDebt lines.
    int flags = standard->GetCanedit() == 0 ? kPriceFixed : 0;
    if (discount & kNoDiscountBit)
        flags |= kNoDiscount;
    if (discount & kNoDebtBit)
        flags |= kNoDebt;
    if (discount & kByTeethBit)
        flags |= kByTeeth;
    SetFlags(row, flags);
    // The box appears ticked for a standard that allows no discount, yet only kNoDiscount is set
    // and not kLocked. The tick shows the state; the flag is what the discount code tests.
    grid->SetCellType<CGridCellCheck>(row, kLock)->SetCheck((discount & kNoDiscountBit) != 0);
    grid->SetItemFormat(row, kLock, 5);
    auto *teeth = grid->SetCellType<CGridCellTeech>(row, kTooth);
    if (m_module.Parameters().stdRight != 0 && teeth)
        teeth->SetValidPos(m_module.Cache().GetStdRightTeeth(standard->GetId()));
    // The mark column has boxes only in strict charging. DistributePaid looks at the box itself,
    // so a line that allows no debt is served in the first pass from the start.
    if (m_strict)
        grid->SetCellType<CGridCellCheck>(row, kMark)->SetCheck((discount & kNoDebtBit) != 0);
    // This runs after the flags are set, and the new line then gets its price under the current
    // card or promotion together with the others.
    ApplyCardDiscounts();

    const bool amountRight = CheckRight(m_busSend, kChargeItemsRightEditAmount, false) != 0;
    const bool discountRight = CheckRight(m_busSend, kChargeItemsRightEditDiscount, false) != 0;
    // A standard without discount closes the amount, ratio, discount and after-discount cells even
    // to users who hold the rights, since changing any of them would amount to a discount.
    const bool free = (discount & kNoDiscountBit) == 0;
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        bool editable = true;
        switch (col) {
        case kName:
        case kUnit:
            editable = false;
            break;
        case kPrice:
            editable = standard->GetCanedit() != 0;
            break;
        case kQuantity:
            editable = (discount & kByTeethBit) == 0;
            break;
        case kAmount:
            editable = amountRight && free;
            break;
        case kRatio:
        case kDiscount:
        case kAfter:
            editable = discountRight && free;
            break;
        case kFact:
            // What was actually paid can be typed only while charging. SetPricingMode and
            // SetLineFactEditable keep existing lines in step when the mode changes.
            editable = m_nChargeMode == 1;
            break;
        default:
            break;
        }
        SetCellEditable(grid, row, col, editable);
    }
}

// Derives ratio and discount from the line's amount and its amount after discount, so kAfter must
// be written first. An amount of 200 with 150 after discount gives 75.00 and a discount of 50. A
// zero amount would divide by zero and shows 100.00 instead.
void CDlg_Charge::UpdateLineDiscount(int row)
{
    const double amount = ParseAmount(m_gridItems->GetItemText(row, kAmount));
    const double after = ParseAmount(m_gridItems->GetItemText(row, kAfter));
    m_gridItems->SetItemText(row, kRatio,
                             qAbs(amount) >= 0.0001 ? QString::asprintf("%.2f", after / amount * 100) : QStringLiteral("100.00"));
    m_gridItems->SetItemText(row, kDiscount, FormatAmount(amount - after));
}

void CDlg_Charge::OnItemsGridClick(int row, int column)
{
    if (row < 1 || (column != kLock && column != kMark))
        return;
    auto *box = m_gridItems->GetCellAs<CGridCellCheck>(row, column);
    if (!box)
        return;
    const int flag = column == kLock ? kLocked : kMarked;
    int flags = Flags(row);
    const bool ticked = box->GetCheck();
    // A click that left the box as the flag already has it changes nothing. A ticked mark goes on
    // regardless, because AddStandardLine can tick that box without setting kMarked, and the flag
    // is brought up to date here.
    if (ticked == ((flags & flag) != 0) && !(column == kMark && ticked))
        return;
    flags = ticked ? flags | flag : flags & ~flag;
    SetFlags(row, flags);
    // Locking affects which lines take part in discounts, so prices and totals are computed again.
    // The mark only changes who is served first from the paid amount.
    if (column == kLock) {
        ApplyCardDiscounts();
        RecalcTotals();
    } else {
        DistributePaid();
    }
    // A nonzero item data in kQuantity marks the line as changed; OnSave copies it into
    // line.changed and KeepStoredAsLoaded resets it after the commit.
    m_gridItems->SetItemData(row, kQuantity, 1);
    m_gridItems->Refresh();
}

// ---- member card and promotions ------------------------------------------------------

void CDlg_Charge::ApplyDiscountContext()
{
    ApplyCardDiscounts();
    m_gridItems->Refresh();
    RecalcTotals();
}

// The receipt the context belongs to stays.
void CDlg_Charge::ClearDiscountContext()
{
    m_card.plan.clear();
    m_card.card.clear();
    m_card.cardCode.clear();
    m_card.statusText.clear();
    m_card.bRound = false;
    m_card.max = 0;
    m_card.feeratio = 0;
    m_card.planName = QString::fromUtf8(kNoPlan);
}

// A number that finds no card leaves no earlier card or plan behind.
void CDlg_Charge::OnReadCard()
{
    QString code = Text(3010);
    // An empty number field returns before anything is cleared, so the current card or promotion
    // stays in force.
    if (code.isEmpty())
        return;
    ClearDiscountContext();
    m_card.cardCode = code;
    // The message is given the address of m_card, and the plan name and status shown next are
    // taken from it. The clearing must come before, or values of the former card could show when
    // none is found.
    BusSend<PM_CARD_FIND_FOR_PATIENT>(m_busSend, &code, &m_card);
    SetText(3024, m_card.planName);
    SetText(3054, m_card.statusText);
    ApplyDiscountContext();
}

void CDlg_Charge::OnPromotionChanged()
{
    auto *combo = static_cast<QComboBox *>(Control(3021));
    if (combo->currentIndex() < 0)
        return;
    const auto *promotion = static_cast<const CARD_CONTEXT *>(combo->currentData().value<void *>());
    // An entry without a context behind it leaves the present discount as it is.
    if (!promotion)
        return;
    SetText(3024, combo->currentText());
    m_card = *promotion;
    ApplyDiscountContext();
}

void CDlg_Charge::OnShowDiscounts()
{
    if (m_card.plan.isEmpty())
        return;
    int32_t shown = 0;
    BusSend<PM_CARD_SHOW_DISCOUNTS>(m_busSend, &shown, &m_card);
}

void CDlg_Charge::OnCancelDiscount()
{
    ClearDiscountContext();
    SetText(3024, m_card.planName);
    SetText(3054, QString());
    // Lines the user locked keep their amount after discount. The others are emptied before
    // ApplyDiscountContext prices them again without a plan.
    for (int row = 1; row < m_gridItems->GetRowCount(); ++row) {
        if (!(Flags(row) & kLocked))
            m_gridItems->SetItemText(row, kAfter, QString());
    }
    ApplyDiscountContext();
}

// ---- layout ----------------------------------------------------------------------------

// What lies below the items grid follows the bottom edge, and the
// bottom-right corner when it is right of the grid's left edge; the grids
// and the tree grow with the dialog.
void CDlg_Charge::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The first resize has an invalid old size, so no difference can be formed, and it may arrive
    // before the grids exist.
    if (!m_gridItems || !event->oldSize().isValid())
        return;
    const int dx = event->size().width() - event->oldSize().width();
    const int dy = event->size().height() - event->oldSize().height();
    // The bottom edge is read before any grid grows; the comparison below needs the old layout, in
    // which the children still have their old positions.
    const int band = m_gridItems->geometry().bottom();
    const int right = m_gridItems->x();
    QList<QWidget *> grown = {m_gridItems, m_gridDebts, m_gridRepaid, m_gridStandards, m_tree};
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Child dialogs are windows with screen positions of their own, and the grids and the tree
        // are stretched further down instead of moved.
        if (child->isWindow() || grown.contains(child))
            continue;
        if (child->y() > band)
            child->move(child->x() + (child->x() >= right ? dx : 0), child->y() + dy);
    }
    // These belong under the standards grid and follow its growing bottom edge. They must lie no
    // lower than the items grid's bottom, or the loop above would already have moved them and they
    // would shift twice.
    for (int id : {2029, 2091, 1004})
        Control(id)->move(Control(id)->x(), Control(id)->y() + dy);
    for (CGridCtrl *grid : {m_gridItems, m_gridDebts, m_gridRepaid}) {
        if (grid)
            grid->setGeometry(grid->geometry().adjusted(0, 0, dx, dy));
    }
    // The left column grows only in height. From 900 by 600 to 1000 by 650 the tree gains 50 in
    // height, while the items grid gains 100 in width and 50 in height.
    m_tree->setGeometry(m_tree->geometry().adjusted(0, 0, 0, dy));
    m_gridStandards->setGeometry(m_gridStandards->geometry().adjusted(0, 0, 0, dy));
}
