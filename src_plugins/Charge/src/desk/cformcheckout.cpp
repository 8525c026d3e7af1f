// The checkout desk: its two lists, the splitter, the buttons and the
// receipts other windows and workstations announce.
#include "cformcheckout.h"

#include "cdlg_charge.h"
#include "chargemodule.h"
#include "controltext.h"
#include "receiptqueries.h"

#include "checkright.h"
#include "configxml.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "selectedpatient.h"
#include "workername.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Upper edge of everything below the row of buttons.
constexpr int kTop = 35;
// A provisional lower end for the splitter; Layout replaces it with the form's real bottom.
constexpr int kInitialBottom = 5000;
constexpr int kCheckoutRowHeight = 25;
// The limits within which MoveSplitterTo keeps the bar, counted from the left and the right edge
// of the form.
constexpr int kMinSplitterX = 10;
constexpr int kRightKeep = 30;
// A receipt type: passed to OnNewReceipt for a new receipt, and compared with the type stored in a
// row when OnPrint picks the kind of form.
constexpr int kCheckoutRegistrationFee = 1;
// Either of these two rights is enough for OnNewReceipt.
constexpr int kCheckoutRightNewCharge = 210;
constexpr int kCheckoutRightNewPricing = 214;
// Left to right as OnInitialUpdate lines up the visible ones. A new button needs an entry here as
// well as in BuildControls, or it keeps its provisional place.
const int kButtonOrder[] = {2008, 1004, 1182, 2139, 2200, 1187, 4200, 4201};

// SetUnpaidRow writes its texts by position, so their order there must match these columns.
const ListGridColumn kUnpaidColumns[] = {{"患者", 60},   {"划价日期", 75}, {"应付金额", 80},
                                     {"补交欠费", 80}, {"医生", 60},     {"备注", 85}};
// The same tie holds between these columns and the texts in SetPaidRow.
const ListGridColumn kPaidColumns[] = {{"患者", 60},   {"票据号", 70}, {"收费时间", 75}, {"实收金额", 80},
                                   {"医生", 60},   {"护士", 60},   {"收款员", 60},   {"打印", 50}};

// The bar between the lists: dragged with the left button, a band shows
// where it will go, and the release reports the pointer's x in the form.
class CSplitterBar : public QFrame {
public:
    // The band is a child of the form and not of the bar, so it uses the form's coordinates and is
    // not clipped to the bar's narrow width.
    CSplitterBar(QWidget *parent, std::function<void(int)> released)
        : QFrame(parent)
        , m_released(std::move(released))
        , m_band(QRubberBand::Line, parent)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        ShowBand(event);
    }
    // Qt keeps sending moves to the widget that was pressed, so the drag goes on when the pointer
    // leaves the bar.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            ShowBand(event);
    }
    // The drag is ended and the band hidden before the callback runs, because the callback lays
    // the form out again and moves this bar.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        m_band.hide();
        m_released(mapToParent(event->position().toPoint()).x());
    }

private:
    // Centres the band on the pointer, as MoveSplitterTo later centres the bar. The band follows
    // the pointer freely; the limits are applied on release.
    void ShowBand(QMouseEvent *event)
    {
        const int x = mapToParent(event->position().toPoint()).x();
        m_band.setGeometry(x - width() / 2, y(), width(), height());
        m_band.show();
    }

    std::function<void(int)> m_released;
    QRubberBand m_band;
    bool m_dragging = false;
};

} // namespace

