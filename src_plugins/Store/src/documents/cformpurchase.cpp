// Layout, list and commands of the purchase order list.
#include "cformpurchase.h"

#include "cdlg_store_operate.h"
#include "cdlgpurchase.h"
#include "cdlgpurchasecollect.h"
#include "cdlgpurchaseview.h"
#include "checkright.h"
#include "documentwindows.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "messagebox.h"
#include "remoterefresh.h"
#include "storeasks.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemodule.h"
#include "storenetrecords.h"
#include "storenotice.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr int kPurchaseListRightStockIn = 430;
constexpr int kRightStockOut = 431;
constexpr int kPurchaseListRowHeight = 23;
// The wait is in milliseconds, so 30000 is 30 seconds.
constexpr int kRefreshWaitMs = 30000;
// The same key goes into the refresh request and to the CRemoteRefresh object that is notified, so
// both must use this constant.
const char kRefreshKey[] = "purchase";
// The order must match the column enum and the texts in FillRow: the first seven columns, 0 to 6,
// are filled from that array and the state is column 7. The branch column, if present, follows as
// 8, and the note comes last.
const QList<StoreListGrid::Column> kPurchaseListColumns = {{"编号", 100},     {"采购金额", 80}, {"创建日期", 130},     {"创建人", 70},
                                               {"审批人", 70},     {"审批日期", 130}, {"最后操作日期", 130}, {"状态", 80}};
const StoreListGrid::Column kPurchaseListBranchColumn = {"所属门诊", 80};
const StoreListGrid::Column kNoteColumn = {"备注", 140};

// Needs the store module's instance to exist, as its context is taken from it.
StoreContext PurchaseListModuleContext() { return CStoreModule::Instance()->Context(); }

} // namespace

CFormPurchase::CFormPurchase(QWidget *parent)
    : CFormPurchase(PurchaseListModuleContext(), parent)
{
}

// Reads the chain settings first, because they decide which buttons, states and columns are built.
// The list is created after the controls and filled at the end by OnQuery, which needs the period,
// the state box and the grid.
CFormPurchase::CFormPurchase(const StoreContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("采购管理"));
    StoreListGrid::PaintForm(this);
    m_chainMode = StoreAsks::Parameter(m_context.busSend, "IsChainMode") == QLatin1String("1");
    // Starts at 0 so that an unanswered question leaves the form working as a branch.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_context.busSend, 0, &headOffice);
    m_headOffice = headOffice == 1;
    const struct {
        int id;
        const char *text;
        void (CFormPurchase::*handler)();
        bool shown;
    } buttons[] = {
        {1182, "新 增", &CFormPurchase::OnNew, true},
        {1184, "修 改", &CFormPurchase::OnChange, true},
        {1183, "删 除", &CFormPurchase::OnDelete, true},
        {2103, "总部汇总", &CFormPurchase::OnCollect, m_chainMode && m_headOffice},
        {2105, "入 库", &CFormPurchase::OnStockIn, true},
        {1197, "出 库", &CFormPurchase::OnStockOut, m_chainMode && m_headOffice},
    };
    int x = 20;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setGeometry(x, 12, 80, 26);
        // Hidden buttons are created and connected but take no room, as x moves on for shown ones
        // alone. With four shown the document bar starts at 20 + 4 * 90 = 380, with all six at
        // 560.
        button->setVisible(b.shown);
        if (b.shown)
            x += 90;
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    const StoreListGrid::DocumentBar bar = StoreListGrid::AddDocumentBar(this, x, QStringLiteral("采购单状态"), 70);
    m_from = bar.from;
    m_to = bar.to;
    m_stateBox = bar.states;
    // The data -1 stands for all states and is passed to PurchaseData::List like a real state.
    m_stateBox->addItem(QStringLiteral("全部"), -1);
    QList<int> states = {PurchaseData::kNew, PurchaseData::kApproved, PurchaseData::kRejected, PurchaseData::kStockedIn};
    // The two states of the way through the head office can be chosen in chain mode only.
    if (m_chainMode)
        states << PurchaseData::kAtHeadOffice << PurchaseData::kShipped;
    for (int state : states)
        m_stateBox->addItem(StoreFormat::GetPurchaseStateName(state), state);
    connect(bar.query, &QPushButton::clicked, this, &CFormPurchase::OnQuery);
    x = bar.right;
    m_refresh = new QPushButton(QStringLiteral("远程刷新"), this);
    m_refresh->setObjectName(QStringLiteral("button2007"));
    m_refresh->setGeometry(x + 10, 12, 80, 26);
    m_refreshStatus = new QLabel(this);
    m_refreshStatus->setObjectName(QStringLiteral("static2107"));
    m_refreshStatus->setGeometry(x + 100, 12, 140, 26);
    // Remote refresh is for a branch in a chain, the counterpart of the collect and stock-out
    // buttons, which appear at the head office.
    m_refresh->setVisible(m_chainMode && !m_headOffice);
    m_refreshStatus->setVisible(m_chainMode && !m_headOffice);
    connect(m_refresh, &QPushButton::clicked, this, &CFormPurchase::OnRemoteRefresh);
    // Created after the button and the label, since its callback ShowRefresh writes to both.
    m_remote = new CRemoteRefresh([] { return QString::fromUtf8(kRefreshKey); },
                                  [this](CRemoteRefresh::State state, int) { ShowRefresh(state); }, kRefreshWaitMs, this);

    auto *caption = new QLabel(QStringLiteral("采购单列表"), this);
    caption->setObjectName(QStringLiteral("static2082"));
    caption->setGeometry(20, 46, 200, 18);
    QList<StoreListGrid::Column> columns = kPurchaseListColumns;
    if (m_headOffice)
        columns << kPurchaseListBranchColumn;
    columns << kNoteColumn;
    m_list = StoreListGrid::Create(this, 3000, columns, false);
    // The caption's bottom is 46 + 18 - 1 = 63, so the list starts at 64. The lower right corner
    // is provisional; resizeEvent moves it with the window.
    m_list->setGeometry(QRect(QPoint(20, caption->geometry().bottom() + 1), QPoint(700, 500)));
    connect(m_list, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnOpen(nm.iRow);
    });
    resize(960, 520);
    OnQuery();
}

