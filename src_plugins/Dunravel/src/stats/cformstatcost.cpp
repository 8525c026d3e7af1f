// See cformstatcost.h.
#include "cformstatcost.h"

#include "cdlgclearselect.h"
#include "labamounts.h"
#include "labcatalogue.h"
#include "labchoices.h"
#include "otheritem.h"
#include "settlementsheet.h"
#include "showorder.h"
#include "statexport.h"

#include "checkright.h"
#include "columnlimits.h"
#include "formatamount.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>

#include <cstdlib>

namespace {

// Lists the lab orders of a date range with their fees, and lets the user settle them, correct fee
// and settlement note, print and export. Query turns the filter controls into a SettlementFilter
// and fills one row per order between the header row and the totals row. For each order id it also
// keeps a basis and the stored note, which go along with later writes. Rights read by Query decide
// what is shown and editable, and the right to change settled orders is read again for each write.
constexpr int kCostRightSettle = 995;
constexpr int kCostRightChangeSettled = 972;
constexpr int kCostRightFee = 947;
// Item data of "全部" in the state list. TakeFilter turns it into -1, because 0 is a real state.
constexpr int kCostAnyState = 0xFFFF;
constexpr int kCostSettledState = 2;

const ListGridColumn kCostColumns[] = {
    {"加工单", 70}, {"医生", 55},     {"患者", 55},   {"牙位", 101},     {"修复体", 70},   {"数量", 40},
    {"其他修复体", 80}, {"金额", 50}, {"备注", 70},   {"加工厂", 100},   {"业务员", 60},   {"结算状态", 65},
    {"结算时间", 65}, {"结算人", 60}, {"结算备注", 70}};

using CostPlace = CLabStatForm::Place;
// Labels 2069 and 2063 share one place, as do the lists 1106 and 1098 below; FillStaffFilters
// shows one pair or the other.
const CostPlace kCostLabels[] = {
    {0, "到", {208, 10, 16, 22}},          {0, "加工厂", {350, 10, 44, 22}},   {0, "订单类型", {540, 10, 56, 22}},
    {0, "修复体", {720, 10, 44, 22}},      {0, "医生", {10, 40, 30, 22}},      {2069, "业务员", {160, 40, 44, 22}},
    {2063, "医院", {160, 40, 44, 22}},     {0, "结算状态", {320, 40, 56, 22}}, {2025, "", {10, 72, 600, 20}},
};
const CostPlace kCostLists[] = {
    {2061, nullptr, {10, 8, 84, 24}},   {1104, nullptr, {396, 8, 138, 24}}, {1064, nullptr, {598, 8, 116, 24}},
    {1065, nullptr, {766, 8, 116, 24}}, {1105, nullptr, {44, 38, 110, 24}}, {1106, nullptr, {206, 38, 110, 24}},
    {1098, nullptr, {206, 38, 110, 24}}, {2002, nullptr, {378, 38, 100, 24}},
};
const CostPlace kCostButtons[] = {
    {1144, "统 计", {490, 36, 70, 26}}, {1146, "结 算", {566, 36, 70, 26}},
    {1149, "打印", {642, 36, 70, 26}},  {1145, "导出Excel", {718, 36, 84, 26}},
};

// Text that does not start with a number counts as 0, so a masked "***" adds nothing to a sum.
double CostNumber(const QString &text)
{
    return std::atof(text.toLatin1().constData());
}

} // namespace

CFormStatCost::CFormStatCost(QWidget *parent)
    : CLabStatForm("加工费结算", "CFormStatCost", parent)
{
    // Must be known before BuildHeader, which adds a column at the head office.
    int32_t head = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &head);
    m_headOffice = head != 0;
    CreateControls();
    BuildHeader();
}