// Needs an existing module instance, which is dereferenced at once. The stored splitter position
// may still be negative here; OnInitialUpdate settles it when the form has its width.
CFormCheckout::CFormCheckout(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
{
    setWindowTitle(QStringLiteral("收银台"));
    m_splitter = QRect(m_module.Options().CheckOutWidth, kTop, kSplitterWidth, kInitialBottom - kTop);
    BuildControls();
}

// The managers were created without a parent in CreateList, so they are freed here by hand.
CFormCheckout::~CFormCheckout()
{
    delete m_unpaidMgr;
    delete m_paidMgr;
}

// Creates one of the two lists, stores its new manager in the member passed as mgr and registers
// the grid under its id. Row 0 is the heading, which is why the code elsewhere treats just rows
// above 0 as receipts.
CGridCtrl *CFormCheckout::CreateList(int id, CGridMgr *&mgr, const ListGridColumn *columns, int count)
{
    auto *grid = new CGridCtrl(1, count, 1, 0);
    mgr = new CGridMgr;
    grid->Create(QRect(), this, id);
    grid->setObjectName(QString::number(id));
    m_controls.insert(id, grid);
    ListGrid::Setup(grid, mgr, std::span(columns, count));
    grid->SetHeaderSort(true);
    grid->SetSingleRowSelection(true);
    grid->SetDefCellHeight(24);
    grid->SetWidenCutColumns();   // cut names widen into the room at the right
    // Both lists share one handler, and the captured grid tells it which list spoke.
    connect(grid, &CGridCtrl::notify, this, [this, grid](const NM_GRIDVIEW &nm) { OnListNotify(grid, nm); });
    return grid;
}

// Creates the controls at provisional places. The final ones come from OnInitialUpdate for the
// buttons and from Layout for the lists, the labels of the right side and the bar.
void CFormCheckout::BuildControls()
{
    ApplyChargeViewLook(this);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    struct ButtonDef {
        int id;
        const char *caption;
        std::function<void()> action;
    };
    const ButtonDef buttons[] = {
        {2008, "刷 新", [this] { LoadLists(); }},
        {1004, "收 费", [this] { OnCharge(); }},
        {1182, "新收费", [this] { OnNewReceipt(0); }},
        {2139, "新快速收费", [this] { OnNewReceipt(2); }},
        {2200, "新挂号费", [this] { OnNewReceipt(kCheckoutRegistrationFee); }},
        {1187, "出 款", [this] { OnCashOut(); }},
        {4200, "打 印", [this] { OnPrint(false); }},
        {4201, "打印牙片费", [this] { OnPrint(true); }},
    };
    int x = 5;
    for (const ButtonDef &def : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(def.caption), this);
        place(button, def.id, QRect(x, 4, 80, 26));
        connect(button, &QPushButton::clicked, this, def.action);
        x += 85;
    }
    // Hidden until OnInitialUpdate has read the parameters that decide about them.
    for (int id : {2139, 2200, 4201})
        Control(id)->setVisible(false);
    auto *unpaidLabel = new QLabel(QStringLiteral("未收费列表"), this);
    place(unpaidLabel, 2142, QRect(5, kTop, 100, 22));
    place(new QLabel(QStringLiteral("今日收费列表"), this), 5001, QRect(0, kTop, 90, 22));
    place(new QLabel(QStringLiteral("0"), this), 5002, QRect(0, kTop, 40, 22));
    auto *showOne = new QCheckBox(QStringLiteral("只显示自己收款的收费票据"), this);
    place(showOne, 5003, QRect(0, kTop, 200, 22));
    auto *sequence = new QCheckBox(QStringLiteral("按时间顺序排列(否则逆序排列)"), this);
    place(sequence, 2038, QRect(110, kTop, 220, 22));
    // The signal clicked comes from the user alone. OnInitialUpdate sets the boxes with
    // setChecked, which with toggled would reload the lists and save the options again. The option
    // is stored before LoadLists, which reads it.
    connect(showOne, &QCheckBox::clicked, this, [this](bool checked) {
        m_module.Options().bShowOne = checked;
        LoadLists();
        m_module.SaveChargeOptions();
    });
    connect(sequence, &QCheckBox::clicked, this, [this](bool checked) {
        m_module.Options().bSequence_Nopay = checked;
        LoadLists();
        m_module.SaveChargeOptions();
    });
    m_unpaid = CreateList(2121, m_unpaidMgr, kUnpaidColumns, std::size(kUnpaidColumns));
    m_paid = CreateList(20005, m_paidMgr, kPaidColumns, std::size(kPaidColumns));
    // Created after both lists, so it lies above them in the stacking order.
    m_splitterBar = new CSplitterBar(this, [this](int released) { MoveSplitterTo(released); });
}