void CFormPurchase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect r = m_list->geometry();
    // Keeps the top left corner and lets the list follow the window with a margin of 10 on the
    // right and 5 below. The lower limits prevent an inverted rectangle: with left 20, a width of
    // 960 gives a right edge of 950, while a width of 100 gives 120.
    m_list->setGeometry(QRect(r.topLeft(), QPoint(std::max(r.left() + 100, width() - 10), std::max(r.top() + 60, height() - 5))));
}

// Replaces the rows with the orders of the chosen period and state. A period that cannot be read
// returns before the list is emptied, so the old rows remain.
void CFormPurchase::OnQuery()
{
    QString from, to;
    if (!StoreListGrid::ReadDocumentPeriod(m_context.busSend, m_from, m_to, &from, &to))
        return;
    m_list->DeleteNonFixedRows();
    if (m_stateBox->currentIndex() >= 0) {
        QString scope;
        // The condition is built for the "claimant" column and goes into the list query, so the
        // scope is applied by the query and not by filtering rows here.
        BusSend<PM_STAFF_GET_SCOPE_CONDITION>(m_context.busSend, "claimant", &scope);
        QList<PurchaseData::Purchase> purchases;
        PurchaseData::List(m_context.busSend, from, to, m_stateBox->currentData().toInt(), scope, &purchases);
        for (const PurchaseData::Purchase &purchase : purchases)
            FillRow(-1, purchase);
    }
    m_list->Refresh();
}

// Writes one order into the given row, or into a new one if row is negative, and returns the row
// used. OnQuery and Rewrite share it, so a rewritten row looks like a freshly listed one.
int CFormPurchase::FillRow(int row, const PurchaseData::Purchase &p)
{
    if (row < 0)
        row = StoreListGrid::AppendRow(m_list, {}, kPurchaseListRowHeight);
    const QString texts[] = {p.number,
                             StoreFormat::FormatMoney(p.sum),
                             p.date,
                             GetWorkerName(m_context.busSend, p.claimant),
                             GetWorkerName(m_context.busSend, p.checker),
                             p.checktime,
                             p.lastdate};
    for (int col = 0; col < int(std::size(texts)); ++col)
        m_list->SetItemText(row, col, texts[col]);
    if (m_headOffice)
        m_list->SetItemText(row, kBranch, p.section.isEmpty() ? QString() : StoreAsks::OrgName(m_context.busSend, p.section));
    // The note is addressed as the last column because its index shifts by one when the branch
    // column is present.
    m_list->SetItemText(row, m_list->GetColumnCount() - 1, p.note);
    // The cell type is set just once per row, so writing a row again keeps its check box, and with
    // it the tick OnCollect looks for.
    if (!m_list->GetCellAs<CGridCellCheck>(row, kNumber))
        m_list->SetCellType<CGridCellCheck>(row, kNumber);
    // The id is kept as the name of the number cell; FindRow and the commands identify the order
    // by it.
    m_list->SetCellName(row, kNumber, p.id);
    SetState(row, p.state);
    return row;
}

