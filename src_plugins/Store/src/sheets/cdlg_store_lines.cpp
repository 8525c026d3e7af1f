// How the lines of the stock operation dialog come about and change before
// the save: the item grid, the line form, the search, scanned codes, the
// dispensing split, filling batches, removing a line and the total.
#include "cdlg_store_operate.h"

#include "cdlgstoredetail.h"
#include "checkright.h"
#include "gridcellcombo.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "doctorstoredata.h"
#include "storeformat.h"
#include "storeitemdata.h"
#include "storenetrecords.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Builds and edits the lines of a sheet before it is saved. A chosen category fills the item grid;
// a double click, a picked item or a scanned code then makes a line, through the line form or
// directly, and the total is worked out again. A line lives in two places: the texts in a row of
// m_sheetGrid, and the item, card and unrounded quantity in m_lines. Row 0 is the header, so grid
// row r belongs to m_lines[r - 1] and both must grow and shrink together. The item grid is tied in
// the same way to m_itemKinds and m_itemRecords.
constexpr double kLinesTolerance = 0.0001;
constexpr double kSplitTolerance = 0.00001;
const char kLinesChargeRootId[] = "cate-1";

// One runner shared by all dialogs of this class, made on first use and empty until SetFormRunner
// is called.
CDlg_Store_Operate::FormRunner &Runner()
{
    static CDlg_Store_Operate::FormRunner runner;
    return runner;
}

// A line's price or quantity: typed and checked by the line form, or
// written by this dialog; an empty price stands for 0.
double ToNumber(const QString &text)
{
    return StoreFormat::TypedNumberOrZero(text);
}

} // namespace

void CDlg_Store_Operate::SetFormRunner(FormRunner runner)
{
    Runner() = std::move(runner);
}

// The line forms opened in this file all pass through here, so a runner that is set answers in
// place of the modal exec.
int CDlg_Store_Operate::RunForm(CDlgStoreDetail &form)
{
    return Runner() ? Runner()(form) : form.exec();
}

void CDlg_Store_Operate::SetItemColumns(bool charge)
{
    static const ListGridColumn stock[] = {{"物品名称", 100}, {"类别", 80}, {"库存量", 55}};
    static const ListGridColumn standards[] = {{"治疗项目", 150}, {"单价", 70}};
    if (charge)
        ListGrid::SetHeader(m_itemGrid, standards);
    else
        ListGrid::SetHeader(m_itemGrid, stock);
    m_itemGrid->SetDefCellHeight(21);
}

int CDlg_Store_Operate::AddItemRow(int kind, const StockItem &item, const QString &id, const QString &name,
                                   const QString &second, const QString &third)
{
    const int row = m_itemGrid->GetRowCount();
    m_itemGrid->SetRowCount(row + 1);
    m_itemGrid->SetItemText(row, 0, name);
    m_itemGrid->SetCellName(row, 0, id);
    m_itemGrid->SetItemText(row, 1, second);
    // A null text, unlike an empty one, leaves the column alone: charge standards have only two
    // columns, and ShowHoldings writes the third afterwards.
    if (!third.isNull())
        m_itemGrid->SetItemText(row, 2, third);
    m_itemKinds.append(kind);
    m_itemRecords.append(item);
    return row;
}

void CDlg_Store_Operate::OnCategoryChanged()
{
    // One row keeps the header and drops the items, so the two lists beside the grid are emptied
    // with it.
    m_itemGrid->SetRowCount(1);
    m_itemKinds.clear();
    m_itemRecords.clear();
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || !node->parent()) {
        m_itemGrid->Refresh();
        return;
    }
    QTreeWidgetItem *branch = node;
    // Climbs until the parent is a top-level node. With root, A, B and C nested and C selected, it
    // goes from C to B to A and stops, because A's parent has no parent. That second level tells
    // whether the node lies in the charge branch.
    while (branch->parent() && branch->parent()->parent())
        branch = branch->parent();
    if (branch->data(0, Qt::UserRole).toString() == QLatin1String(kLinesChargeRootId)) {
        m_categoryCaption->setText(node->text(0));
        ShowChargeItems(node->data(0, Qt::UserRole).toString());
        if (!m_tab->isHidden() && m_tab->currentIndex() != 0) {
            // With its signals blocked, the tab bar cannot start another fill of the grid from
            // inside this one.
            const QSignalBlocker blocker(m_tab);
            m_tab->setCurrentIndex(0);
        }
    } else {
        const QString id = node->data(0, Qt::UserRole).toString();
        m_categoryCaption->setText(m_context.cache.GetCategoryName(id));
        ShowStockItems(id);
    }
    m_itemGrid->Refresh();
}