void CFormStatCost::CreateControls()
{
    AddLabels(kCostLabels);
    AddLists(kCostLists);
    Combo(1104)->setEditable(true);
    const CostPlace dates[] = {{1142, nullptr, {98, 8, 108, 24}}, {1148, nullptr, {226, 8, 108, 24}}};
    AddDates(dates);
    AddButton(kCostButtons[0], [this] { Query(); });
    AddButton(kCostButtons[1], [this] { Settle(); });
    AddButton(kCostButtons[2], [this] { PrintSheet(); });
    AddButton(kCostButtons[3], [this] { ExportExcel(); });
    // The clinic pair starts hidden; FillStaffFilters swaps it with the salesman pair at the head
    // office.
    for (int id : {2063, 1098})
        Control(id)->hide();
    // activated comes only from a choice by the user, so FillLabs has to call FillOrderTypes
    // itself after filling the list in code.
    connect(Combo(1104), qOverload<int>(&QComboBox::activated), this, [this] { FillOrderTypes(); });
    // This signal also comes when code changes the index, so the products follow a refill of the
    // order types.
    connect(Combo(1064), qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FillProducts(); });
}

void CFormStatCost::BuildHeader()
{
    // At the head office the clinic takes grid column 1, so a Column value is not a grid index
    // there and has to go through ColumnOf.
    CreateGrid(kColumnCount + (m_headOffice ? 1 : 0), 1);
    m_grid->SetEditable(true);
    m_grid->SetRowHeight(0, 25);
    // The enum value also indexes kCostColumns, so the table must keep the order of Column.
    for (int c = kNumber; c < kColumnCount; ++c)
        ListGrid::SetHeaderCell(m_grid, ColumnOf(Column(c)), kCostColumns[c].header, kCostColumns[c].width);
    if (m_headOffice)
        ListGrid::SetHeaderCell(m_grid, 1, "医院/门诊", 90);
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemFormat(0, col, GridFormat::Center | GridFormat::VCenter);
    // A fee typed over an order's is an amount, refused as typed otherwise.
    m_grid->SetColumnAmountRule(ColumnOf(kAmount), kLabMoneyRule);
    // Typing is limited to the width of the database column; SaveNote checks the length once more
    // before writing.
    m_grid->SetColumnMaxLength(ColumnOf(kClearNote),
                               CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("task"), QStringLiteral("clearNote")));
    connect(m_grid, &CGridCtrl::notify, this, &CFormStatCost::OnGridNotify);
}

QString CFormStatCost::ChosenId(int comboId) const
{
    return LabChoices::ChosenId(Combo(comboId));
}

void CFormStatCost::OnInitialUpdate()
{
    Combo(2061)->addItems({QStringLiteral("送件日"), QStringLiteral("完成日")});
    Combo(2061)->setCurrentIndex(0);
    QComboBox *states = Combo(2002);
    states->clear();
    for (const auto &[text, state] : {std::pair{"全部", kCostAnyState}, {"未结算", 0}, {"已对账", 1}, {"结算完毕", 2}})
        states->addItem(QString::fromUtf8(text), state);
    states->setCurrentIndex(0);
    FillLabs();
    FillStaffFilters();
}

// "全部" and the labs, or at the head office also the clinics, the
// directory does not hide.
void CFormStatCost::FillLabs()
{
    // Stays null if nobody answers; the loop then runs over an empty list and each box holds only
    // "全部".
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    const std::pair<int, int> lists[] = {{1104, 1}, {1098, 4}};
    for (const auto &[id, kind] : lists) {
        QComboBox *box = Combo(id);
        box->clear();
        box->addItem(QStringLiteral("全部"));
        for (const DOMAIN_ITEM *item : domains ? *domains : DOMAIN_LIST()) {
            // The upper 16 bits of kind tell the sort: 0x10000 gives 1 and goes to the labs,
            // 0x40000 gives 4 and goes to the clinics. The lowest attribute bit hides an entry.
            if ((item->kind >> 16) == kind && !(item->attribute & 1))
                box->addItem(item->name, item->id);
        }
        box->setCurrentIndex(0);
    }
    FillOrderTypes();
}

void CFormStatCost::FillOrderTypes()
{
    QComboBox *labs = Combo(1104);
    if (labs->currentIndex() < 0)
        return;
    // Index 0 is "全部", which has no id of its own, so the last argument says that no single lab
    // was chosen.
    LabChoices::FillFilterOrderTypes(Combo(1064), ChosenId(1104), labs->currentIndex() == 0);
    FillProducts();
}

