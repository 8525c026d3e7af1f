// The refund review tab: its filters, its list and its commands.
#include "cformrefund.h"

#include "cdlg_charge.h"
#include "chargemodule.h"
#include "chargerefunds.h"
#include "chargetexts.h"
#include "receiptcopy.h"
#include "receiptqueries.h"
#include "receiptrecord.h"
#include "refundqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listdate.h"
#include "listgrid.h"
#include "hostnow.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"
#include "savepass.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kRowHeight = 25;
const QColor kTextColour(29, 83, 129);
const QColor kRequested(172, 214, 255);
const QColor kRejected(250, 207, 130);
const QColor kOtherBranch(224, 224, 224);

// One entry per grid column, in grid order. In SetRefundRow a format of 0 means that no cell
// format is set for that column.
struct RefundColumn {
    const char *header;
    int width;
    unsigned format;
};
constexpr unsigned kLeft = GridFormat::Left | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kRight = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kCentre = GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine;
// The position in this table is the column number used throughout: 2 is the original's date, 3 and
// 5 are the summed amounts, 9 the cashier, 12 the branch. The branch must stay last, because
// CreateGrid drops it by taking only the first 12 entries. A column inserted earlier shifts the
// literal numbers in Query, AppendTotals, SetRefundRow and the commands.
const RefundColumn kColumns[] = {
    {"票据号", 110, 0},  {"退费日期", 80, 0}, {"原单收费日期", 80, 0}, {"应付金额", 70, kRight},
    {"补交欠费", 70, kRight}, {"实收金额", 70, kRight}, {"患者", 60, kCentre}, {"医生", 60, kCentre},
    {"护士", 60, kCentre}, {"收款员", 60, kCentre}, {"备注", 180, kLeft}, {"状态", 80, 0},
    {"所属诊所", 80, 0}};
// The order matters: the combo box index is handed to ListRefunds as the state filter, so 0 is
// "全部" and 3 is "审核驳回".
const char *const kStates[] = {"全部", "新申请", "审核通过", "审核驳回"};

} // namespace

// m_busSend and m_refunds are both built from m_module, so m_module has to stay declared before
// them in the class. The grid is not created here, since its column count depends on a parameter
// first read in OnInitialUpdate; until then m_grid is null.
CFormRefund::CFormRefund(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
    , m_refunds(new CChargeRefunds(m_module))
{
    setWindowTitle(QStringLiteral("退费管理"));
    m_refunds->waitWindow = this;
    BuildControls();
}

// A form that was never shown has no grid manager; deleting the null pointer is harmless.
CFormRefund::~CFormRefund()
{
    delete m_gridMgr;
    delete m_refunds;
}

void CFormRefund::BuildControls()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, kTextColour);
    colours.setColor(QPalette::ButtonText, kTextColour);
    setPalette(colours);
    // Id 0 marks a plain label that nobody looks up. Any other id becomes both the object name and
    // the key for Control().
    auto place = [this](QWidget *widget, int id, const QRect &rect) {
        widget->setGeometry(rect);
        if (id != 0) {
            widget->setObjectName(QString::number(id));
            m_controls.insert(id, widget);
        }
        return widget;
    };
    place(new QDateEdit(this), 2072, QRect(10, 8, 110, 24));
    place(new QLabel(QStringLiteral("到"), this), 0, QRect(124, 8, 16, 24));
    place(new QDateEdit(this), 2073, QRect(142, 8, 110, 24));
    // Control() returns a plain QWidget, so the static casts here and later hold only as long as
    // these ids are placed with these widget types.
    for (int id : {2072, 2073}) {
        static_cast<QDateEdit *>(Control(id))->setCalendarPopup(true);
        static_cast<QDateEdit *>(Control(id))->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    place(new QLabel(QStringLiteral("状态"), this), 0, QRect(262, 8, 30, 24));
    place(new QComboBox(this), 1062, QRect(294, 8, 90, 24));
    place(new QLabel(QStringLiteral("门店"), this), 12043, QRect(392, 8, 30, 24));
    place(new QComboBox(this), 2041, QRect(424, 8, 120, 24));
    struct ButtonDef {
        int id;
        const char *caption;
        void (CFormRefund::*action)();
        QRect rect;
    };
    // The last three buttons carry y = 0 only as a placeholder; Layout moves them to the bottom
    // edge and keeps their x.
    const ButtonDef buttons[] = {
        {2092, "查 询", &CFormRefund::Query, QRect(552, 6, 70, 28)},
        {2187, "通 过", &CFormRefund::OnApprove, QRect(627, 6, 70, 28)},
        {2188, "驳 回", &CFormRefund::OnReject, QRect(702, 6, 70, 28)},
        {1004, "查看原始单据", &CFormRefund::OnOpenOriginal, QRect(10, 0, 100, 26)},
        {2193, "查看操作日志", &CFormRefund::OnShowLog, QRect(115, 0, 100, 26)},
        {2151, "导出Excel", &CFormRefund::OnExport, QRect(220, 0, 90, 26)},
    };
    for (const ButtonDef &def : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        place(button, def.id, def.rect);
        connect(button, &QPushButton::clicked, this, def.action);
    }
    place(new QLabel(QStringLiteral("退费列表"), this), 3053, QRect(780, 8, 80, 24));
}

