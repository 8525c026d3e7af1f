// The charge history tab: its grid, item list, balance, option boxes, the
// commands that open other windows, announced receipts and the remote refresh.
#include "cformcharge.h"
#include "chargehistorycommands.h"

#include "cdlg_charge.h"
#include "cdlg_nopay.h"
#include "cdlgchargeless.h"
#include "chargemodule.h"
#include "chargesave.h"
#include "chargetexts.h"
#include "controltext.h"
#include "historyqueries.h"
#include "receiptqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "remoterefresh.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "workername.h"
#include "savepass.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Receipt rows and the totals row both take this height, so the grid stays even.
constexpr int kChargeRowHeight = 25;
// Pixels left free to the right of the item list and the grid: at a page width of 800 both end
// before x = 770.
constexpr int kChargeRightKeep = 30;
constexpr int kSyncTimeout = 30000;
// Receipt types. Type 3 turns a row's text red, while 2 and 1 are handed to CDlg_Charge by the
// quick and registration buttons; type 0 goes through the module instead (see OnNewReceipt).
constexpr int kChargeRefund = 3;
constexpr int kQuickCharge = 2;
constexpr int kChargeRegistrationFee = 1;
constexpr int kChargeRightNewCharge = 210;
constexpr int kChargeRightNewPricing = 214;
constexpr int kChargeRightNewRefund = 213;
constexpr int kRightUnpaid = 215;
constexpr int kChargeRightModify = 204;
constexpr int kRightAdjust = 261;
const QColor kUnpaidColour(172, 214, 255);
const QColor kVoidedColour(250, 207, 130);
const QColor kOtherBranchColour(224, 224, 224);
const QColor kRefundText(255, 0, 0);
// Serves as a marker as well as a caption: TotalsRow recognises the last row by this exact text,
// so the row must be inserted with this constant.
const QString kTotalsTitle = QStringLiteral("  合  计");
const QString kNoRight = QStringLiteral("对不起，您无此权限!");

constexpr unsigned kChargeRight = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kChargeCentre = GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine;
constexpr unsigned kChargeLeft = GridFormat::Left | GridFormat::VCenter | GridFormat::SingleLine;

// One grid column: UTF-8 caption, width in pixels, and the cell format that SetReceiptRow applies
// to each data row.
struct ChargeGridColumn {
    const char *header;
    int width;
    unsigned format;
};
// The order must match the texts array in SetReceiptRow and the column constants such as kFid and
// kFeeNeed. The branch column has to stay last, because CreateGrid leaves it out by taking just
// the first 13 entries.
const ChargeGridColumn kChargeColumns[] = {
    {"票据号", 110, GridFormat::Default},  {"划价日期", 80, GridFormat::Default},
    {"收费日期", 80, GridFormat::Default}, {"应付金额", 70, kChargeRight},
    {"补交欠费", 70, kChargeRight},             {"实收金额", 70, kChargeRight},
    {"医生", 60, kChargeCentre},                {"护士", 60, kChargeCentre},
    {"收款员", 60, kChargeCentre},              {"备注", 100, kChargeLeft},
    {"是否已收费", 80, GridFormat::Default}, {"积分", 60, GridFormat::Default},
    {"打印", 50, GridFormat::Default},     {"所属诊所", 80, GridFormat::Default},
};

// Buttons of the top row, left to right, and those self mode hides.
const int kTopButtons[] = {1182, 2139, 2200, 1185, 4200, 4201, 3202, 2184, 2029, 2065, 1187};
// Buttons of the bottom row, left to right; Layout also takes the grid's lower edge from one of
// them, 2217.
const int kBottomButtons[] = {2193, 2217, 2209, 2028};
// Self mode hides the whole bottom row and the top row except the print buttons 4200 and 4201.
const int kSelfModeHidden[] = {1182, 3202, 2184, 2028, 2029, 2065, 1187, 1185, 2200, 2139, 2217, 2193, 2209};

// Entry 7, the amount actually paid, is shown only in strict mode. The headers, the widths and the
// rows of ShowDetails must all leave it out or include it together.
const char *const kChargeItemColumns[] = {"项目", "单位", "单价", "数量", "金额", "优惠(%)", "折后金额", "实收金额", "治疗牙位"};
const int kItemWidths[] = {150, 70, 70, 50, 70, 70, 70, 70, 100};

} // namespace