void CDlg_Store_Operate::ShowStockItems(const QString &categoryId)
{
    SetItemColumns(false);
    // On the second tab the list shows what the user holds himself instead of the public stock.
    if (!m_tab->isHidden() && m_tab->currentIndex() == 1) {
        ShowHoldings(categoryId);
        return;
    }
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        // An empty category id lets every visible item through; any other id also takes in the
        // items of its subcategories.
        if (item->GetBShow() == 0 || (!categoryId.isEmpty() && !m_context.cache.IsSameOrSubCategory(item->GetClass(), categoryId)))
            continue;
        AddItemRow(LINE_PUBLIC_STORE, item, item->GetId(), item->GetName(), m_context.cache.GetCategoryName(item->GetClass()),
                   StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
    }
}

// What the current user holds of each item in his small store: issued to
// him, less returned, less used, plus uses undone.
void CDlg_Store_Operate::ShowHoldings(const QString &categoryId)
{
    // The visible items of the category; a holding of any other item is left out below.
    QSet<QString> ids;
    for (const StockItem &item : m_context.cache.GetItemCache(true)) {
        if (item->GetBShow() != 0 && (categoryId.isEmpty() || m_context.cache.IsSameOrSubCategory(item->GetClass(), categoryId)))
            ids.insert(item->GetId());
    }
    if (ids.isEmpty())
        return;
    QString user;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &user);
    QList<DoctorStoreData::Holding> holdings;
    if (!DoctorStoreData::HeldPerItem(m_context.busSend, user, &holdings))
        return;
    QList<double> held;
    for (const DoctorStoreData::Holding &holding : holdings) {
        const StockItem item = ids.contains(holding.res) ? m_context.cache.FindItem(holding.res) : StockItem();
        if (!item)
            continue;
        AddItemRow(LINE_DOCTOR_STORE, item, item->GetId(), item->GetName(), m_context.cache.GetCategoryName(item->GetClass()), QString());
        held.append(holding.quantity);
    }
    // held grows only when a row was added, so skipped holdings leave no gap. The grid had just
    // its header before, which puts the first holding in row 1, hence i + 1.
    for (int i = 0; i < held.size(); ++i)
        m_itemGrid->SetItemText(i + 1, 2, StoreFormat::FormatQuantity(m_context.busSend, held[i]));
}

// The node "治疗收费" itself lists every standard.
void CDlg_Store_Operate::ShowChargeItems(const QString &categoryId)
{
    SetItemColumns(true);
    const QByteArray category = categoryId.toUtf8();
    for (const STANDARD_ITEM &standard : m_standards) {
        bool under = categoryId == QLatin1String(kLinesChargeRootId);
        if (!under) {
            // The byte arrays need names of their own, because pair holds bare pointers into them
            // during the bus call.
            const QByteArray own = standard.category.toUtf8();
            const CATEGORY_PAIR pair{own.constData(), category.constData()};
            BusSend<PM_CHARGE_CATEGORY_IS_UNDER>(m_context.busSend, &pair, &under);
        }
        if (under)
            AddItemRow(LINE_CHARGE_STANDARD, nullptr, standard.id, standard.name, StoreFormat::FormatMoney(standard.price), QString());
    }
}

void CDlg_Store_Operate::OnItemDblClk(int row)
{
    if (!m_editable || row < 1 || row > m_itemKinds.size())
        return;
    const int kind = m_itemKinds[row - 1];
    // A copy of the pointer, because the form below runs its own event loop, in which OnNetRecord
    // may remove this row and its record.
    const StockItem item = m_itemRecords[row - 1];
    if (kind == LINE_CHARGE_STANDARD) {
        AddChargeLine(m_itemGrid->GetCellName(row, 0));
        return;
    }
    // On a prescription, public stock goes in without the form. An item from the doctor's own
    // store still takes the form below, with the quantity he holds as the available figure.
    if (kind == LINE_PUBLIC_STORE && m_type == STOCK_OP_PRESCRIPTION) {
        AddPrescriptionLine(item);
        return;
    }
    const QString available = m_itemGrid->GetItemText(row, 2);
    CDlgStoreDetail form(m_context.busSend, m_context.cache, m_type, item, StoreFormat::ShownNumber(available), this);
    if (RunForm(form) != QDialog::Accepted)
        return;
    PutLine(form, item, kind, -1);
    // PutLine with row -1 has appended, so the new line is the last one. It keeps the shown stock
    // text, which OnLineDblClk hands to the form when the line is opened again.
    m_lines.last().available = available;
}

