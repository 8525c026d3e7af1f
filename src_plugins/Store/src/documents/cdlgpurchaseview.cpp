// Layout, contents, line corrections and decisions of the purchase order review.
#include "cdlgpurchaseview.h"

#include "cdlg_store_operate.h"
#include "checkright.h"
#include "documentwindows.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storenotice.h"
#include "workername.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Needed for approving and rejecting, for both combined approvals and for reporting an approved
// order. Stocking in depends on kRightStockIn, which approving with stock-in needs in addition.
constexpr int kPurchaseViewRightReview = 477;
constexpr int kRightStockIn = 430;
constexpr int kPurchaseViewRowHeight = 23;
// Same order as the Column enum, whose values index these columns.
const QList<ListGridColumn> kPurchaseViewColumns = {{"序号", 35},     {"物品名称", 250}, {"规格", 100},     {"单位", 80},
                                        {"采购单价", 80}, {"采购数量", 80}, {"采购金额", 80}, {"备注", 80}};
// The numbers are the ids Field() is called with. SetupOnce fills the first five fields,
// RecomputeTotals fills 2010.
const DocumentWindows::Field kPurchaseViewFields[] = {{1100, "单  号"}, {1101, "创建人"}, {1204, "日  期"}, {1103, "审核人"}, {1104, "审核日期"}, {2010, "总  数"}};
// The order here is the order on screen and also the index into m_buttons: ButtonOf finds an id at
// position i and returns m_buttons[i].
const struct {
    CDlgPurchaseView::Button id;
    const char *text;
} kButtonTexts[] = {{CDlgPurchaseView::kApprove, "审核通过"},          {CDlgPurchaseView::kReject, "审核不通过"},
                    {CDlgPurchaseView::kApproveAndStockIn, "通过并入库"}, {CDlgPurchaseView::kApproveAndReport, "通过并上报总部"},
                    {CDlgPurchaseView::kStockIn, "入库"},               {CDlgPurchaseView::kReport, "上报总部"},
                    {CDlgPurchaseView::kSave, "保存修改"},              {CDlgPurchaseView::kExport, "导出excel"}};

} // namespace

// The dialog starts with just an id. SetupOnce loads the order, and its state then decides which
// buttons appear and whether cells can be edited. Corrections go through OnCellEdited and Save;
// approving and rejecting go through Decide, reporting through OnReport, and both of these change
// the state by WaitForDecision.
CDlgPurchaseView::CDlgPurchaseView(const StoreContext &context, const QString &purchaseId, QWidget *parent)
    : CSetupDialog(parent)
    , m_context(context)
{
    m_order.SetId(purchaseId);
    setWindowTitle(QStringLiteral("查看采购单"));
    BuildLayout();
}