QString CFormCheckout::Text(int id) const { return ControlText(m_controls.value(id)); }

QString CFormCheckout::UserId() const
{
    QString id;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &id);
    return id;
}

// The host's date as text, in the form that the first ten characters of a receipt's payment time
// are compared with.
QString CFormCheckout::Today() const
{
    const QDateTime now = HostNow(m_busSend);
    return now.toString(QStringLiteral("yyyy-MM-dd"));
}

// Comes each time the form is shown; OnInitialUpdate makes sure its work is done once.
void CFormCheckout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

void CFormCheckout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// The first-show setup, which needs the form's real width and the module's parameters. A negative
// m_top marks that it has not run yet, and Layout does nothing until then.
void CFormCheckout::OnInitialUpdate()
{
    if (m_top >= 0)
        return;
    Control(4201)->setVisible(m_module.ParameterText("ChargePrinter").toInt() != 0);
    Control(2139)->setVisible(m_module.ParameterText("ChargeQuick").toInt() != 0);
    Control(2200)->setVisible(m_module.ParameterText("COnlyPatlog") == QStringLiteral("1"));
    ChargeOptions &options = m_module.Options();
    // A negative width means no position is stored, so the bar starts in the middle.
    if (options.CheckOutWidth < 0)
        options.CheckOutWidth = width() / 2;
    m_splitter = QRect(options.CheckOutWidth, kTop, kSplitterWidth, kInitialBottom - kTop);
    // The buttons shown stand side by side.
    int x = 5;
    for (int id : kButtonOrder) {
        // Asks whether the button would show together with the form, so the form's own state does
        // not matter. With the three optional buttons hidden, 1187 follows 1182 directly: the
        // places are 5, 90, 175 and 260.
        if (Control(id)->isVisibleTo(this)) {
            Control(id)->move(x, Control(id)->y());
            x += Control(id)->width() + 5;
        }
    }
    // Must come before Layout, which returns at once while m_top is negative.
    m_top = kTop;
    Layout();
    static_cast<QCheckBox *>(Control(2038))->setChecked(options.bSequence_Nopay);
    static_cast<QCheckBox *>(Control(5003))->setChecked(options.bShowOne);
    LoadLists();
}

// Places both lists around the splitter rectangle, which is the one source of the division. Runs
// on a resize, on a moved bar and at the first show.
void CFormCheckout::Layout()
{
    if (m_top < 0)
        return;
    const QRect client = rect();
    const QRect unpaidLabel = Control(2142)->geometry();
    // A QRect built from two points includes both corners. With the splitter at 400 the list ends
    // at 397, leaving two free pixels before the bar.
    m_unpaid->setGeometry(QRect(QPoint(unpaidLabel.left(), unpaidLabel.bottom() + 1),
                                QPoint(m_splitter.left() - 2 - 1, client.bottom())));
    // The label, the count and the check box of the paid list follow the bar, starting five pixels
    // to its right.
    int x = m_splitter.right() + 1 + 5;
    for (int id : {5001, 5002, 5003}) {
        QWidget *widget = Control(id);
        widget->move(x, widget->y());
        x += widget->width() + 5;
    }
    const QRect paidLabel = Control(5001)->geometry();
    m_paid->setGeometry(QRect(QPoint(paidLabel.left(), paidLabel.bottom() + 1), QPoint(client.right() - 5, client.bottom())));
    m_splitter.setBottom(client.bottom());
    m_splitterBar->setGeometry(m_splitter);
    ChargeOptions &options = m_module.Options();
    // Layout also runs during plain resizing, so the configuration is written just when the bar
    // has really moved. MoveSplitterTo relies on this to save the new position.
    if (options.CheckOutWidth != m_splitter.left()) {
        options.CheckOutWidth = m_splitter.left();
        WriteConfigValues(QStringLiteral("Charge"), {{QStringLiteral("CheckOutWidth"), QString::number(m_splitter.left())}});
    }
}