void CFormStatCost::FillProducts()
{
    // The change signal also arrives with -1 when the order types are cleared; the products wait
    // until there is a type again.
    if (Combo(1064)->currentIndex() < 0)
        return;
    LabChoices::FillFilterProducts(Combo(1065), ChosenId(1064));
}

void CFormStatCost::FillStaffFilters()
{
    // At the head office both lists stay empty, so the two boxes below are filled without any
    // staff.
    WORKER_LIST doctors, salesmen;
    if (m_headOffice) {
        for (int id : {2069, 1106})
            Control(id)->hide();
        for (int id : {2063, 1098})
            Control(id)->show();
    } else {
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_SALESMAN, &salesmen);
    }
    LabChoices::FillFilterWorkers(Combo(1105), doctors);
    LabChoices::FillFilterWorkers(Combo(1106), salesmen);
}

SettlementFilter CFormStatCost::TakeFilter() const
{
    SettlementFilter filter;
    filter.byFinishDate = Combo(2061)->currentText() == QStringLiteral("完成日");
    filter.begin = static_cast<QDateEdit *>(Control(1142))->date();
    filter.end = static_cast<QDateEdit *>(Control(1148))->date();
    filter.labId = ChosenId(1104);
    filter.headOffice = m_headOffice;
    filter.salesmanId = ChosenId(1106);
    filter.clinicId = ChosenId(1098);
    filter.doctorId = ChosenId(1105);
    const QVariant state = Combo(2002)->currentData();
    // "未结算" gives 0 and filters on it; "全部" and an empty selection both give -1.
    filter.state = state.isValid() && state.toInt() != kCostAnyState ? state.toInt() : -1;
    filter.productId = ChosenId(1065);
    filter.orderTypeId = ChosenId(1064);
    BusSend<PM_STAFF_GET_SCOPE_CONDITION>(m_busSend, "doctor", &filter.scope);
    return filter;
}

void CFormStatCost::Query()
{
    const SettlementFilter filter = TakeFilter();
    if (!filter.begin.isValid() || !filter.end.isValid())
        return;
    const QString range = QStringLiteral("%1从%2到%3的加工单汇总表：")
                              .arg(filter.byFinishDate ? QStringLiteral("完成日") : QStringLiteral("送件日"),
                                   filter.begin.toString(QStringLiteral("yyyy-MM-dd")), filter.end.toString(QStringLiteral("yyyy-MM-dd")));
    SetTitle(range);
    QList<SettlementOrder> orders;
    // Rows and maps are replaced only after the store has answered, so a failed query leaves the
    // old rows with the basis and notes that belong to them.
    if (!SettlementStore::Query(m_busSend, filter, orders))
        return;
    // Cut down to the header first, so that no text, cell name or state of the earlier list
    // survives in a reused row.
    m_grid->SetRowCount(1);
    // Two more than the orders: three orders give header row 0, rows 1 to 3 and the totals in row
    // 4.
    m_grid->SetRowCount(int(orders.size()) + 2);
    m_basis.clear();
    m_notes.clear();
    // Read before the rows are filled, because FillRow masks the fee and opens cells by these
    // three flags.
    m_maySettle = CheckRight(m_busSend, kCostRightSettle, false);
    m_mayChangeSettled = CheckRight(m_busSend, kCostRightChangeSettled, false);
    m_maySeeFee = CheckRight(m_busSend, kCostRightFee, false);
    for (int i = 0; i < orders.size(); ++i)
        FillRow(i + 1, orders[i]);
    const int total = TotalRow();
    m_grid->SetItemText(total, 0, QStringLiteral("合计"));
    m_grid->SetItemFormat(total, 0, ListGrid::kHeaderFormat);
    m_grid->SetCellName(total, ColumnOf(kTeeth), QString());
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemState(total, col, GVIS_READONLY);
    // Comes last, since the totals are added up from the texts in the finished rows.
    FillTotals();
}