void CDlgPurchaseView::BuildLayout()
{
    QGridLayout *fields = DocumentWindows::FieldGrid(this, kPurchaseViewFields);
    m_note = new QTextEdit(this);
    m_note->setObjectName(QStringLiteral("edit1003"));
    m_note->setReadOnly(true);
    m_note->setFixedHeight(48);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("static2091"));
    m_lastdate = new QLabel(this);
    m_lastdate->setObjectName(QStringLiteral("static2090"));
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("状态："), this));
    status->addWidget(m_state);
    status->addWidget(new QLabel(QStringLiteral("最后操作日期："), this));
    status->addWidget(m_lastdate);
    status->addStretch();
    m_grid = StoreListGrid::Create(this, 3000, kPurchaseViewColumns, true);
    PurchaseLines::SetNumberRules(m_grid, kLines);
    m_grid->SetDefCellHeight(kPurchaseViewRowHeight);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto &b : kButtonTexts) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        // Export is the one button visible from the start; ShowButtons reveals others once the
        // state is known. An order that could not be loaded therefore offers no decision.
        button->setVisible(b.id == kExport);
        m_buttons << button;
        buttons->addWidget(button);
    }
    // ButtonOf searches m_buttons, so this call and the connects below must come after the loop.
    // OnCellEdited enables the button when an edit is accepted.
    ButtonOf(kSave)->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    auto *note = new QHBoxLayout;
    note->addWidget(new QLabel(QStringLiteral("备  注"), this));
    note->addWidget(m_note, 1);
    layout->addLayout(note);
    layout->addLayout(status);
    layout->addWidget(new QLabel(QStringLiteral("物品明细"), this));
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(820, 560);

    connect(ButtonOf(kApprove), &QPushButton::clicked, this, &CDlgPurchaseView::OnApprove);
    connect(ButtonOf(kReject), &QPushButton::clicked, this, &CDlgPurchaseView::OnReject);
    connect(ButtonOf(kApproveAndStockIn), &QPushButton::clicked, this, &CDlgPurchaseView::OnApproveAndStockIn);
    // Both report buttons share one handler; the id passed tells it which state the order must
    // come from.
    connect(ButtonOf(kApproveAndReport), &QPushButton::clicked, this, [this] { OnReport(kApproveAndReport); });
    connect(ButtonOf(kReport), &QPushButton::clicked, this, [this] { OnReport(kReport); });
    connect(ButtonOf(kStockIn), &QPushButton::clicked, this, &CDlgPurchaseView::OnStockIn);
    connect(ButtonOf(kSave), &QPushButton::clicked, this, &CDlgPurchaseView::Save);
    connect(ButtonOf(kExport), &QPushButton::clicked, this, [this] { m_grid->GetGridMgr()->ExportToExcel(); });
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_ENDLABELEDIT)
            OnCellEdited(nm.iRow, nm.iColumn);
    });
}

QLineEdit *CDlgPurchaseView::Field(int id) const
{
    return DocumentWindows::FieldEdit(this, id);
}

// Each Button value has an entry in kButtonTexts, which is why callers use the result without a
// null check. A new enum value needs a table entry first.
QPushButton *CDlgPurchaseView::ButtonOf(Button id) const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (kButtonTexts[i].id == id)
            return m_buttons[i];
    }
    return nullptr;
}

QString CDlgPurchaseView::ClaimantName()
{
    return GetWorkerName(m_context.busSend, m_order.GetClaimant());
}

// Without a connection the dialog stays empty.
bool CDlgPurchaseView::SetupOnce()
{
    // Has to be known before ShowButtons, which offers reporting in chain mode alone.
    m_chainMode = StoreAsks::Parameter(m_context.busSend, "IsChainMode") == QLatin1String("1");
    QList<PurchaseData::Line> lines;
    switch (PurchaseData::Load(m_context.busSend, m_order.GetId(), m_order, &lines)) {
    case PurchaseData::Read::NoConnection:
        return true;
    case PurchaseData::Read::Missing:
        ShowMessageBox(QStringLiteral("意外: 无法找到该采购单对象!"), windowTitle());
        done(0);
        return false;
    case PurchaseData::Read::Found:
        break;
    }
    Field(1100)->setText(m_order.GetNumber());
    Field(1101)->setText(ClaimantName());
    Field(1204)->setText(m_order.GetDate());
    Field(1103)->setText(GetWorkerName(m_context.busSend, m_order.GetChecker()));
    Field(1104)->setText(m_order.GetChecktime());
    m_note->setPlainText(m_order.GetNote());
    m_state->setText(StoreFormat::GetPurchaseStateName(m_order.GetState()));
    m_lastdate->setText(m_order.GetLastdate());
    // Just a new order can be corrected. The flag controls the grid, the locking of cells and
    // OnCellEdited, and it is not updated later, since a decision that goes through closes the
    // dialog.
    m_editable = m_order.GetState() == PurchaseData::kNew;
    ShowButtons();
    m_grid->SetEditable(m_editable);
    for (const PurchaseData::Line &line : lines) {
        const QString price = StoreFormat::FormatMoney(line.price);
        const QString quantity = StoreFormat::FormatQuantity(m_context.busSend, line.quantity);
        // The row count is read before the row is appended. With the header alone it is 1, so the
        // first line is numbered 1.
        const int row = StoreListGrid::AppendRow(m_grid, {QString::number(m_grid->GetRowCount()), line.name, line.size, line.unit,
                                                          price, quantity, StoreFormat::FormatMoney(line.price * line.quantity), line.note},
                                                 kPurchaseViewRowHeight);
        // kLines looks for the line id under kRowNumber and the item id under kName, so both
        // travel as cell names. Price, quantity and note keep their loaded text there.
        m_grid->SetCellName(row, kRowNumber, line.id);
        m_grid->SetCellName(row, kName, line.itemId);
        m_grid->SetCellName(row, kPrice, price);
        m_grid->SetCellName(row, kQuantity, quantity);
        m_grid->SetCellName(row, kNote, line.note);
        for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
            if (!m_editable || (col != kPrice && col != kQuantity && col != kNote))
                m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
        }
    }
    // Must follow the last line, because TotalRow() takes the bottom row for the total.
    // RecomputeTotals then writes into that row.
    AppendTotalRow();
    RecomputeTotals();
    m_grid->Refresh();
    return true;
}