void CFormRefund::CreateGrid()
{
    // Column 12, the branch, exists only in chain mode, so m_chainMode must be read before this
    // runs.
    const int columns = m_chainMode ? 13 : 12;
    m_grid = new CGridCtrl(1, columns, 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, std::span(kColumns).first(columns));
    m_grid->SetWidenCutColumns();
    m_grid->SetSingleRowSelection(true);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) { OnListNotify(nm); });
    m_grid->show();
}

QDateTime CFormRefund::Now() const
{
    return HostNow(m_busSend);
}

void CFormRefund::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

void CFormRefund::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Places what depends on the window size. At 800 by 600 a 26 pixel button goes to y = 600 - 2 - 26
// = 572, and the grid spans x 10 to 789 and y 40 to 569, just above the buttons. The extra -1 is
// there because a QRect built from two points includes its bottom right corner.
void CFormRefund::Layout()
{
    // Resize events can arrive before the first show has created the grid; OnInitialUpdate calls
    // Layout itself to make up for them.
    if (!m_grid)
        return;
    const int height = rect().height();
    for (int id : {1004, 2193, 2151}) {
        QWidget *button = Control(id);
        button->move(button->x(), height - 2 - button->height());
    }
    m_grid->setGeometry(QRect(QPoint(10, 40), QPoint(rect().width() - 10 - 1, height - 30 - 1)));
}

void CFormRefund::OnInitialUpdate()
{
    // showEvent calls this each time the tab is shown; without the flag a second show would build
    // another grid and fill the state list twice.
    if (m_initialised)
        return;
    m_initialised = true;
    m_chainMode = m_module.ParameterText("IsChainMode").toInt() != 0;
    CreateGrid();
    auto *states = static_cast<QComboBox *>(Control(1062));
    for (const char *state : kStates)
        states->addItem(QString::fromUtf8(state));
    states->setCurrentIndex(0);
    const QDate today = Now().date();
    static_cast<QDateEdit *>(Control(2072))->setDate(today);
    static_cast<QDateEdit *>(Control(2073))->setDate(today);
    // The answer has to be known before Query, which passes it to the branch choice and, through
    // SetRefundRow, lets it decide the row colours.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    Control(2041)->setVisible(m_headOffice);
    Control(12043)->setVisible(m_headOffice);
    if (m_headOffice)
        FillBranches();
    Layout();
    Query();
}

void CFormRefund::FillBranches()
{
    StatisticScope::FillBranchList(m_busSend, static_cast<QComboBox *>(Control(2041)));
}