// Builds what needs no parameters; the grid waits for the first show, since chain mode decides its
// columns. BuildControls must run before CRemoteRefresh is created, because that takes label 2127
// out of the control map.
CFormCharge::CFormCharge(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
{
    setWindowTitle(QStringLiteral("收费信息"));
    BuildControls();
    m_remote = new CRemoteRefresh(
        m_busSend, NET_CHARGE_RECEIPT_ADDED, qobject_cast<QLabel *>(Control(2127)), [this] { return CurrentPatientId(); },
        [this] { LoadReceipts(); }, kSyncTimeout, this);
}

// CreateGrid makes the manager with a plain new and no parent, so it is released here.
CFormCharge::~CFormCharge() { delete m_gridMgr; }

QString CFormCharge::Text(int id) const { return ControlText(m_controls.value(id)); }

// Reads a parameter as a switch: it is on when the leading number of its text is not zero.
bool CFormCharge::Parameter(const char *name) const { return ChargeTexts::LeadingInt(m_module.ParameterText(name)) != 0; }

// Creates every control but the grid and registers each in m_controls under its id, which is how
// the other methods reach it. Many positions given here are provisional: Layout moves the buttons
// that are shown and everything below the item list.
void CFormCharge::BuildControls()
{
    ApplyChargeViewLook(this);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    struct ButtonDef {
        int id;
        const char *caption;
        std::function<void()> action;
    };
    const ButtonDef buttons[] = {
        {1182, "新收费", [this] { OnNewReceipt(0); }},
        {2139, "快速收费", [this] { OnNewReceipt(kQuickCharge); }},
        {2200, "新挂号费", [this] { OnNewReceipt(kChargeRegistrationFee); }},
        {1185, "所有未收费记录", [this] { OnUnpaid(); }},
        {4200, "打 印", [this] { OnPrint(); }},
        {4201, "打印牙片费", [this] { OnPrintSecond(); }},
        {3202, "作 废", [this] { OnVoid(); }},
        {2184, "新退费", [this] { OnNewRefund(); }},
        {2029, "设置回访", [this] { OnRevisit(); }},
        {2065, "删 除", [this] { OnDeleteRemote(); }},
        {1187, "出款", [this] { m_module.CashOutWithAuthoriser(this); }},
        {2193, "查看收费操作日志", [this] { OnShowLog(); }},
        {2217, "调整收费", [this] { OnAdjust(); }},
        {2209, "检查患者收费", [this] { OnCheckPatientCharges(); }},
        {2028, "积 分", [this] { OnPoints(); }},
        {2125, "远程刷新", [this] { RemoteRefresh(); }},
    };
    for (const ButtonDef &def : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        // The button grows with its caption: a text 90 pixels wide gives 114, one of 40 would give
        // 64 and is raised to 70.
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + 24;
        place(button, def.id, QRect(0, 4, qMax(70, width), 26));
        // The connection keeps its own copy of the action, so the local table may go when this
        // method ends.
        connect(button, &QPushButton::clicked, this, def.action);
    }
    auto label = [&](const char *text, int id, const QRect &rect) {
        place(new QLabel(QString::fromUtf8(text), this), id, rect);
    };
    auto field = [&](int id, const QRect &rect) {
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        place(edit, id, rect);
    };
    label("病历号", 5001, QRect(5, 38, 50, 22));
    field(1102, QRect(57, 38, 100, 22));
    label("姓  名", 5002, QRect(167, 38, 50, 22));
    field(3040, QRect(219, 38, 100, 22));
    label("患者累计余额", 5003, QRect(329, 38, 90, 22));
    field(3029, QRect(421, 38, 90, 22));
    label("收费明细表", 2035, QRect(5, 66, 100, 20));
    struct BoxDef {
        int id;
        const char *caption;
        QRect rect;
        bool ChargeOptions::*option;
    };
    const BoxDef boxes[] = {
        {2114, "优先显示收费标准别名", QRect(530, 38, 180, 22), &ChargeOptions::bShowAlias},
        {2002, "显示作废记录", QRect(110, 0, 110, 22), &ChargeOptions::bShowCanceled},
        {2038, "按日期顺序排列(否则逆序)", QRect(225, 0, 190, 22), &ChargeOptions::bSequence},
        {2075, "显示远程记录", QRect(420, 0, 110, 22), &ChargeOptions::bShowOuter},
    };
    for (const BoxDef &def : boxes) {
        auto *box = new QCheckBox(QString::fromUtf8(def.caption), this);
        place(box, def.id, def.rect);
        // Copied out of the table because the lambda outlives it; the member pointer is applied to
        // the module's options at each click.
        bool ChargeOptions::*option = def.option;
        // Uses clicked, which Qt emits for the user's action but not for setChecked.
        // OnInitialUpdate can therefore set the boxes without reloading and saving each time.
        connect(box, &QCheckBox::clicked, this, [this, option, id = def.id](bool checked) {
            if (id == 2075)
                Control(2125)->setVisible(checked);
            ApplyOption(m_module.Options().*option, checked);
        });
    }
    // The remote box and its refresh button stay hidden until OnInitialUpdate finds a chain branch
    // that is not the head office.
    Control(2075)->hide();
    Control(2125)->hide();
    label("历次收费记录", 2036, QRect(5, 0, 100, 22));
    // Starts empty as the status label handed to CRemoteRefresh; LoadReceipts blanks it again
    // after a successful load.
    label("", 2127, QRect(640, 0, 160, 22));

    m_items = new QTreeWidget(this);
    place(m_items, 1195, QRect());
    m_items->setRootIsDecorated(false);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->setUniformRowHeights(true);
}

// The option is a reference into the module's shared options, so it must be set before
// LoadReceipts, which reads it from there. It is saved even when no patient is selected and the
// list stays empty.
void CFormCharge::ApplyOption(bool &option, bool checked)
{
    option = checked;
    LoadReceipts();
    m_module.SaveChargeOptions();
}

// Makes the grid with a single heading row, so data rows start at 1. m_chainMode must be known by
// now: it decides between 14 columns and 13 without the branch.
void CFormCharge::CreateGrid()
{
    const int columns = m_chainMode ? 14 : 13;
    m_grid = new CGridCtrl(1, columns, 1, 0);
    m_gridMgr = new CGridMgr;
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    ListGrid::Setup(m_grid, m_gridMgr, std::span(kChargeColumns).first(columns));
    connect(m_grid, &CGridCtrl::notify, this, &CFormCharge::OnGridNotify);
}

// Runs at each show, but OnInitialUpdate returns at once when the grid exists, so the set-up
// happens once.
void CFormCharge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

void CFormCharge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// One-time set-up at the first show; m_grid is the sign that it has been done. The parameters come
// first because CreateGrid, the headers and the first load depend on them, and Layout comes last
// because it places buttons by their final visibility.
void CFormCharge::OnInitialUpdate()
{
    if (m_grid)
        return;
    int32_t answer = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &answer);
    m_headOffice = answer != 0;
    m_chainMode = Parameter("IsChainMode");
    m_strict = Parameter("ChargeCompact");
    Control(2139)->setVisible(Parameter("ChargeQuick"));
    Control(2200)->setVisible(m_module.ParameterText("COnlyPatlog") == QStringLiteral("1"));
    // The refund button needs both the parameter and the user's right.
    Control(2184)->setVisible(Parameter("ChargeRefund") && CheckRight(m_busSend, kChargeRightNewRefund, false));
    Control(4201)->setVisible(Parameter("ChargePrinter"));
    Control(2065)->setVisible(m_chainMode);
    CreateGrid();
    ChargeOptions &options = m_module.Options();
    // The head office gets no box, since LoadReceipts includes the other branches' receipts there
    // whatever the option says.
    if (m_chainMode && !m_headOffice) {
        Control(2075)->show();
        static_cast<QCheckBox *>(Control(2075))->setChecked(options.bShowOuter);
        Control(2125)->setVisible(options.bShowOuter);
    }
    QStringList headers;
    for (int col = 0; col < static_cast<int>(std::size(kChargeItemColumns)); ++col) {
        if (col != 7 || m_strict)
            headers << QString::fromUtf8(kChargeItemColumns[col]);
    }
    m_items->setHeaderLabels(headers);
    // col walks the full table while shown counts the columns really present. Without strict mode
    // entry 7 is skipped, so the last entry's width of 100 goes to visible column 7.
    for (int col = 0, shown = 0; col < static_cast<int>(std::size(kChargeItemColumns)); ++col) {
        if (col != 7 || m_strict)
            m_items->setColumnWidth(shown++, kItemWidths[col]);
    }
    static_cast<QCheckBox *>(Control(2002))->setChecked(options.bShowCanceled);
    static_cast<QCheckBox *>(Control(2038))->setChecked(options.bSequence);
    static_cast<QCheckBox *>(Control(2114))->setChecked(options.bShowAlias);
    LoadReceipts();
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(m_busSend, 0, &selfMode);
    m_selfMode = selfMode != 0;
    // Comes after the visibility set from parameters, so a button switched on above is still
    // hidden in self mode.
    if (m_selfMode) {
        for (int id : kSelfModeHidden)
            Control(id)->hide();
    }
    Layout();
}