void CFormCheckout::MoveSplitterTo(int x)
{
    // In a form 1000 wide the last x is 999, so a drag to 990 is held at 969. The right limit is
    // applied last and wins when the form is too narrow for both.
    x = qMin(qMax(x, kMinSplitterX), rect().right() - kRightKeep);
    m_splitter.moveLeft(x - kSplitterWidth / 2);
    Layout();
    update();
}

void CFormCheckout::ShowPaidCount()
{
    // The heading row is not a receipt.
    SetControlText(Control(5002), QString::number(m_paid->GetRowCount() - 1));
}

// Reads both lists in the background and shows them afterwards. While another read runs the wish
// is just noted in m_reloadWanted, so several requests end in one reload; ShowLists or ReadNext
// picks it up.
void CFormCheckout::LoadLists()
{
    if (m_load.Busy()) {
        m_reloadWanted = true;
        return;
    }
    m_reloadWanted = false;
    // Read after their announcements, the lists hold those receipts too.
    m_announced.clear();
    m_unread.clear();
    // What the options and the host say is asked here, on the interface thread.
    const ChargeOptions &options = m_module.Options();
    const bool sequence = options.bSequence_Nopay;
    const QString today = Today();
    const QString cashier = options.bShowOne ? UserId() : QString();
    const PFN_BUS_SEND busSend = m_busSend;
    // Two stages: the outer function reads and touches no member of the form, and the function it
    // returns fills the grids. The shared pointers keep the records alive from one stage to the
    // other.
    m_load.Start([this, busSend, sequence, today, cashier]() -> CBackgroundRead::Apply {
        auto unpaid = std::make_shared<CRecordCache<CReceiptRecord>>();
        auto paid = std::make_shared<CRecordCache<CReceiptRecord>>();
        QHash<QString, QString> names;
        CRecordsetLease rs(busSend);
        if (rs) {
            ReceiptQueries::UnpaidReceipts(rs.Get(), sequence, *unpaid);
            ReceiptQueries::PaidReceipts(rs.Get(), today, cashier, *paid);
            // The rows' names read here in one go: asked of the patients'
            // module a row at a time, each may read the database while the desk waits.
            names = ReceiptQueries::ClientNames(rs.Get(), {&unpaid->List(), &paid->List()});
        }
        return [this, unpaid, paid, names] {
            // Serves PatientName while the rows are filled and is emptied right after, so that
            // later rows ask for the patient's current name.
            m_listNames = names;
            ShowLists(unpaid->List(), paid->List());
            m_listNames.clear();
        };
    });
}

// Replaces the content of both lists. It must run when the read no longer counts as busy, or the
// calls to LoadLists and ReadAnnounced would have no effect.
void CFormCheckout::ShowLists(const QList<CReceiptRecord *> &unpaid, const QList<CReceiptRecord *> &paid)
{
    // Asked again meanwhile (an option, an announced receipt): the lists
    // read now may already be behind; the next load follows.
    if (m_reloadWanted) {
        LoadLists();
        return;
    }
    m_unpaid->DeleteNonFixedRows();
    m_paid->DeleteNonFixedRows();
    for (CReceiptRecord *receipt : unpaid)
        SetUnpaidRow(*receipt, -1);
    for (CReceiptRecord *receipt : paid)
        SetPaidRow(*receipt, -1);
    ShowPaidCount();
    m_unpaid->Refresh();
    m_paid->Refresh();
    // Receipts announced while the lists were being read had to wait; they are read now.
    ReadAnnounced();
}