// Keeps the three forms of the state together: the text and the row colour for the user, and the
// number in the item data, which the commands test.
void CFormPurchase::SetState(int row, int state)
{
    m_list->SetItemText(row, kState, StoreFormat::GetPurchaseStateName(state));
    m_list->SetItemData(row, kNumber, state);
    const QColor colour = StoreDocument::StateColour(state);
    for (int col = 0; col < m_list->GetColumnCount(); ++col)
        m_list->SetItemBkColour(row, col, colour);
}

int CFormPurchase::FindRow(const QString &id) const
{
    return StoreListGrid::FindNamedRow(m_list, kNumber, id);
}

// Gives -1 when no row has the focus or the focus lies beyond the last row. The header can come
// back as 0, so callers must deal with it themselves.
int CFormPurchase::FocusedRow() const
{
    const int row = m_list->FocusRow();
    return row >= 0 && row < m_list->GetRowCount() ? row : -1;
}

// Reads the order again and shows it as stored; with row -1 it is appended. If it cannot be found,
// the row keeps its old contents.
void CFormPurchase::Rewrite(int row, const QString &id)
{
    PurchaseData::Purchase purchase;
    if (PurchaseData::Find(m_context.busSend, id, &purchase) == PurchaseData::Read::Found)
        FillRow(row, purchase);
    m_list->Refresh();
}

// An order the editor stored is listed however the editor was closed.
void CFormPurchase::OnNew()
{
    CDlgPurchase dialog(m_context, nullptr, this);
    DocumentWindows::Run(dialog);
    // An order that was not stored has no id, and then nothing is added to the list.
    if (!dialog.Order().GetId().isEmpty())
        Rewrite(-1, dialog.Order().GetId());
}

void CFormPurchase::OnChange()
{
    const int row = FocusedRow();
    if (row <= 0)
        return;
    // The test uses the state as last listed, without asking the server.
    if (m_list->GetItemData(row, kNumber) != PurchaseData::kNew) {
        ShowMessageBox(QStringLiteral("该单据已审批，不能修改！"), windowTitle());
        return;
    }
    // The bytes need a named variable: the dialog is given a pointer into them, which a temporary
    // would leave dangling.
    const QByteArray id = m_list->GetCellName(row, kNumber).toUtf8();
    CDlgPurchase dialog(m_context, id.constData(), this);
    DocumentWindows::Run(dialog);
    // The row is found again by id, because the index from before the dialog may no longer fit; an
    // order no longer listed is left alone.
    const int now = FindRow(dialog.Order().GetId());
    if (now > 0)
        Rewrite(now, dialog.Order().GetId());
}

void CFormPurchase::OnDelete()
{
    const int row = FocusedRow();
    if (row <= 0)
        return;
    // Id and number are read now, since the log entry is written after the row has been deleted.
    const QString id = m_list->GetCellName(row, kNumber);
    const QString number = m_list->GetItemText(row, kNumber);
    if (!AskYesNo(QStringLiteral("确实要删除编号： ") + number + QStringLiteral("的采购单吗 ?"), QStringLiteral("采购单删除提示")))
        return;
    // If the deletion does not succeed, the row stays and nothing is logged.
    if (!DocumentWindows::Delete(
            m_context, [&] { return PurchaseData::Delete(m_context.busSend, id); }, "采购单", this))
        return;
    m_list->DeleteRow(row);
    m_list->Refresh();
    WriteStoreLog(m_context.busSend, "删除", "采购单", id, QStringLiteral("删除采购单单号：%1").arg(number), 0);
}

// Works on the ticked rows, not on the focused one, and hands their ids to the collecting dialog
// in list order.
void CFormPurchase::OnCollect()
{
    QStringList ids;
    for (int row = 1; row < m_list->GetRowCount(); ++row) {
        const auto *box = m_list->GetCellAs<CGridCellCheck>(row, kNumber);
        if (box && box->GetCheck())
            ids << m_list->GetCellName(row, kNumber);
    }
    if (ids.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择需要汇总的采购单!"), windowTitle());
        return;
    }
    CDlgPurchaseCollect dialog(m_context, ids, this);
    DocumentWindows::Run(dialog);
}