// Places everything from top to bottom, each part measured from the one above: top buttons, item
// list, the row of boxes, then the grid down to the bottom buttons. Resize events before the first
// show do nothing, as there is no grid yet.
void CFormCharge::Layout()
{
    if (!m_grid)
        return;
    const int cx = width();
    const int cy = height();
    // The buttons shown stand side by side.
    int x = 5;
    for (int id : kTopButtons) {
        // isVisibleTo asks whether the button would show along with the page, so the answer also
        // holds while the page itself is hidden.
        if (Control(id)->isVisibleTo(this)) {
            Control(id)->move(x, 4);
            x += Control(id)->width() + 5;
        }
    }
    const QRect label = Control(2035)->geometry();
    const int listTop = label.bottom() + 1 + 5;
    // The list takes 30 percent of the height below its label, but at least 40. With the label's
    // bottom() at 85 and a page height of 700 that is 609 * 30 / 100 = 182.
    const int listHeight = qMax(40, (cy - label.bottom() - 1 - 5) * 30 / 100);
    // A QRect made from two points includes both corners, hence the 1 taken off the right and
    // bottom edges.
    m_items->setGeometry(QRect(QPoint(label.left(), listTop), QPoint(qMax(label.left() + 100, cx - kChargeRightKeep) - 1,
                                                                     listTop + listHeight - 1)));
    const int listBottom = m_items->geometry().bottom() + 1;
    for (int id : {2036, 2002, 2038, 2075, 2127})
        Control(id)->move(Control(id)->x(), listBottom + 10);
    QWidget *refresh = Control(2125);
    // Moved even when hidden, because the top of the grid is measured from this button.
    refresh->move(540, listBottom + 5);
    x = 5;
    for (int id : kBottomButtons) {
        QWidget *button = Control(id);
        // A hidden button keeps its x but still gets its new y: the grid's bottom is taken from
        // button 2217, which self mode hides.
        button->move(button->isVisibleTo(this) ? x : button->x(), cy - 2 - button->height());
        if (button->isVisibleTo(this))
            x += button->width() + 5;
    }
    const int gridTop = refresh->geometry().bottom() + 1 + 5;
    const int gridBottom = Control(2217)->y() - 5;
    // The grid keeps a height of at least 50 when the window is too low for the space between the
    // two edges.
    m_grid->setGeometry(QRect(QPoint(label.left(), gridTop), QPoint(qMax(label.left() + 100, cx - kChargeRightKeep) - 1,
                                                                    qMax(gridTop + 50, gridBottom) - 1)));
}