namespace {

// Prepares a row, a new one when row is negative, and hides in it what the other methods need: the
// receipt id as the name of cell 0, its type as that cell's data and the patient id as the name of
// cell 1. FindRow, OnListNotify, SyncWithCurrentPatient and OnPrint depend on these places.
int RowFor(CGridCtrl *grid, CReceiptRecord &receipt, int row)
{
    if (row < 0)
        row = grid->InsertRow(QString());
    grid->SetRowHeight(row, kCheckoutRowHeight);
    grid->SetCellName(row, 0, receipt.GetId());
    grid->SetItemData(row, 0, receipt.GetType());
    grid->SetCellName(row, 1, receipt.GetClient());
    return row;
}

} // namespace

// Looks first among the names read along with the lists, and asks the patients' module when the id
// is not there, as for an announced receipt.
QString CFormCheckout::PatientName(const QString &patientId) const
{
    const auto known = m_listNames.constFind(patientId);
    if (known != m_listNames.constEnd())
        return *known;
    QString name;
    // Kept in a variable so that the bytes live as long as the call that gets their pointer.
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &name);
    return name;
}

// Writes one receipt into the unpaid list: row -1 adds a row, any other value overwrites that row,
// so a result of FindRow can be passed straight in.
void CFormCheckout::SetUnpaidRow(CReceiptRecord &receipt, int row)
{
    row = RowFor(m_unpaid, receipt, row);
    const QString texts[] = {PatientName(receipt.GetClient()), receipt.GetDate(),
                             FormatAmount(receipt.GetFeeNeed()), FormatAmount(receipt.GetPayBefore()),
                             GetWorkerName(m_busSend, receipt.GetServer()), receipt.GetNote()};
    for (int col = 0; col < static_cast<int>(std::size(texts)); ++col)
        m_unpaid->SetItemText(row, col, texts[col]);
}

// As SetUnpaidRow, for the paid list. The payment time is cut to ten characters, which leaves the
// date.
void CFormCheckout::SetPaidRow(CReceiptRecord &receipt, int row)
{
    row = RowFor(m_paid, receipt, row);
    const QString texts[] = {PatientName(receipt.GetClient()),
                             receipt.GetFid(),
                             receipt.GetOperTime().left(10),
                             FormatAmount(receipt.GetFeeFact()),
                             GetWorkerName(m_busSend, receipt.GetServer()),
                             GetWorkerName(m_busSend, receipt.GetBusiness()),
                             GetWorkerName(m_busSend, receipt.GetReceiver()),
                             QString::number(receipt.GetPrintnumber())};
    for (int col = 0; col < static_cast<int>(std::size(texts)); ++col)
        m_paid->SetItemText(row, col, texts[col]);
}

// Searches by id because the user can sort the lists by their headings, so a remembered row number
// would not hold. The -1 for an absent receipt is what RowFor takes as a request for a new row.
int CFormCheckout::FindRow(CGridCtrl *grid, const QString &receiptId)
{
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        if (grid->GetCellName(row, 0) == receiptId)
            return row;
    }
    return -1;
}