void CFormStatCost::FillRow(int row, const SettlementOrder &order)
{
    m_grid->SetItemText(row, 0, order.jgsid);
    // The cell shows jgsid while its name holds the order id. Settling and saving find the order
    // by that name, so both must be set together.
    m_grid->SetCellName(row, 0, order.id);
    m_basis.insert(order.id, order.basis);
    m_notes.insert(order.id, order.clearNote);
    // The patient id is the name of grid column 1 in both layouts, whichever text is shown there;
    // OnGridNotify reads it from here.
    m_grid->SetCellName(row, 1, order.patient);
    if (m_headOffice)
        m_grid->SetItemText(row, 1, LabCatalogue::GetLabName(order.hospital));
    QString patient = order.patName;
    // The name stored with the order wins; the patient service is asked only when that one is
    // empty.
    if (patient.isEmpty()) {
        const QByteArray id = order.patient.toUtf8();
        BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &patient);
    }
    QString others;
    for (const OTHER_ITEM &item : OtherItem::ParseStored(order.otherItems))
        others += OtherItem::Format(item, true) + QLatin1Char('\n');
    QString lab;
    // Kept in a variable because the bus call gets a bare pointer, and the bytes must live until
    // it returns.
    const QByteArray plant = order.plant.toUtf8();
    BusSend<PM_ORG_GET_NAME>(m_busSend, plant.constData(), &lab);
    // Without the fee right the cell itself holds "***", so the amount is not in the grid text at
    // all.
    const std::pair<Column, QString> texts[] = {
        {kDoctor, GetWorkerName(m_busSend, order.doctor)},
        {kPatient, patient},
        {kProduct, LabCatalogue::GetTaskTermName(order.type, 1)},
        {kQuantity, QString::asprintf("%.0f", order.quantity)},
        {kOthers, others},
        {kAmount, m_maySeeFee ? FormatAmount(SettlementStore::Amount(order)) : QStringLiteral("***")},
        {kNote, order.note},
        {kLab, lab},
        {kSalesman, GetWorkerName(m_busSend, order.salesman)},
        {kState, LabCatalogue::GetClearStateName(order.clearState)},
        {kClearTime, order.clearTime},
        {kClearMan, GetWorkerName(m_busSend, order.clearMan)},
        {kClearNote, order.clearNote},
    };
    for (const auto &[column, text] : texts)
        m_grid->SetItemText(row, ColumnOf(column), text);
    // The cell type is set before the name, so that the tooth positions land in the new cell.
    m_grid->SetCellType<CGridCellTeech>(row, ColumnOf(kTeeth));
    m_grid->SetCellName(row, ColumnOf(kTeeth), order.pos);
    m_grid->SetItemData(row, ColumnOf(kState), order.clearState);
    // Locks the whole row first; the call after the loop then opens fee and note again where
    // allowed. The other order would lock them for good.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemState(row, col, GVIS_READONLY);
    SetAmountCellsEditable(row, order.clearState);
}

// Fee and note stay open to settlers, on a settled order only to those who
// may change settled ones.
void CFormStatCost::SetAmountCellsEditable(int row, int state)
{
    // With the settling right but not the right to change settled orders, state 1 leaves the cells
    // open and state 2 locks them.
    const bool open = m_maySettle && (state != kCostSettledState || m_mayChangeSettled);
    for (Column column : {kAmount, kClearNote})
        m_grid->SetItemState(row, ColumnOf(column), open ? 0 : GVIS_READONLY);
}

// The totals add the texts shown: rounded quantities, two-decimal amounts.
void CFormStatCost::FillTotals()
{
    const int total = TotalRow();
    // Less than 1 means there is only the header and no totals row to write to.
    if (total < 1)
        return;
    double quantity = 0, amount = 0;
    for (int row = 1; row < total; ++row) {
        // Quantities of 1.4 and 1.4 are shown as 1 and 1 and add up to 2, not 3, so the total
        // agrees with what the user sees.
        quantity += CostNumber(m_grid->GetItemText(row, ColumnOf(kQuantity)));
        amount += CostNumber(m_grid->GetItemText(row, ColumnOf(kAmount)));
    }
    m_grid->SetItemText(total, ColumnOf(kQuantity), QString::asprintf("%.0f", quantity));
    // Masked rows add up to 0, which would look like a real total, so the total is masked as well.
    m_grid->SetItemText(total, ColumnOf(kAmount), CheckRight(m_busSend, kCostRightFee, false) ? FormatAmount(amount) : QStringLiteral("***"));
    m_grid->Refresh();
}