// Puts dashes into a date of plain digits: "20240315" becomes "2024-0315" and then "2024-03-15".
// Shorter texts get only the dashes they have room for: "202403" gives "2024-03", and "2024" or an
// empty text stays as it is.
QString CFormCharge::FormatPricingDate(const QString &date)
{
    QString text = date;
    if (text.size() > 4)
        text.insert(4, QLatin1Char('-'));
    // Tests the size after the first dash went in, so 7 here stands for six original characters.
    if (text.size() > 7)
        text.insert(7, QLatin1Char('-'));
    return text;
}

// Gives -1 when there is no grid, only the heading row, or a last row without the totals title, as
// after a failed load. Loops that run from 1 up to this row then do nothing.
int CFormCharge::TotalsRow() const
{
    const int last = m_grid ? m_grid->GetRowCount() - 1 : 0;
    return last >= 1 && m_grid->GetItemText(last, kFid) == kTotalsTitle ? last : -1;
}

// Rebuilds the grid for the selected patient: old rows go first, then the receipts are read, one
// row is added for each, and the totals row follows. Without a patient the page is left blank.
void CFormCharge::LoadReceipts()
{
    if (!m_grid)
        return;
    m_grid->DeleteNonFixedRows();
    m_items->clear();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false)) {
        m_patientId.clear();
        m_grid->Refresh();
        SetControlText(Control(1102), QString());
        SetControlText(Control(3040), QString());
        SetControlText(Control(3029), QString());
        return;
    }
    m_patientId = patient.id;
    QString number;
    BusSend<PM_PATIENT_GET_CURRENT_NUMBER>(m_busSend, 0, &number);
    SetControlText(Control(1102), number);
    SetControlText(Control(3040), patient.name);
    const ChargeOptions &options = m_module.Options();
    // The head office sees the other branches' receipts whatever the option says.
    const bool showOuter = options.bShowOuter || m_headOffice;
    CRecordCache<CReceiptRecord> receipts;
    // A patient switch waits for receipts another client holds off the
    // interface thread, with the saving notice; what failed is told.
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] {
            CRecordsetLease rs(m_busSend);
            return rs && HistoryQueries::PatientReceipts(rs.Get(), patient.id, options.bShowCanceled, showOuter,
                                                         options.bSequence, receipts);
        })) {
        // This path leaves no totals row, so TotalsRow stays -1 and OnNetRecord ignores
        // announcements until a load succeeds.
        m_grid->Refresh();
        ShowMessageBox(wait.FailureText(), QString());
        return;
    }
    for (CReceiptRecord *receipt : receipts.List())
        SetReceiptRow(*receipt, -1);
    // Must come after the receipts and before UpdateTotals, which finds the row only as the last
    // one.
    const int totals = m_grid->InsertRow(kTotalsTitle);
    m_grid->SetRowHeight(totals, kChargeRowHeight);
    UpdateTotals();
    SetControlText(Control(2127), QString());
}