// The right checks that explain a refusal run once, in this order.
void CDlgPurchaseView::ShowButtons()
{
    // The state is tested before the rights, so a user is not told of a missing right that does
    // not matter for this order. Outside a chain, a new order seen by a reviewer without the
    // stock-in right shows approve, reject, save and export. Buttons are just shown here, not
    // hidden again, so the method suits a single call after loading.
    const int state = m_order.GetState();
    if (state == PurchaseData::kNew && CheckRight(m_context.busSend, kPurchaseViewRightReview, false)) {
        ButtonOf(kApprove)->show();
        ButtonOf(kReject)->show();
        if (CheckRight(m_context.busSend, kRightStockIn, true))
            ButtonOf(kApproveAndStockIn)->show();
        if (m_chainMode)
            ButtonOf(kApproveAndReport)->show();
    }
    if (state == PurchaseData::kApproved) {
        if (CheckRight(m_context.busSend, kRightStockIn, true))
            ButtonOf(kStockIn)->show();
        if (m_chainMode && CheckRight(m_context.busSend, kPurchaseViewRightReview, false))
            ButtonOf(kReport)->show();
    }
    // Saving corrections asks for no right here; being new is enough.
    if (state == PurchaseData::kNew)
        ButtonOf(kSave)->show();
}

void CDlgPurchaseView::AppendTotalRow()
{
    const int row = StoreListGrid::AppendRow(m_grid, {QStringLiteral("合计")}, kPurchaseViewRowHeight);
    m_grid->SetCellCombine(row, 0, 0, kUnit);
    m_grid->SetItemFormat(row, 0, ListGrid::kHeaderFormat);
    // The sums are computed, so the whole row is locked against typing.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
}

// Holds once AppendTotalRow has run. In a grid with nothing but its header this gives 0, the
// header itself.
int CDlgPurchaseView::TotalRow() const { return m_grid->GetRowCount() - 1; }

void CDlgPurchaseView::RecomputeTotals()
{
    // Adds up the cells as they stand, so unsaved corrections count at once; a cell without a
    // usable number counts as 0. Lines of 2 at 3.00 and 1.5 at 10.00 give a quantity of 3.5 and an
    // amount of 6 + 15 = 21.
    double quantity = 0, amount = 0;
    for (int row = 1; row < TotalRow(); ++row) {
        quantity += m_grid->GetItemAmount(row, kQuantity).value_or(0);
        amount += m_grid->GetItemAmount(row, kAmount).value_or(0);
    }
    const QString total = StoreFormat::FormatQuantity(m_context.busSend, quantity);
    Field(2010)->setText(total);
    m_grid->SetItemText(TotalRow(), kQuantity, total);
    m_grid->SetItemText(TotalRow(), kAmount, StoreFormat::FormatMoney(amount));
}