// Queues an announced receipt and starts reading when nothing else is being read. Other events,
// and records without data, are ignored.
void CFormCheckout::OnNetRecord(const NET_RECORD *record, intptr_t)
{
    const uint16_t code = NetEventCode(record->flags);
    if ((code != NET_CHARGE_RECEIPT_ADDED && code != NET_CHARGE_RECEIPT_CHANGED) || !record->data)
        return;
    const QByteArray data(static_cast<const char *>(record->data), static_cast<int>(record->len));
    // The id ends at the first zero byte, or at the record's length when there is none: five bytes
    // "R17" and two zeros give "R17".
    const QString id = QString::fromUtf8(data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0')));
    // Receipts that could not be read earlier get their next try here, ahead of the new one. An
    // equal pair of code and id is queued once, while the same receipt added and then changed
    // keeps both entries in order.
    for (const auto &announcement : std::exchange(m_unread, {}) + QList{qMakePair(code, id)}) {
        if (!m_announced.contains(announcement))
            m_announced.append(announcement);
    }
    ReadAnnounced();
}

// A wanted reload goes first, as the full lists include the queued receipts and LoadLists empties
// the queue.
void CFormCheckout::ReadNext()
{
    if (m_reloadWanted)
        LoadLists();
    else
        ReadAnnounced();
}

// Reads the queued receipts in the background and then updates their rows. When a read is running
// the queue is left alone, and the end of that read comes back here through ShowLists or ReadNext.
void CFormCheckout::ReadAnnounced()
{
    if (m_load.Busy() || m_announced.isEmpty())
        return;
    // The queue is emptied into a local list, so announcements that arrive during the read collect
    // for the next round.
    const QList<QPair<uint16_t, QString>> announced = std::exchange(m_announced, {});
    const PFN_BUS_SEND busSend = m_busSend;
    m_load.Start([this, busSend, announced]() -> CBackgroundRead::Apply {
        using Read = std::vector<std::pair<uint16_t, std::unique_ptr<CReceiptRecord>>>;
        auto read = std::make_shared<Read>();
        auto unread = std::make_shared<QList<QPair<uint16_t, QString>>>();
        CRecordsetLease rs(busSend);
        for (const auto &announcement : announced) {
            auto receipt = std::make_unique<CReceiptRecord>();
            // Three outcomes: a row is shown later, a failure is kept for another try, and a
            // receipt that does not exist is dropped. Without a recordset all of them count as
            // failed.
            const ReceiptQueries::Found found = rs ? ReceiptQueries::ReadReceipt(rs.Get(), announcement.second, *receipt)
                                                   : ReceiptQueries::Found::Failed;
            if (found == ReceiptQueries::Found::Row)
                read->emplace_back(announcement.first, std::move(receipt));
            else if (found == ReceiptQueries::Found::Failed)
                unread->append(announcement);
        }
        // The failed ones go to m_unread and not back to m_announced. Otherwise ReadNext at the
        // end would ask an unreachable database again and again.
        return [this, read, unread] {
            // One that could not be read keeps its row as it was until the
            // next announcement reads it again (or the lists are loaded).
            m_unread += *unread;
            for (auto &[code, receipt] : *read)
                ShowAnnounced(code, *receipt);
            m_unpaid->Refresh();
            ShowPaidCount();
            m_paid->Refresh();
            ReadNext();
        };
    });
}

// Brings one freshly read receipt into the lists according to its present state: unpaid, paid or
// cancelled. Receipts these lists do not carry, such as refunds, are left out first.
void CFormCheckout::ShowAnnounced(uint16_t code, CReceiptRecord &receipt)
{
    constexpr int kRefund = 3;
    const QString id = receipt.GetId();
    const bool paid = receipt.GetIspayed() != 0;
    if (receipt.GetType() == kRefund || !receipt.GetSection().isEmpty()
        || (m_module.Options().bShowOne && paid && receipt.GetReceiver() != UserId()))
        return;
    // The right list holds today's payments, so a receipt paid on another day gets no row there.
    const bool paidToday = receipt.GetOperTime().left(10) == Today();
    if (code == NET_CHARGE_RECEIPT_ADDED) {
        if (receipt.GetIscancel() != 0)
            return;
        // Looking for the row first keeps a receipt that a reload has already brought in from
        // appearing twice.
        if (!paid)
            SetUnpaidRow(receipt, FindRow(m_unpaid, id));
        else if (paidToday)
            SetPaidRow(receipt, FindRow(m_paid, id));
    } else if (receipt.GetIscancel() == 1) {
        // A cancelled receipt may stand in either list, so both are searched.
        for (CGridCtrl *grid : {m_unpaid, m_paid}) {
            const int row = FindRow(grid, id);
            if (row > 0)
                grid->DeleteRow(row);
        }
    } else if (paid) {
        // A payment moves the receipt from the left list to the right one. The test for a row
        // above 0 covers the -1 of a receipt that was not listed.
        const int row = FindRow(m_unpaid, id);
        if (row > 0)
            m_unpaid->DeleteRow(row);
        if (paidToday)
            SetPaidRow(receipt, FindRow(m_paid, id));
    } else {
        SetUnpaidRow(receipt, FindRow(m_unpaid, id));
    }
}

// Drops the focus in a list whose focused receipt belongs to someone other than the selected
// patient. OnCharge and OnPrint act on the focused row and would otherwise take the wrong
// patient's receipt.
void CFormCheckout::SyncWithCurrentPatient()
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, false))
        return;
    for (CGridCtrl *grid : {m_unpaid, m_paid}) {
        const int row = grid->FocusRow();
        if (row > 0 && grid->GetCellName(row, 1) != patient.id)
            grid->SetFocusCell(-1, -1);
    }
}