// Fills one row from a receipt; a negative row appends a new one. LoadReceipts appends, while
// OnNetRecord passes the row it found or inserted.
void CFormCharge::SetReceiptRow(CReceiptRecord &receipt, int row)
{
    if (row < 0)
        row = m_grid->InsertRow(QString());
    m_grid->SetRowHeight(row, kChargeRowHeight);
    // A row announced again keeps its tick.
    if (!m_grid->GetCellAs<CGridCellCheck>(row, kFid))
        m_grid->SetCellType<CGridCellCheck>(row, kFid);
    // The cell's name holds the receipt's id while its text shows the receipt number. FindRow,
    // ShowDetails and the commands all go by the name.
    m_grid->SetCellName(row, kFid, receipt.GetId());
    // An empty section marks a receipt of this branch; otherwise the section is the key for the
    // branch name.
    const bool local = receipt.GetSection().isEmpty();
    QString branch;
    if (!local && m_grid->GetColumnCount() > kBranch) {
        const QByteArray section = receipt.GetSection().toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_busSend, section.constData(), &branch);
    }
    // Same order as kChargeColumns. The loop below stops at the grid's column count, so the branch
    // at the end is unused when there are 13 columns.
    const QString texts[] = {receipt.GetFid(),
                             FormatPricingDate(receipt.GetDate()),
                             receipt.GetOperTime().left(10),
                             FormatAmount(receipt.GetFeeNeed()),
                             FormatAmount(receipt.GetPayBefore()),
                             FormatAmount(receipt.GetFeeFact()),
                             GetWorkerName(m_busSend, receipt.GetServer()),
                             GetWorkerName(m_busSend, receipt.GetBusiness()),
                             GetWorkerName(m_busSend, receipt.GetReceiver()),
                             receipt.GetNote(),
                             ChargeTexts::GetReceiptStateText(receipt),
                             receipt.GetValue(QStringLiteral("score")),
                             QString::number(receipt.GetPrintnumber()),
                             branch};
    // The first match wins, so a receipt both voided and unpaid gets the voided colour. The void
    // and unpaid colours apply to local receipts only; those of other branches are grey, or white
    // at the head office.
    QColor background = Qt::white;
    if (local && receipt.GetIscancel() != 0)
        background = kVoidedColour;
    else if (local && receipt.GetIspayed() == 0)
        background = kUnpaidColour;
    else if (!local && !m_headOffice)
        background = kOtherBranchColour;
    const QColor text = receipt.GetType() == kChargeRefund ? kRefundText : QColor();
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        m_grid->SetItemText(row, col, texts[col]);
        m_grid->SetItemFormat(row, col, kChargeColumns[col].format);
        m_grid->SetItemBkColour(row, col, background);
        m_grid->SetItemFgColour(row, col, text);
    }
    // The item data of three columns carries facts unrelated to their texts: the receipt type, the
    // void flag, and 1 for a receipt of another branch. UpdateTotals reads the void flag from
    // here.
    m_grid->SetItemData(row, kDate, receipt.GetType());
    m_grid->SetItemData(row, kOperTime, receipt.GetIscancel());
    m_grid->SetItemData(row, kState, local ? 0 : 1);
}