void CDlgPurchaseView::OnCellEdited(int row, int col)
{
    // Keeps the total row, and orders that are no longer new, out of the edit rules.
    if (!m_editable || row >= TotalRow())
        return;
    if (PurchaseLines::EndEdit(m_context.busSend, m_grid, row, col, kLines))
        ButtonOf(kSave)->setEnabled(true);
    // Done whatever EndEdit answers, so the sums match the cells after a refused entry too.
    RecomputeTotals();
    m_grid->Refresh();
}

bool CDlgPurchaseView::AskSave()
{
    return PurchaseLines::AskSave(ButtonOf(kSave), [this] { return Save(); });
}

// Only stored lines are corrected here; the order's sum follows them.
bool CDlgPurchaseView::Save()
{
    // Ends a cell edit still in progress before the marked rows are gathered.
    m_grid->EndEditing();
    m_order.SetLastdate(HostNow(m_context.busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QList<int> rows;
    // Stops one row above the total, which is not a line of the order.
    QList<PurchaseData::Line> lines = PurchaseLines::MarkedLines(m_grid, kLines, 1, TotalRow() - 1, &rows);
    // Goes backwards so that a removal does not shift entries still to be checked. Each removal
    // hits both lists, because rows[i] must stay the grid row of lines[i] for MarkSaved.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].id.isEmpty()) {
            lines.removeAt(i);
            rows.removeAt(i);
        }
    }
    // A failed save leaves the marks and the enabled button as they were, so the corrections can
    // be saved again.
    if (!PurchaseLines::SaveAndReport(m_context.busSend, m_order, lines, this))
        return false;
    for (int i = 0; i < rows.size(); ++i)
        PurchaseLines::MarkSaved(m_grid, rows[i], kLines, lines[i].id);
    // After the save the total comes from the order record instead of from adding up the cells.
    m_grid->SetItemText(TotalRow(), kAmount, StoreFormat::FormatMoney(m_order.GetSum()));
    WriteStoreLog(m_context.busSend, "修改", "采购单", m_order.GetId(),
                  QStringLiteral("采购人：%1，采购日期：%2").arg(ClaimantName(), m_order.GetDate()), 0);
    ButtonOf(kSave)->setEnabled(false);
    m_grid->Refresh();
    return true;
}

// NoConnection also when the user declined or kept unsaved edits: the dialog stays.
PurchaseData::Saved CDlgPurchaseView::Decide(int to, const char *question, const char *caption, const char *description)
{
    // Held until the method returns. If it is not granted, nothing is asked or changed.
    const CSavePass pass(this);
    if (!pass)
        return PurchaseData::Saved::NoConnection;
    // Corrections are settled before the decision, since lines can be edited just while the order
    // is new.
    if (!AskSave())
        return PurchaseData::Saved::NoConnection;
    const QString number = m_order.GetNumber();
    if (!AskYesNo(QString::fromUtf8(question).arg(number), QString::fromUtf8(caption)))
        return PurchaseData::Saved::NoConnection;
    QString user;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &user);
    const QString now = HostNow(m_context.busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Approval and rejection both start from kNew and both pass on the user and time with the
    // approval stamp.
    const PurchaseData::Saved result = WaitForDecision(PurchaseData::kNew, to, user, now, true);
    if (result == PurchaseData::Saved::Saved)
        WriteStoreLog(m_context.busSend, "修改", "采购单", m_order.GetId(),
                      QString::fromUtf8(description).arg(number, ClaimantName(), m_order.GetDate()), 0);
    else if (result == PurchaseData::Saved::Reviewed)
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
    // Saved, Reviewed and Failed all end the dialog with 0, as the state on screen may no longer
    // be the stored one. NoConnection alone leaves it open.
    if (result != PurchaseData::Saved::NoConnection)
        done(0);
    return result;
}