QList<int> CFormStatCost::SelectedOrderRows() const
{
    QList<int> rows;
    for (int row = 1; row < TotalRow(); ++row) {
        // A row counts as selected when its cell in column 1 is; header and totals lie outside the
        // loop.
        if (m_grid->IsCellSelected(row, 1))
            rows << row;
    }
    return rows;
}

void CFormStatCost::Settle()
{
    if (!CheckRight(m_busSend, kCostRightSettle, true))
        return;
    if (SelectedOrderRows().isEmpty()) {
        ShowMessageBox(QStringLiteral("请用鼠标选中一行或多行，再点击“结算”！"), QStringLiteral("提示"));
        return;
    }
    CDlgClearSelect dialog(m_busSend, this);
    if (dialog.exec() == QDialog::Accepted && dialog.Settler())
        SettleSelected(dialog.State(), *dialog.Settler());
}

// One transaction for every selected order; the grid changes only after it
// committed.
void CFormStatCost::SettleSelected(int state, const WORKER_ITEM &settler)
{
    const QList<int> rows = SelectedOrderRows();
    QList<SettlementItem> items;
    for (int row : rows) {
        bool isNumber = false;
        // isNumber turns false for an empty or masked cell, so the store can tell a missing fee
        // from a fee of 0.
        const double fee = m_grid->GetItemText(row, ColumnOf(kAmount)).trimmed().toDouble(&isNumber);
        const QString id = m_grid->GetCellName(row, 0);
        items.append({id, isNumber, fee, m_basis.value(id)});
    }
    // Taken once, so that all orders of this settlement carry the same time and the grid shows
    // exactly the text that was written.
    const QString time = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool mayChangeSettled = CheckRight(m_busSend, kCostRightChangeSettled, false);
    // Filled by the store with the ids it settled; only their rows are updated below.
    QStringList settled;
    using SettleResult = SettlementStore::SettleResult;
    CSaveWait wait(this, m_busSend);
    switch (wait.RunFor<SettleResult>(
        [&] { return SettlementStore::Settle(m_busSend, items, state, settler.id, time, mayChangeSettled, settled); },
        {SettleResult::Failed})) {
    case SettlementStore::SettleResult::Done:
        break;
    case SettlementStore::SettleResult::ChangedElsewhere:
        // Settled on what is stored now, or not at all.
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        // Refills the grid, after which the collected row numbers may mean other orders, hence the
        // return.
        Query();
        return;
    case SettlementStore::SettleResult::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    for (int row : rows) {
        if (!settled.contains(m_grid->GetCellName(row, 0)))
            continue;
        m_grid->SetItemText(row, ColumnOf(kState), LabCatalogue::GetClearStateName(state));
        m_grid->SetItemData(row, ColumnOf(kState), state);
        m_grid->SetItemText(row, ColumnOf(kClearTime), time);
        m_grid->SetItemText(row, ColumnOf(kClearMan), settler.name);
        // The new state can lock the cells at once: state 2 closes fee and note for a user who may
        // not change settled orders.
        SetAmountCellsEditable(row, state);
    }
    m_grid->Refresh();
}

void CFormStatCost::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Header and totals row carry no order id, so their events are dropped.
    if (nm.iRow < 1 || nm.iRow >= TotalRow())
        return;
    // The end of an edit saves the cell; a change of the current item shows the order, with the
    // patient id from column 1 and the order id from column 0.
    if (nm.code == LVN_ENDLABELEDIT)
        SaveEdit(nm.iRow, nm.iColumn);
    else if (nm.code == LVN_ITEMCHANGED)
        ShowOrderOfPatient(m_busSend, m_grid->GetCellName(nm.iRow, 1), m_grid->GetCellName(nm.iRow, 0));
}

void CFormStatCost::SaveEdit(int row, int col)
{
    const QString orderId = m_grid->GetCellName(row, 0);
    if (col == ColumnOf(kAmount)) {
        SaveFee(row, orderId);
        return;
    }
    if (col == ColumnOf(kClearNote))
        SaveNote(row, orderId);
}