// Sums the two amount columns over the rows shown, then has the patient's stored total brought up
// to date and shows the balance read back. Filtered receipts are absent from the sums, so these
// follow the display options.
void CFormCharge::UpdateTotals()
{
    const int totals = TotalsRow();
    if (totals < 0)
        return;
    double need = 0;
    double fact = 0;
    for (int row = 1; row < totals; ++row) {
        // Voided receipts stay out of the sums: rows of 100, 50 voided and 30 give 130.
        if (m_grid->GetItemData(row, kOperTime) == 1)
            continue;
        // Adds the amounts as displayed, so the total agrees with the figures in the column; a
        // text that is no number counts as 0.
        need += m_grid->GetItemText(row, kFeeNeed).toDouble();
        fact += m_grid->GetItemText(row, kFeeFact).toDouble();
    }
    m_grid->SetRowHeight(totals, kChargeRowHeight);
    m_grid->SetItemText(totals, kFeeNeed, FormatAmount(need));
    m_grid->SetItemText(totals, kFeeFact, FormatAmount(fact));
    m_grid->SetItemFormat(totals, kFeeNeed, kChargeRight);
    m_grid->SetItemFormat(totals, kFeeFact, kChargeRight);
    // Draws the sums before the wait below, which may take time.
    m_grid->Refresh();
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    double balance = 0;
    CSaveWait wait(this, m_busSend);
    const bool stored = wait.Run([&] {
        CRecordsetLease rs(m_busSend);
        // The total is updated before the balance is read on the same lease; if either the lease
        // or the update fails, the balance field is left blank.
        if (!rs || !UpdateChargeTotal(rs.Get(), patient.id, m_busSend))
            return false;
        balance = HistoryQueries::StoredBalance(rs.Get(), patient.id);
        return true;
    });
    // The balance is not shown as 0 when it could not be read.
    SetControlText(Control(3029), stored ? FormatAmount(balance) : QString());
}

// Lists the items of the receipt in the given row. The list is cleared first, so the heading, the
// totals row or a failed lease leaves it empty instead of showing the previous receipt's items.
void CFormCharge::ShowDetails(int row)
{
    m_items->clear();
    if (!m_grid || row < 1 || row == TotalsRow())
        return;
    const QString receiptId = m_grid->GetCellName(row, kFid);
    if (receiptId.isEmpty())
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    const bool alias = m_module.Options().bShowAlias;
    CRecordCache<CDetailRecord> lines;
    ReceiptQueries::LoadDetails(rs.Get(), receiptId, lines);
    for (CDetailRecord *line : lines.List()) {
        QStringList texts{line->GetShowName(alias),
                          line->GetUnit(),
                          FormatAmount(line->GetPrice()),
                          QString::asprintf("%.0f", line->GetQuantity()),
                          FormatAmount(line->GetFee()),
                          QString::asprintf("%.0f", line->GetRatio()),
                          FormatAmount(line->GetDiscountFee())};
        // Seven texts precede this one, so it lands in column 7, matching the headers made in
        // OnInitialUpdate.
        if (m_strict)
            texts << FormatAmount(line->GetFactPay());
        texts << line->GetDescription();
        m_items->addTopLevelItem(new QTreeWidgetItem(texts));
    }
    // Repayments fill only the name, the paid amount and a note, and the paid column exists only
    // in strict mode.
    if (!m_strict)
        return;
    CRecordCache<CRepaymentRecord> repaid;
    HistoryQueries::Repayments(rs.Get(), receiptId, repaid);
    for (CRepaymentRecord *repayment : repaid.List()) {
        // The six empty texts after the name keep the paid amount in column 7 and the repayment
        // mark in column 8.
        QStringList texts{repayment->GetShowName(alias), {}, {}, {}, {}, {}, {}, FormatAmount(repayment->GetFactPay()),
                          QStringLiteral("还款")};
        m_items->addTopLevelItem(new QTreeWidgetItem(texts));
    }
}