// The dialog stays painted while the change of state waits for the server;
// a busy or unreachable server is told.
PurchaseData::Saved CDlgPurchaseView::WaitForDecision(int from, int to, const QString &user, const QString &now,
                                                      bool stampApproval)
{
    using Saved = PurchaseData::Saved;
    // The work below uses this copy of the id and not m_order. It captures by reference, so the id
    // and the arguments must live until RunFor returns, which they do as locals of this call and
    // its caller.
    const QString id = m_order.GetId();
    CSaveWait wait(this, m_context.busSend);
    // The state the order must still have goes along with the new one, so a decision is tied to
    // what the user saw on opening.
    const Saved result = wait.RunFor<Saved>(
        [&] { return PurchaseData::Decide(m_context.busSend, id, {from}, to, user, now, stampApproval); }, {Saved::Failed});
    // Failed by itself brings no message here; one appears when the wait also reports trouble with
    // the server.
    if (result == Saved::Failed && wait.ServerTrouble())
        ShowMessageBox(wait.FailureText(), windowTitle());
    return result;
}

bool CDlgPurchaseView::OnApprove()
{
    // The question takes the order number as %1; the log text takes number, claimant and date as
    // %1 to %3. Any outcome but Saved returns false, including a declined question.
    return Decide(PurchaseData::kApproved, "确实审核通过编号：%1的采购单吗 ?", "采购单审核通过提示",
                  "审核通过，编号：%1，采购人：%2，采购日期：%3") == PurchaseData::Saved::Saved;
}

bool CDlgPurchaseView::OnReject()
{
    return Decide(PurchaseData::kRejected, "确实审核驳回编号：%1的采购单吗 ?", "采购单审核驳回提示",
                  "审核驳回，编号：%1，采购人：%2，采购日期：%3") == PurchaseData::Saved::Saved;
}

// Only an order this approval made approved is stocked in.
void CDlgPurchaseView::OnApproveAndStockIn()
{
    // By the time OnApprove returns true, Decide has already closed this dialog with 0; the id is
    // still there in m_order for the stock-in.
    if (OnApprove())
        DocumentWindows::StockPurchase(m_context, STOCK_OP_IN, m_order.GetId(), nullptr);
}

// From new (with the approval time) or from approved (keeping it).
bool CDlgPurchaseView::OnReport(int button)
{
    // Takes the same steps as Decide but keeps its own ending, because a stored report must also
    // be queued for sending.
    const CSavePass pass(this);
    if (!pass)
        return false;
    if (!AskSave())
        return false;
    if (!AskYesNo(QStringLiteral("确定要将编号：%1的采购单上报总部吗 ?！！！").arg(m_order.GetNumber()), QStringLiteral("采购单上报总部提示")))
        return false;
    QString user;
    BusSend<PM_USER_GET_ID>(m_context.busSend, 0, &user);
    const QString now = HostNow(m_context.busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // kApproveAndReport moves the order from kNew and stamps the approval. kReport moves it from
    // kApproved without a stamp, so the earlier checker and time are kept.
    const bool fromNew = button == kApproveAndReport;
    const PurchaseData::Saved result = WaitForDecision(fromNew ? PurchaseData::kNew : PurchaseData::kApproved,
                                                       PurchaseData::kAtHeadOffice, user, now, fromNew);
    // Returning before done() keeps the dialog open for another try; the other results close it
    // below.
    if (result == PurchaseData::Saved::NoConnection)
        return false;
    if (result == PurchaseData::Saved::Saved) {
        // The bytes need a named variable: constData() points into it and must stay valid
        // throughout the BusSend call.
        const QByteArray id = m_order.GetId().toUtf8();
        int32_t token = NET_STOCK_PURCHASE_REPORTED;
        BusSend<PM_SYNC_QUEUE>(m_context.busSend, id.constData(), &token);
    } else if (result == PurchaseData::Saved::Reviewed) {
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
    }
    done(0);
    return result == PurchaseData::Saved::Saved;
}

void CDlgPurchaseView::OnStockIn()
{
    // There is no question about edits, because this button is shown for approved orders, whose
    // cells are locked. The review closes first, then the stock-in starts.
    done(0);
    DocumentWindows::StockPurchase(m_context, STOCK_OP_IN, m_order.GetId(), nullptr);
}

void CDlgPurchaseView::accept()
{
    // If AskSave returns false the dialog stays open with its corrections.
    if (AskSave())
        QDialog::accept();
}