// Rebuilds the list from the filters. Every way out appends the totals row, because FocusedDataRow
// takes the last row for the totals; without it the last refund could not be approved, rejected or
// opened.
void CFormRefund::Query()
{
    QDate from = static_cast<QDateEdit *>(Control(2072))->date();
    QDate to = static_cast<QDateEdit *>(Control(2073))->date();
    // Works on local copies, so the date boxes keep what the user picked.
    StatisticScope::ApplyDateRule(m_busSend, from, to);
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    // A combo box without a selection reports -1, which is treated as 0, all states.
    const int state = qMax(0, static_cast<QComboBox *>(Control(1062))->currentIndex());
    using Kind = StatisticScope::BranchChoice::Kind;
    const StatisticScope::BranchChoice choice =
        StatisticScope::Chosen(m_busSend, m_headOffice, static_cast<QComboBox *>(Control(2041)));
    const RefundQueries::Branches scope = choice.kind == Kind::BranchDatabase ? RefundQueries::Branches::Local
                                          : choice.kind == Kind::Any        ? RefundQueries::Branches::All
                                                                            : RefundQueries::Branches::Listed;
    const QStringList &branchIds = choice.ids;
    // No branch this user may see: nothing to list.
    if (scope == RefundQueries::Branches::Listed && branchIds.isEmpty()) {
        AppendTotals();
        return;
    }
    CRecordsetLease rs(m_busSend);
    if (!rs) {
        AppendTotals();
        return;
    }
    QStringList originals;
    // Rows are added as the refunds are read, while the ids of their originals are collected. The
    // originals' dates then come from one further call on the same recordset, not one per row.
    RefundQueries::ListRefunds(rs.Get(), state, from, to, scope, branchIds, [&](CReceiptRecord &receipt) {
        SetRefundRow(receipt, -1);
        originals << receipt.GetOriginal();
    });
    const QHash<QString, QString> dates = RefundQueries::PricingDates(rs.Get(), originals);
    // Runs before the totals row exists, so every row from 1 on is a refund. Column 2 keeps the
    // original's id as its cell name, which is the key into the dates; a refund whose original is
    // not found keeps the cell blank.
    for (int row = 1; row < m_grid->GetRowCount() && !dates.isEmpty(); ++row) {
        const auto date = dates.constFind(m_grid->GetCellName(row, 2));
        if (date != dates.constEnd())
            m_grid->SetItemText(row, 2, ListDate(*date));
    }
    AppendTotals();
}

// Sums the amounts as displayed, not the stored values, so the totals match the visible figures;
// text that is no number counts as 0. Call it once, after the last refund row, since a second call
// would add the first totals row into the sum.
void CFormRefund::AppendTotals()
{
    double need = 0;
    double fact = 0;
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        need += m_grid->GetItemText(row, 3).toDouble();
        fact += m_grid->GetItemText(row, 5).toDouble();
    }
    const int row = m_grid->InsertRow(QString());
    m_grid->SetRowHeight(row, kRowHeight);
    m_grid->SetItemText(row, 0, QStringLiteral("合计"));
    m_grid->SetItemText(row, 3, FormatAmount(need));
    m_grid->SetItemText(row, 5, FormatAmount(fact));
    m_grid->SetItemFormat(row, 3, kRight);
    m_grid->SetItemFormat(row, 5, kRight);
    m_grid->Refresh();
}

// Fills one row, a new one when row is negative, otherwise the given one in place. The cell names
// hold ids behind the visible texts: 0 the refund, 1 the patient, 2 the original receipt. The
// commands and OnNetRecord read these, so they must be set together with the texts.
void CFormRefund::SetRefundRow(CReceiptRecord &receipt, int row)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    m_grid->SetRowHeight(row, kRowHeight);
    m_grid->SetCellName(row, 0, receipt.GetId());
    m_grid->SetCellName(row, 1, receipt.GetClient());
    m_grid->SetCellName(row, 2, receipt.GetOriginal());
    // An empty section means the receipt belongs to this branch.
    const bool otherBranch = !receipt.GetSection().isEmpty();
    m_grid->SetItemData(row, 10, otherBranch ? 1 : 0);
    const QString texts[] = {receipt.GetFid(),
                             ListDate(receipt.GetDate()),
                             QString(),
                             FormatAmount(receipt.GetFeeNeed()),
                             FormatAmount(receipt.GetPayBefore()),
                             FormatAmount(receipt.GetFeeFact()),
                             ReceiptCopy::PatientName(m_busSend, receipt.GetClient()),
                             GetWorkerName(m_busSend, receipt.GetServer()),
                             GetWorkerName(m_busSend, receipt.GetBusiness()),
                             GetWorkerName(m_busSend, receipt.GetReceiver()),
                             receipt.GetNote(),
                             ChargeTexts::GetReceiptStateText(receipt)};
    // Another branch's refund is grey, or white at the head office, whatever its state. For the
    // own branch the cancel mark is tested first: iscancel 1 with ispayed 0 shows as rejected, not
    // as newly requested. Anything else stays white.
    QColor colour = Qt::white;
    if (otherBranch) {
        if (!m_headOffice)
            colour = kOtherBranch;
    } else if (receipt.GetIscancel() != 0) {
        colour = kRejected;
    } else if (receipt.GetIspayed() == 0) {
        colour = kRequested;
    }
    // Column 2 is left alone because the receipt does not carry the original's date; a row
    // refreshed by OnNetRecord thus keeps the date Query put there. Column 12 lies beyond the 12
    // texts and is filled below. The background is set on each column, so an earlier state's
    // colour is replaced.
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        if (col != 2 && col < static_cast<int>(std::size(texts)))
            m_grid->SetItemText(row, col, texts[col]);
        if (kColumns[col].format)
            m_grid->SetItemFormat(row, col, kColumns[col].format);
        m_grid->SetItemBkColour(row, col, colour);
    }
    if (m_chainMode) {
        QString name;
        const QByteArray section = receipt.GetSection().toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &name);
        m_grid->SetItemText(row, 12, name);
    }
}