// The header row counts as an order that cannot be stocked in.
void CFormPurchase::OnStockIn()
{
    const int row = FocusedRow();
    if (row < 0)
        return;
    const int state = row == 0 ? -1 : int(m_list->GetItemData(row, kNumber));
    // An approved order or one shipped from the head office can be stocked in. The right is asked
    // after this test, so an unsuitable order is refused for its state first.
    if (state != PurchaseData::kApproved && state != PurchaseData::kShipped) {
        ShowMessageBox(QStringLiteral("该采购单无法入库"), windowTitle());
        return;
    }
    if (CheckRight(m_context.busSend, kPurchaseListRightStockIn, true))
        DocumentWindows::StockPurchase(m_context, STOCK_OP_IN, m_list->GetCellName(row, kNumber), this);
}

void CFormPurchase::OnStockOut()
{
    const int row = FocusedRow();
    if (row < 0)
        return;
    // Accepts just orders waiting at the head office; the header row is refused with the same
    // message.
    if (row == 0 || m_list->GetItemData(row, kNumber) != PurchaseData::kAtHeadOffice) {
        ShowMessageBox(QStringLiteral("该采购单无法从总部出库"), windowTitle());
        return;
    }
    if (CheckRight(m_context.busSend, kRightStockOut, true))
        DocumentWindows::StockPurchase(m_context, STOCK_OP_OUT, m_list->GetCellName(row, kNumber), this);
}

// The row shows what the review decided, as stored.
void CFormPurchase::OnOpen(int row)
{
    if (row <= 0 || row >= m_list->GetRowCount())
        return;
    // The id is copied before the dialog runs, as it is needed to find the row again afterwards.
    const QString id = m_list->GetCellName(row, kNumber);
    CDlgPurchaseView dialog(m_context, id, this);
    DocumentWindows::Run(dialog);
    const int now = FindRow(id);
    if (now > 0)
        Rewrite(now, id);
}

// Asks for the focused order to be refreshed. The answer comes through m_remote to ShowRefresh,
// which rewrites the row by the id remembered here.
void CFormPurchase::OnRemoteRefresh()
{
    const int row = FocusedRow();
    if (row <= 0)
        return;
    m_pendingRefresh = m_list->GetCellName(row, kNumber);
    // Begin comes before the request is sent, so that the waiting state does not overwrite an
    // answer already received.
    m_remote->Begin();
    // The request holds a pointer into these bytes, so they must live until BusSend has returned.
    const QByteArray where = PurchaseData::RefreshStatement(m_pendingRefresh).toUtf8();
    SYNC_REQUEST request;
    request.key = kRefreshKey;
    request.where = where.constData();
    request.notify = m_remote;
    BusSend<PM_SYNC_REFRESH>(m_context.busSend, &request, nullptr);
}

void CFormPurchase::ShowRefresh(CRemoteRefresh::State state)
{
    // The button is off while a request is pending, so a second click cannot replace
    // m_pendingRefresh before the answer arrives.
    m_refresh->setEnabled(state != CRemoteRefresh::State::Asking);
    if (state != CRemoteRefresh::State::Answered) {
        m_refreshStatus->setText(CRemoteRefresh::StatusText(state));
        return;
    }
    m_refreshStatus->setText(QStringLiteral("刷新请求已完成！"));
    // Looked up by id because the list may have been queried anew since the request; if the order
    // is gone, just the status text changes.
    const int row = FindRow(m_pendingRefresh);
    if (row > 0)
        Rewrite(row, m_pendingRefresh);
}

void CFormPurchase::OnNetRecord(const NET_RECORD &record, bool)
{
    const uint16_t code = NetEventCode(record.flags);
    // Only the notices that an order was received or shipped concern this list.
    if (code != NET_STOCK_PURCHASE_RECEIVED && code != NET_STOCK_PURCHASE_SHIPPED)
        return;
    const QString id = StoreNetRecords::PayloadText(record);
    const int row = id.isEmpty() ? -1 : FindRow(id);
    PurchaseData::Purchase purchase;
    // The row test comes first, so an order that is not listed costs no database read. It is not
    // added either.
    if (row < 0 || PurchaseData::Find(m_context.busSend, id, &purchase) != PurchaseData::Read::Found)
        return;
    // Updates the last operation date and the state; the other columns keep their values. Once the
    // stored state is kShipped, for example, OnStockIn accepts the row without a new query.
    m_list->SetItemText(row, kLastdate, purchase.lastdate);
    SetState(row, purchase.state);
    m_list->Refresh();
}