// A fee is an amount; one the order took since (settled elsewhere) is told.
void CFormStatCost::SaveFee(int row, const QString &orderId)
{
    const std::optional<double> fee = ParseAmount(m_grid->GetItemText(row, ColumnOf(kAmount)), kLabMoneyRule);
    if (!fee) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        return;
    }
    // The write works on a copy, which enters m_basis only after success; a refused write leaves
    // the listed basis in place.
    QString basis = m_basis.value(orderId);
    const bool mayChangeSettled = CheckRight(m_busSend, kCostRightChangeSettled, false);
    using FeeWrite = SettlementStore::FeeWrite;
    CSaveWait wait(this, m_busSend);
    const FeeWrite written = wait.RunFor<FeeWrite>(
        [&] { return SettlementStore::WriteFee(m_busSend, orderId, *fee, mayChangeSettled, basis); }, {FeeWrite::Failed});
    if (written != FeeWrite::Written) {
        TellRefused(written, wait);
        return;
    }
    m_basis.insert(orderId, basis);
    // The typed fee is already in the cell, so only the totals have to follow.
    FillTotals();
}

// The note goes by the fee's rule; a refused one goes back to the stored text.
void CFormStatCost::SaveNote(int row, const QString &orderId)
{
    const int column = ColumnOf(kClearNote);
    const QString note = m_grid->GetItemText(row, column);
    const int length = CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("task"), QStringLiteral("clearNote"));
    // A length of 0 or less means no known limit, and the note passes unchecked.
    if (length > 0 && note.size() > length) {
        ShowMessageBox(QString::fromUtf8(SystemText::kTooLong) + QStringLiteral("结算备注"), QStringLiteral("提示"));
        // Nothing was written, so the cell returns to the last note known to be stored.
        m_grid->SetItemText(row, column, m_notes.value(orderId));
        m_grid->Refresh();
        return;
    }
    // A copy again: m_notes keeps the stored text until the write succeeds, and the refusal path
    // below restores the cell from it.
    QString listed = m_notes.value(orderId);
    const bool mayChangeSettled = CheckRight(m_busSend, kCostRightChangeSettled, false);
    using FeeWrite = SettlementStore::FeeWrite;
    CSaveWait wait(this, m_busSend);
    const FeeWrite written = wait.RunFor<FeeWrite>(
        [&] { return SettlementStore::WriteNote(m_busSend, orderId, note, mayChangeSettled, listed); }, {FeeWrite::Failed});
    if (written == SettlementStore::FeeWrite::Written) {
        m_notes.insert(orderId, listed);
        return;
    }
    // The list may have been refilled while the write waited.
    for (int at = 1; at < TotalRow(); ++at) {
        // Searched by order id, because after a refill the old row number could belong to another
        // order. m_notes then holds the refilled text too.
        if (m_grid->GetCellName(at, 0) == orderId)
            m_grid->SetItemText(at, column, m_notes.value(orderId));
    }
    m_grid->Refresh();
    // Told only after the cell is restored, since this call may run Query and rebuild the whole
    // list.
    TellRefused(written, wait);
}

void CFormStatCost::TellRefused(SettlementStore::FeeWrite refused, const CSaveWait &wait)
{
    switch (refused) {
    case SettlementStore::FeeWrite::Written:
        break;
    // The order is settled and this user may not change it: the message is shown and the list
    // stays as it is, while ChangedElsewhere also reloads it.
    case SettlementStore::FeeWrite::Settled:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        break;
    case SettlementStore::FeeWrite::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        Query();
        break;
    case SettlementStore::FeeWrite::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        break;
    }
}

void CFormStatCost::ExportExcel()
{
    StatExport::ExportWithTeeth(m_grid, m_mgr, ColumnOf(kTeeth));
}

void CFormStatCost::PrintSheet()
{
    // TotalRow() - 1 leaves the totals row out: with three orders the totals are in row 4 and 3 is
    // passed.
    SettlementSheet::Print(m_busSend, m_grid, TotalRow() - 1, ColumnOf(kTeeth));
}