void CFormRefund::OnNetRecord(const NET_RECORD *record, intptr_t)
{
    // Records may arrive before the tab was ever shown, when there is no grid yet.
    if (!m_grid || NetEventCode(record->flags) != NET_CHARGE_RECEIPT_CHANGED || !record->data)
        return;
    const QByteArray data(static_cast<const char *>(record->data), static_cast<int>(record->len));
    // The id ends at the first NUL, or at the record's length if there is none.
    const QString id = QString::fromUtf8(data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0')));
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 0) != id)
            continue;
        // A connection is leased only once the receipt is found in the list. If the lease or the
        // read fails, the row keeps its old content.
        CRecordsetLease rs(m_busSend);
        CReceiptRecord receipt(nullptr);
        if (!rs || !ReceiptQueries::LoadReceipt(rs.Get(), id, receipt))
            return;
        SetRefundRow(receipt, row);
        m_grid->Refresh();
        return;
    }
}

namespace {

// The focused data row, 0 when none (the totals row is no data row).
int FocusedDataRow(CGridCtrl *grid)
{
    const int row = grid->FocusRow();
    // With a header, three refunds and the totals there are five rows: 1 to 3 are accepted, while
    // 0 and 4 give 0.
    return row >= 1 && row < grid->GetRowCount() - 1 ? row : 0;
}

} // namespace

// Hands over the refund's id, the patient, the original's id, the receipt number and the cashier's
// name as shown. The row is not touched here; OnNetRecord redraws it when the change is announced.
void CFormRefund::OnApprove()
{
    // The pass is a local, so it is held until the handler returns, across the whole approval.
    const CSavePass pass(this);
    if (!pass)
        return;
    const int row = FocusedDataRow(m_grid);
    if (row == 0)
        return;
    m_refunds->ApproveRefund({m_grid->GetCellName(row, 0), m_grid->GetCellName(row, 1), m_grid->GetCellName(row, 2),
                              m_grid->GetItemText(row, 0), m_grid->GetItemText(row, 9)});
}

void CFormRefund::OnReject()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    const int row = FocusedDataRow(m_grid);
    if (row == 0)
        return;
    m_refunds->RejectRefund({m_grid->GetCellName(row, 0), m_grid->GetCellName(row, 1), m_grid->GetCellName(row, 2),
                             m_grid->GetItemText(row, 0), m_grid->GetItemText(row, 9)});
}

void CFormRefund::OpenReceipt(const QString &receiptId)
{
    CDlg_Charge dialog(m_module, receiptId);
    dialog.DoModal();
}

void CFormRefund::OnOpenOriginal()
{
    const int row = FocusedDataRow(m_grid);
    // A refund without an original id opens nothing.
    if (row != 0 && !m_grid->GetCellName(row, 2).isEmpty())
        OpenReceipt(m_grid->GetCellName(row, 2));
}

void CFormRefund::OnShowLog()
{
    const int row = FocusedDataRow(m_grid);
    if (row == 0)
        return;
    // Named so that the bytes behind constData() outlive the call.
    const QByteArray id = m_grid->GetCellName(row, 0).toUtf8();
    BusSend<PM_LOG_SHOW_OBJECT>(m_busSend, id.constData(), 0);
}

void CFormRefund::OnExport()
{
    m_gridMgr->ExportToExcel();
}

void CFormRefund::OnListNotify(const NM_GRIDVIEW &nm)
{
    // Row 0 is the header, and negative values mean no row.
    if (nm.iRow <= 0)
        return;
    if (nm.code == GVN_SELCHANGED) {
        const QByteArray patient = m_grid->GetCellName(nm.iRow, 1).toUtf8();
        // The totals row has no patient id, so focusing it leaves the selected patient as it is.
        if (!patient.isEmpty())
            BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    } else if (nm.code == NM_DBLCLK && !m_grid->GetCellName(nm.iRow, 0).isEmpty()) {
        OpenReceipt(m_grid->GetCellName(nm.iRow, 0));
    }
}