// A selected row makes its patient the current one, and a double click also opens the receipt.
// Events on the heading or outside the rows are ignored.
void CFormCheckout::OnListNotify(CGridCtrl *grid, const NM_GRIDVIEW &nm)
{
    if (nm.iRow <= 0)
        return;
    const QByteArray patient = grid->GetCellName(nm.iRow, 1).toUtf8();
    if (nm.code == GVN_SELCHANGED) {
        BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
        // One list at a time keeps a selection, so the other is cleared. A list with just its
        // heading has nothing to clear.
        CGridCtrl *other = grid == m_unpaid ? m_paid : m_unpaid;
        if (other->GetRowCount() > 1) {
            other->SetFocusCell(-1, -1);
            other->ResetSelectedRange();
            other->Refresh();
        }
    } else if (nm.code == NM_DBLCLK) {
        const QString id = grid->GetCellName(nm.iRow, 0);
        if (id.isEmpty())
            return;
        BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
        OpenReceipt(id);
    }
}

// Does not reload the lists after the dialog; a changed receipt reaches its row through the
// announcement handled in OnNetRecord.
void CFormCheckout::OpenReceipt(const QString &receiptId)
{
    CDlg_Charge dialog(m_module, receiptId);
    dialog.DoModal();
}

void CFormCheckout::OnCharge()
{
    const int row = m_unpaid->FocusRow();
    // Without a focused receipt row the id stays empty and the user is asked to choose one.
    const QString id = row > 0 ? m_unpaid->GetCellName(row, 0) : QString();
    if (id.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择一条未收费记录！"), QString());
        return;
    }
    OpenReceipt(id);
}

// Opens the charge dialog for a new receipt of the given type; the buttons pass 0, 1 or 2. One of
// the two rights is sufficient.
void CFormCheckout::OnNewReceipt(int type)
{
    if (!CheckRight(m_busSend, kCheckoutRightNewCharge, false) && !CheckRight(m_busSend, kCheckoutRightNewPricing, false)) {
        ShowMessageBox(QStringLiteral("对不起，您无此权限!"), QString());
        return;
    }
    CDlg_Charge dialog(m_module, type);
    dialog.DoModal();
}

void CFormCheckout::OnCashOut() { m_module.CashOutWithAuthoriser(this); }

// Prints the focused receipts, up to one from each list, and requires a selected patient first.
void CFormCheckout::OnPrint(bool second)
{
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    QStringList ids;
    bool registrationFee = false;
    for (CGridCtrl *grid : {m_paid, m_unpaid}) {
        const int row = grid->FocusRow();
        if (row <= 0 || grid->GetCellName(row, 0).isEmpty())
            continue;
        ids << grid->GetCellName(row, 0);
        // Set anew by each list that has a focused receipt, so with one in both lists the unpaid
        // one decides.
        registrationFee = grid->GetItemData(row, 0) == kCheckoutRegistrationFee;
    }
    if (ids.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选中一个收费单进行打印！"), QString());
        return;
    }
    // The second form takes precedence: its button prints it for a registration fee as well.
    const char *kind = second ? "收费收据2" : registrationFee ? "挂号费" : "收费收据";
    m_module.PrintReceipt(ids, QString::fromUtf8(kind));
}