// A change of selection shows the row's items; a double click opens the receipt, except in self
// mode.
void CFormCharge::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_SELCHANGED) {
        ShowDetails(nm.iRow);
    } else if (nm.code == NM_DBLCLK && !m_selfMode) {
        if (nm.iRow == TotalsRow()) {
            m_items->clear();
            return;
        }
        // The heading row and rows without an id give an empty text, so no dialog opens for them.
        const QString id = nm.iRow >= 1 ? m_grid->GetCellName(nm.iRow, kFid) : QString();
        if (id.isEmpty())
            return;
        CDlg_Charge dialog(m_module, id);
        dialog.DoModal();
    }
}

// Searches between the heading and the totals row; -1 when the receipt is not listed or there is
// no totals row.
int CFormCharge::FindRow(const QString &receiptId) const
{
    const int totals = TotalsRow();
    for (int row = 1; row < totals; ++row) {
        if (m_grid->GetCellName(row, kFid) == receiptId)
            return row;
    }
    return -1;
}

// Brings a single row up to date when a receipt is announced, without reloading the list. The
// announcement carries only ids; the receipt itself is read from storage. Other patients' receipts
// are ignored.
void CFormCharge::OnNetRecord(const NET_RECORD *record, intptr_t)
{
    const uint16_t code = NetEventCode(record->flags);
    if ((code != NET_CHARGE_RECEIPT_ADDED && code != NET_CHARGE_RECEIPT_CHANGED) || !record->data || !m_grid)
        return;
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false))
        return;
    const QByteArray data(static_cast<const char *>(record->data), static_cast<int>(record->len));
    // The data is two fixed-size fields, the receipt's id and then the patient's, each ending at a
    // zero byte or filling its field. mid returns fewer bytes when the data is short, so nothing
    // is read past its end.
    auto field = [&data](int offset) {
        const QByteArray bytes = data.mid(offset, NET_ID_FIELD_SIZE);
        const int end = bytes.indexOf('\0');
        return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    };
    if (field(NET_ID_FIELD_SIZE) != patient.id)
        return;
    const QString id = field(0);
    const int totals = TotalsRow();
    if (id.isEmpty() || totals < 0)
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    CReceiptRecord receipt;
    if (!ReceiptQueries::LoadReceipt(rs.Get(), id, receipt))
        return;
    const ChargeOptions &options = m_module.Options();
    // A receipt announced as added may already be listed; its row is then reused, so it does not
    // appear twice.
    int row = FindRow(id);
    if (code == NET_CHARGE_RECEIPT_ADDED) {
        // A new receipt has to pass the same two filters as in LoadReceipts: voided ones and those
        // of other branches appear only when wanted.
        if ((receipt.GetIscancel() != 0 && !options.bShowCanceled)
            || (!receipt.GetSection().isEmpty() && !options.bShowOuter && !m_headOffice))
            return;
        // In ascending order the row goes in just above the totals, otherwise directly below the
        // heading. With five receipts the totals are at row 6, so the new row becomes 6 and the
        // totals move to 7.
        if (row < 0)
            row = m_grid->InsertRow(QString(), options.bSequence ? totals : 1);
        SetReceiptRow(receipt, row);
    } else {
        if (row < 0)
            return;
        // A listed receipt that has since been voided leaves the list when voided ones are not
        // shown.
        if (options.bShowCanceled || receipt.GetIscancel() == 0) {
            SetReceiptRow(receipt, row);
            // The item list belongs to the focused row, so it is reread only when that row
            // changed.
            if (row == m_grid->FocusRow())
                ShowDetails(row);
        } else {
            m_grid->DeleteRow(row);
        }
    }
    // Gives the recordset back first, since UpdateTotals takes a lease of its own and may wait.
    rs = CRecordsetLease();
    UpdateTotals();
    m_grid->Refresh();
}

void CFormCharge::RemoteRefresh() { m_remote->Start(); }

// Ids of the ticked rows from top to bottom; empty when nothing is ticked or there is no totals
// row.
QStringList CFormCharge::SelectedReceiptIds() const
{
    QStringList ids;
    const int totals = TotalsRow();
    for (int row = 1; row < totals; ++row) {
        const auto *box = m_grid->GetCellAs<CGridCellCheck>(row, kFid);
        if (box && box->GetCheck() && !m_grid->GetCellName(row, kFid).isEmpty())
            ids << m_grid->GetCellName(row, kFid);
    }
    return ids;
}