void CDlg_Store_Operate::OnItemPicked(const QString &itemId)
{
    if (!m_editable || itemId.isEmpty())
        return;
    const StockItem item = m_context.cache.FindItem(itemId);
    if (!item)
        return;
    if (m_type == STOCK_OP_PRESCRIPTION) {
        AddPrescriptionLine(item);
        return;
    }
    // There is no item grid row to read a stock figure from, so the form gets 0 as available. The
    // line's own available text stays empty, which reads as 0 again when it is reopened.
    CDlgStoreDetail form(m_context.busSend, m_context.cache, m_type, item, 0, this);
    if (RunForm(form) == QDialog::Accepted)
        PutLine(form, item, LINE_PUBLIC_STORE, -1);
}

void CDlg_Store_Operate::OnScannedCode()
{
    CDlgStoreDetail::CleanScannedCode(m_barcode);
    StockBatch batch;
    const int found = StoreItemData::FindCardBatch(m_context.busSend, m_barcode->text(),
                                                   m_type != STOCK_OP_IN && m_type != STOCK_OP_RETURN, &batch);
    // Below zero ends without a message here, unlike 0, where no batch fits the code and the user
    // is told.
    if (found < 0)
        return;
    if (found == 0) {
        ShowMessageBox(QStringLiteral("找不到与该条码符合的批次或批次数量已经为零！"), windowTitle());
        return;
    }
    const StockItem item = m_context.cache.FindItem(batch->GetResid());
    if (!item) {
        ShowMessageBox(QStringLiteral("找不到与该条码符合的物品！"), windowTitle());
        return;
    }
    SHEET_LINE line;
    line.item = item;
    line.itemId = item->GetId();
    line.card = batch->GetCard();
    const double held = batch->GetQuantity();
    // Suggests one unit, or what is left when less than one is held: a batch of 5 gives "1", one
    // of 0.4 gives "0.40". The number is then read back from this text, so the amount matches the
    // quantity the line stores.
    line.quantity = held >= 1 ? QStringLiteral("1") : QString::number(held, 'f', 2);
    const double quantity = ToNumber(line.quantity);
    const int row = AppendLine(line, item->GetName());
    const double price = batch->GetPrice();
    const double priceOut = batch->GetPrice_out();
    const std::pair<int, QString> texts[] = {
        {kBatch, batch->GetNo()}, {kBrand, batch->GetBrand()}, {kSize, batch->GetSize()},
        {kUnit, batch->GetUnit()}, {kInPrice, StoreFormat::FormatMoney(price)},
        {kOutPrice, StoreFormat::FormatMoney(priceOut)},
        {kQuantity, line.quantity},
        {kAmount, StoreFormat::FormatMoney(quantity * (m_type == STOCK_OP_OUT ? priceOut : price))},
        {kValid, batch->GetValiddate()}, {kSrcBatch, batch->GetSrcBatch()},
        {kProducer, batch->GetProducer()}, {kRegist, batch->GetRegist()}, {kLicence, batch->GetLicence()},
    };
    for (const auto &[col, text] : texts)
        m_sheetGrid->SetItemText(row, col, text);
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

// The one place in this file where a sheet line comes into being: grid row and m_lines entry are
// appended together, which keeps row r and m_lines[r - 1] paired. The caller fills the other cells
// and brings the total up to date.
int CDlg_Store_Operate::AppendLine(const SHEET_LINE &line, const QString &name)
{
    const int row = m_sheetGrid->GetRowCount();
    m_sheetGrid->SetRowCount(row + 1);
    m_sheetGrid->SetItemText(row, kName, name);
    m_lines.append(line);
    return row;
}

void CDlg_Store_Operate::PutLine(const CDlgStoreDetail &form, const StockItem &item, int kind, int row)
{
    // A row below 1 asks for a new line. An existing row is overwritten from the form but keeps
    // its kind, its item and its usage text.
    if (row < 1) {
        SHEET_LINE line;
        line.kind = kind;
        line.item = item;
        line.itemId = item ? item->GetId() : QString();
        row = AppendLine(line, item ? item->GetName() : QString());
        m_sheetGrid->SetCellType<CGridCellCombo>(row, kUsage);
        if (kind == LINE_DOCTOR_STORE)
            LockPrescriptionRow(row);
        m_sheetGrid->SetItemText(row, kUsage, item ? item->GetHowuse() : QString());
    }
    const CDlgStoreDetail::Fields &f = form.GetFields();
    // Stored, split and priced as typed; only the grid rounds it.
    const double quantity = ToNumber(f.quantity);
    // Issues and returns are priced at the out price, the other types at the in price. For 3 units
    // with an in price of 2.00 and an out price of 5.00, an issue amounts to 15.00 and a receipt
    // to 6.00.
    const bool outPriced = m_type == STOCK_OP_OUT || m_type == STOCK_OP_RETURN;
    const double amount = quantity * ToNumber(outPriced ? f.outPrice : f.inPrice);
    const std::pair<int, QString> texts[] = {
        {kBatch, f.batch}, {kBrand, f.brand}, {kUnit, f.unit}, {kInPrice, f.inPrice}, {kOutPrice, f.outPrice},
        {kQuantity, StoreFormat::FormatQuantity(m_context.busSend, quantity)}, {kAmount, StoreFormat::FormatMoney(amount)},
        {kValid, f.validDate}, {kSrcBatch, f.srcBatch}, {kProducer, f.producer}, {kRegist, f.regist}, {kLicence, f.licence},
    };
    for (const auto &[col, text] : texts)
        m_sheetGrid->SetItemText(row, col, text);
    // A form without a size leaves the cell as it was, so a size already shown is not wiped.
    if (!f.size.isEmpty())
        m_sheetGrid->SetItemText(row, kSize, f.size);
    // Taken only after AppendLine, because appending to m_lines may move its entries and would
    // leave an earlier reference dangling.
    SHEET_LINE &line = m_lines[row - 1];
    line.card = f.card;
    line.gift = f.gift;
    line.quantity = f.quantity.trimmed();
    // On a receipt the producer selects the first supplier whose text begins with it; without a
    // match the selection stays. An empty producer is kept out because startsWith would accept it
    // for the first supplier in the list.
    if (m_type == STOCK_OP_IN && !f.producer.isEmpty()) {
        for (int i = 0; i < m_supplier->count(); ++i) {
            if (m_supplier->itemText(i).startsWith(f.producer)) {
                m_supplier->setCurrentIndex(i);
                break;
            }
        }
    }
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

void CDlg_Store_Operate::LockPrescriptionRow(int row)
{
    // A missing cell or one of another class ends as null and is then turned into a combo; an
    // existing combo is kept together with its text.
    auto *usage = m_sheetGrid->GetCell(row, kUsage) ? dynamic_cast<CGridCellCombo *>(m_sheetGrid->GetCell(row, kUsage)) : nullptr;
    if (!usage)
        usage = m_sheetGrid->SetCellType<CGridCellCombo>(row, kUsage);
    usage->SetOptions(m_usagePhrases);
    // Quantity and usage stay open while the sheet is editable; the other columns are locked in
    // any case. The flag is or-ed in so that the cell's other state bits survive.
    for (int col = 0; col < kColumns; ++col) {
        if (!m_editable || (col != kQuantity && col != kUsage))
            m_sheetGrid->SetItemState(row, col, m_sheetGrid->GetItemState(row, col) | GVIS_READONLY);
    }
}

void CDlg_Store_Operate::AddPrescriptionLine(const StockItem &item)
{
    if (!m_editable || !item)
        return;
    SHEET_LINE line;
    line.kind = LINE_PUBLIC_STORE;
    line.item = item;
    line.itemId = item->GetId();
    // The quantity is written both here and into its cell. OnLineEdited carries later typing from
    // the cell back to the line.
    line.quantity = QStringLiteral("1");
    const int row = AppendLine(line, item->GetName());
    // Made before the usage text goes in; LockPrescriptionRow then finds the combo and does not
    // replace the cell.
    m_sheetGrid->SetCellType<CGridCellCombo>(row, kUsage);
    m_sheetGrid->SetItemText(row, kSize, item->GetSize());
    m_sheetGrid->SetItemText(row, kUnit, item->GetUnit());
    m_sheetGrid->SetItemText(row, kOutPrice, StoreFormat::FormatMoney(item->GetPrice_out()));
    m_sheetGrid->SetItemText(row, kQuantity, QStringLiteral("1"));
    m_sheetGrid->SetItemText(row, kUsage, item->GetHowuse());
    LockPrescriptionRow(row);
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

void CDlg_Store_Operate::AddChargeLine(const QString &standardId)
{
    const auto standard = std::find_if(m_standards.cbegin(), m_standards.cend(),
                                       [&](const STANDARD_ITEM &entry) { return entry.id == standardId; });
    // An id that is not among the standards adds no line.
    if (m_editable && standard != m_standards.cend()) {
        SHEET_LINE line;
        line.kind = LINE_CHARGE_STANDARD;
        line.itemId = standard->id;
        line.quantity = QStringLiteral("1");
        const int row = AppendLine(line, standard->name);
        m_sheetGrid->SetItemText(row, kUnit, standard->unit);
        m_sheetGrid->SetItemText(row, kOutPrice, StoreFormat::FormatMoney(standard->price));
        m_sheetGrid->SetItemText(row, kQuantity, QStringLiteral("1"));
        LockPrescriptionRow(row);
    }
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

// A quantity typed into its cell is the line's quantity as typed.
void CDlg_Store_Operate::OnLineEdited(int row, int col)
{
    // Edits in other columns, such as the usage, change neither the line's quantity nor the total.
    if (col != kQuantity || row < 1 || row > m_lines.size())
        return;
    m_lines[row - 1].quantity = m_sheetGrid->GetItemText(row, kQuantity).trimmed();
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

// The way back from PutLine: a row as the form's preset, for rows 1 to m_lines.size(). The
// quantity comes from the line and not from its cell, which may be rounded, so reopening a line
// loses no decimals. The values are matched by position, so their order must follow the members of
// Fields.
CDlgStoreDetail::Fields CDlg_Store_Operate::LineFields(int row) const
{
    const SHEET_LINE &line = m_lines[row - 1];
    auto text = [&](int column) { return m_sheetGrid->GetItemText(row, column); };
    return {text(kBatch), text(kInPrice), line.quantity, text(kValid), text(kSrcBatch), line.card, text(kProducer),
            text(kRegist), text(kLicence), text(kUnit), text(kSize), text(kOutPrice), text(kBrand), line.gift};
}

void CDlg_Store_Operate::OnLineDblClk(int row, int col)
{
    // Quantity and usage are the cells LockPrescriptionRow leaves open for typing, so a double
    // click there opens no form.
    if (row < 1 || row > m_lines.size() || col == kQuantity || col == kUsage)
        return;
    // A copy, because PutLine may append to m_lines and the split below still needs the quantity
    // from before the form.
    const SHEET_LINE line = m_lines[row - 1];
    if (m_type == STOCK_OP_PRESCRIPTION && line.kind == LINE_PUBLIC_STORE)
        return;
    auto text = [&](int column) { return m_sheetGrid->GetItemText(row, column); };
    const CDlgStoreDetail::Fields preset = LineFields(row);
    // An item deleted meanwhile is gone from the cache: the form says so.
    const StockItem item = line.item && m_context.cache.FindItem(line.itemId) ? line.item : nullptr;
    CDlgStoreDetail form(m_context.busSend, m_context.cache, m_type, item, preset, StoreFormat::ShownNumber(line.available), this);
    if (RunForm(form) != QDialog::Accepted)
        return;
    if (IsDispensing()) {
        const double before = ToNumber(line.quantity);
        const double after = ToNumber(form.GetFields().quantity);
        // A changed quantity splits the line while dispensing. If 10 becomes 4, a new line takes
        // the form's batch with 4 and the old line keeps the remaining 6. A difference below
        // 0.00001 counts as unchanged, and the line is simply overwritten.
        if (std::fabs(before - after) >= kSplitTolerance) {
            PutLine(form, line.item, line.kind, -1);
            const double rest = before - after;
            // The new line went to the end, so row still means the old one. Its rest is stored
            // exactly and only shown rounded; with no decimals shown, a rest of 2.5 would
            // otherwise lose its half.
            m_lines[row - 1].quantity = StoreFormat::ExactNumber(rest);
            m_sheetGrid->SetItemText(row, kQuantity, StoreFormat::FormatQuantity(m_context.busSend, rest));
            m_sheetGrid->SetItemText(row, kAmount, StoreFormat::FormatMoney(ToNumber(text(kOutPrice)) * rest));
            RecomputeTotal();
            return;
        }
    }
    PutLine(form, line.item, line.kind, row);
}

void CDlg_Store_Operate::OnFillBatches()
{
    for (int row = 1; row <= m_lines.size(); ++row) {
        // A line that already has a batch is passed over. Cancelling one form leaves its line
        // unchanged and goes on to the next.
        if (!m_sheetGrid->GetItemText(row, kBatch).isEmpty())
            continue;
        const SHEET_LINE line = m_lines[row - 1];
        CDlgStoreDetail form(m_context.busSend, m_context.cache, m_type, line.item, LineFields(row), 0, this);
        if (RunForm(form) == QDialog::Accepted)
            PutLine(form, line.item, line.kind, row);
    }
}

void CDlg_Store_Operate::OnCancelLine()
{
    const int row = m_sheetGrid->GetFocusCell().row;
    if (!m_editable || row < 1 || row > m_lines.size())
        return;
    // The id is noted before the entry goes, since nothing in the grid or in m_lines names it
    // afterwards. A line without an id leaves no trace.
    if (m_type == STOCK_OP_PRESCRIPTION && !m_lines[row - 1].lineId.isEmpty())
        m_removedLineIds << m_lines[row - 1].lineId;
    // Grid row and entry go together, or every later row would read its neighbour's line.
    m_sheetGrid->DeleteRow(row);
    m_lines.removeAt(row - 1);
    m_sheetGrid->Refresh();
    RecomputeTotal();
}

void CDlg_Store_Operate::RecomputeTotal()
{
    double total = 0;
    for (int row = 1; row < m_sheetGrid->GetRowCount(); ++row) {
        // Prescription rows added without the form have no amount in their cell, so here price
        // times the line's quantity is summed: 2 at 5.00 and 1 at 3.00 give 13.00. The other types
        // add up the amount column. A price or amount cell without a number counts as 0.
        if (m_type == STOCK_OP_PRESCRIPTION)
            total += m_sheetGrid->GetItemAmount(row, kOutPrice).value_or(0) * ToNumber(m_lines.value(row - 1).quantity);
        else
            total += m_sheetGrid->GetItemAmount(row, kAmount).value_or(0);
    }
    m_total->setText(StoreFormat::FormatMoney(total));
}

// Items added, changed or deleted elsewhere, as the module hears of them.
void CDlg_Store_Operate::OnNetRecord(const NET_RECORD &record, bool)
{
    const uint16_t code = NetEventCode(record.flags);
    if (code != NET_STOCK_ITEM_ADDED && code != NET_STOCK_ITEM_CHANGED && code != NET_STOCK_ITEM_DELETED)
        return;
    const QString id = StoreNetRecords::PayloadText(record);
    if (code == NET_STOCK_ITEM_ADDED) {
        // The module updates the cache before it calls this, so an item missing here was not taken
        // in, for instance without the stock query right, and no row is added.
        const StockItem item = m_context.cache.FindItem(id);
        if (!item)
            return;
        const int row = AddItemRow(LINE_PUBLIC_STORE, item, id, item->GetName(), m_context.cache.GetCategoryName(item->GetClass()),
                                   StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
        m_itemGrid->EnsureVisible(row, 0);
        m_itemGrid->Refresh();
        return;
    }
    for (int row = 1; row < m_itemGrid->GetRowCount(); ++row) {
        if (m_itemGrid->GetCellName(row, 0) != id)
            continue;
        if (code == NET_STOCK_ITEM_DELETED) {
            m_itemGrid->DeleteRow(row);
            m_itemKinds.removeAt(row - 1);
            m_itemRecords.removeAt(row - 1);
        } else if (const StockItem item = m_itemRecords.value(row - 1)) {
            // The row's record is the cached object, whose values the module has already renewed,
            // so reading it again is enough.
            m_itemGrid->SetItemText(row, 0, item->GetName());
            m_itemGrid->SetItemText(row, 1, m_context.cache.GetCategoryName(item->GetClass()));
            m_itemGrid->SetItemText(row, 2, StoreFormat::FormatQuantity(m_context.busSend, item->GetQuantity()));
        }
        m_itemGrid->Refresh();
        // Stopping at the first match also means that the loop never walks on over rows that
        // DeleteRow has shifted.
        return;
    }
}

// Enter in the barcode edit adds the scanned batch and keeps the dialog open.
bool CDlg_Store_Operate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_barcode && event->type() == QEvent::KeyPress && m_editable) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnScannedCode();
            // True ends the event here; passed on, Enter could press the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