// The focused row if it holds a receipt; -1 for the heading, the totals row, no focus or no grid.
int CFormCharge::FocusedDataRow() const
{
    const int row = m_grid ? m_grid->FocusRow() : -1;
    return row >= 1 && row != TotalsRow() ? row : -1;
}

QString CFormCharge::FocusedReceiptId() const
{
    const int row = FocusedDataRow();
    return row < 0 ? QString() : m_grid->GetCellName(row, kFid);
}

// Asks for the selection at the moment of the call instead of using m_patientId, which dates from
// the last load. Empty without a patient.
QString CFormCharge::CurrentPatientId() const
{
    PATIENT_ID_NAME patient;
    return GetSelectedPatient(m_busSend, &patient, false) ? patient.id : QString();
}

// Type 0 is passed to the module with no check of rights here. The other types open the dialog
// directly and need either of two rights, so the refusal is shown once, after both have failed.
void CFormCharge::OnNewReceipt(int type)
{
    if (type == 0) {
        m_module.OpenNewCharge();
        return;
    }
    if (!CheckRight(m_busSend, kChargeRightNewCharge, false) && !CheckRight(m_busSend, kChargeRightNewPricing, false)) {
        ShowMessageBox(kNoRight, QString());
        return;
    }
    CDlg_Charge dialog(m_module, type);
    dialog.DoModal();
}

void CFormCharge::OnUnpaid()
{
    if (!CheckRight(m_busSend, kRightUnpaid, true))
        return;
    CDlg_NoPay dialog(m_module, this);
    dialog.DoModal();
}

// Either right is enough. An empty id, from no focus or the totals row, goes to HasFocus, which
// decides whether to go on.
void CFormCharge::OnAdjust()
{
    if (!CheckRight(m_busSend, kChargeRightModify, false) && !CheckRight(m_busSend, kRightAdjust, false)) {
        ShowMessageBox(kNoRight, QString());
        return;
    }
    const QString id = FocusedReceiptId();
    if (!CChargeHistoryCommands::HasFocus(id))
        return;
    CDlgChargeLess dialog(m_module, id, this);
    dialog.DoModal();
}

void CFormCharge::OnShowLog()
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    const QString id = FocusedReceiptId();
    if (!CChargeHistoryCommands::HasFocus(id))
        return;
    // Named so that the bytes live until the call is over; constData only points into them.
    const QByteArray bytes = id.toUtf8();
    BusSend<PM_LOG_SHOW_OBJECT>(m_busSend, bytes.constData(), 0);
}

// The commands on stored receipts; the list reloads after those that changed it.
void CFormCharge::RunCommand(const std::function<bool(CChargeHistoryCommands &)> &command)
{
    // A command whose statements wait runs once: a click reaching the
    // history again meanwhile does nothing.
    const CSavePass pass(this);
    if (!pass)
        return;
    // Made afresh for each run; only a command that returns true leads to a reload, so a refused
    // one leaves ticks and focus alone.
    CChargeHistoryCommands commands(m_module, this);
    if (command(commands))
        Reload();
}

// Hands over both the ticked receipts and the focused one. They are gathered inside the lambda,
// thus only once RunCommand has its pass.
void CFormCharge::OnPrint()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.Print(SelectedReceiptIds(), FocusedReceiptId(), false); });
}

// Same as OnPrint but for the last argument, which asks for the second kind of print.
void CFormCharge::OnPrintSecond()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.Print(SelectedReceiptIds(), FocusedReceiptId(), true); });
}

void CFormCharge::OnVoid()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.Void(FocusedReceiptId()); });
}

void CFormCharge::OnNewRefund()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.RequestRefund(FocusedReceiptId()); });
}

void CFormCharge::OnRevisit()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.Revisit(FocusedReceiptId()); });
}

void CFormCharge::OnDeleteRemote()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.DeleteRemote(FocusedReceiptId()); });
}

void CFormCharge::OnPoints()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.Points(FocusedReceiptId()); });
}

// Works on the selected patient instead of a receipt, so no row needs the focus.
void CFormCharge::OnCheckPatientCharges()
{
    RunCommand([this](CChargeHistoryCommands &c) { return c.CheckPatientCharges(CurrentPatientId()); });
}
