// The cash-out dialog: loading a cashier's period, recording the cash-out
// and printing its voucher.
#include "cdlg_charge_out.h"

#include "chargemodule.h"
#include "controltext.h"
#include "flowtext.h"

#include "amountvalidator.h"
#include "formatamount.h"
#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "workername.h"
#include "systemtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// UTF-8 text, used both as the window title and as the heading of the printed voucher.
const char kChargeOutCaption[] = "现金出款";
constexpr auto &kDatabaseFailed = SystemText::kOperationFailed;
// Turns the printer's dots per inch into dots per millimetre in PrintTo.
constexpr double kMillimetresPerInch = 25.4;
constexpr int kMarginMm = 15;

// The edits of the other takings, in the order of CashOutQueries::Period::others.
const int kOtherEdits[CashOutQueries::kOtherWays] = {1005, 3004, 3009, 3008, 3068, 3069, 3070, 3015, 3016};
// The labels naming the seven payment methods 1, 2, 4 ... 64.
const int kMethodLabels[7] = {3035, 3034, 3036, 3037, 3038, 3039, 3051};

// One labelled line edit of the left column. The id is its key in m_controls, and a row that is
// not editable becomes a read-only edit.
struct EditRow {
    int id;
    const char *label;
    bool editable;
};
// Top to bottom as on screen, 30 pixels apart from y = 40. The amount taken out, 2010, is the one
// field the operator types into; the rest are filled by Initialise, OnCashierChanged and
// OnOutChanged.
const EditRow kLeftColumn[] = {{1003, "上次出款时间", false}, {2016, "上次剩余现金", false},
                               {1004, "本次出款时间", false}, {2015, "本阶段现金收入", false},
                               {2010, "本次出款现金", true},  {2013, "本次剩余现金", false},
                               {2012, "出款操作员", false}};

// The cash taken out: an amount of the shared rule, never negative, typed.
constexpr AmountRule kChargeOutRule{2, false, true};

// Empty when the text is no amount under the rule, so both callers test the result before they use
// the number.
std::optional<double> ChargeOutParse(const QString &text) { return ParseAmount(text, kChargeOutRule); }

} // namespace

// Builds the controls but loads nothing: the opener sets the cashier, the operator and the right
// after construction, and Initialise reads them.
CDlg_Charge_Out::CDlg_Charge_Out(CChargeModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
{
    BuildControls();
}

// Registers the controls under numeric ids in m_controls, which Control, Text and SetText look up.
// The static casts elsewhere rely on the type created here: 2011 is a combo box, 2010 a line edit,
// so an id must not change its widget type.
void CDlg_Charge_Out::BuildControls()
{
    setWindowTitle(QString::fromUtf8(kChargeOutCaption));
    resize(560, 340);
    auto place = [this](QWidget *widget, int id, const QRect &rect) {
        widget->setGeometry(rect);
        widget->setObjectName(QString::number(id));
        m_controls.insert(id, widget);
    };
    (new QLabel(QStringLiteral("收款员"), this))->setGeometry(10, 10, 100, 24);
    auto *cashiers = new QComboBox(this);
    place(cashiers, 2011, QRect(112, 10, 150, 24));
    // Connected before the box has entries, which is why Initialise blocks the box's signals while
    // it fills it.
    connect(cashiers, &QComboBox::currentIndexChanged, this, [this] { OnCashierChanged(); });
    int y = 40;
    for (const EditRow &row : kLeftColumn) {
        (new QLabel(QString::fromUtf8(row.label), this))->setGeometry(10, y, 100, 24);
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(!row.editable);
        place(edit, row.id, QRect(112, y, 150, 24));
        y += 30;
    }
    CAmountValidator::Attach(static_cast<QLineEdit *>(Control(2010)), kChargeOutRule);
    connect(static_cast<QLineEdit *>(Control(2010)), &QLineEdit::textChanged, this, [this] { OnOutChanged(); });
    y = 10;
    const char *const fixed[] = {"银行卡", "会员卡"};
    // The first two ways have fixed labels. From k = 2 on the label is registered empty and
    // Initialise writes the configured name into it: k = 2 pairs label 3035 with edit 3009,
    // payment method 1.
    for (int k = 0; k < CashOutQueries::kOtherWays; ++k) {
        auto *label = new QLabel(k < 2 ? QString::fromUtf8(fixed[k]) : QString(), this);
        if (k < 2)
            label->setGeometry(290, y, 100, 24);
        else
            place(label, kMethodLabels[k - 2], QRect(290, y, 100, 24));
        auto *edit = new QLineEdit(this);
        edit->setReadOnly(true);
        place(edit, kOtherEdits[k], QRect(392, y, 150, 24));
        y += 30;
    }
    auto *cashOut = new QPushButton(QStringLiteral("出 款"), this);
    place(cashOut, 1187, QRect(200, 300, 100, 30));
    connect(cashOut, &QPushButton::clicked, this, [this] { OnCashOut(); });
    auto *print = new QPushButton(QStringLiteral("打 印"), this);
    place(print, 1143, QRect(310, 300, 100, 30));
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    place(cancel, 2, QRect(420, 300, 100, 30));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An auto-default button that has the focus clicks itself on Enter, which on the cancel button
    // would close the dialog. Without it the key is left to keyPressEvent.
    for (QPushButton *button : {cashOut, print, cancel})
        button->setAutoDefault(false);
}

QString CDlg_Charge_Out::Text(int id) const { return ControlText(m_controls.value(id)); }

void CDlg_Charge_Out::SetText(int id, const QString &text) { SetControlText(m_controls.value(id), text); }

int CDlg_Charge_Out::DoModal()
{
    Initialise();
    return exec();
}

// Fills the dialog from the presets of the opener. The host time must be read before
// OnCashierChanged, which sums the takings up to m_strNow.
void CDlg_Charge_Out::Initialise()
{
    auto *cashiers = static_cast<QComboBox *>(Control(2011));
    // Adding the first entry to an empty box selects it. Unblocked, that would run
    // OnCashierChanged and overwrite m_strCashier with the first cashier before the preset is
    // found.
    const QSignalBlocker blocker(cashiers);
    m_staff.clear();
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_CASHIER, &m_staff);
    // Stays -1 when the preset cashier is not in the list; then nothing is selected and
    // OnCashierChanged clears m_strCashier.
    int preset = -1;
    for (WORKER_ITEM &worker : m_staff) {
        if (worker.id == m_strCashier)
            preset = cashiers->count();
        // The entry holds a pointer into m_staff, so that list must stay unchanged for as long as
        // the box shows its entries.
        cashiers->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    }
    cashiers->setCurrentIndex(preset);
    SetText(2012, GetWorkerName(m_busSend, m_strOperator));
    const QDateTime now = HostNow(m_busSend);
    // Read once and kept: the same text is shown, bounds the summed period and goes into the
    // cash-out record as its time.
    m_strNow = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    SetText(1004, m_strNow);
    if (!m_bCanCashOut) {
        Control(1187)->setEnabled(false);
        SetText(1187, QStringLiteral("没有出款权限"));
    }
    // The methods are single bits: k = 0 asks for method 1, k = 6 for method 64.
    for (int k = 0; k < 7; ++k)
        SetText(kMethodLabels[k], m_module.Cache().GetPaymentMethod(1 << k).name);
    // Called by hand because the blocker above is still in force.
    OnCashierChanged();
}

// Loads the selected cashier's period and resets the dialog for a new cash-out. Without a
// selection the id is cleared, and OnCashOut then refuses to go on.
void CDlg_Charge_Out::OnCashierChanged()
{
    auto *cashiers = static_cast<QComboBox *>(Control(2011));
    if (cashiers->currentIndex() < 0) {
        m_strCashier.clear();
        return;
    }
    const auto *worker = static_cast<const WORKER_ITEM *>(cashiers->currentData().value<void *>());
    if (!worker)
        return;
    m_strCashier = worker->id;
    if (m_strCashier.isEmpty())
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // Assigned before the fields are written, since OnOutChanged works out the remainder from
    // m_period whenever the text of 2010 changes.
    m_period = CashOutQueries::LoadPeriod(rs.Get(), m_strCashier, m_strNow);
    SetText(1003, m_period.prevDate);
    SetText(2016, FormatAmount(m_period.prevRemain));
    for (int k = 0; k < CashOutQueries::kOtherWays; ++k)
        SetText(kOtherEdits[k], FormatAmount(m_period.others[k]));
    SetText(2015, FormatAmount(m_period.income));
    // Proposes to take out the whole drawer: 800 taken plus 200 left from last time gives 1000,
    // with 0 remaining.
    SetText(2010, FormatAmount(m_period.income + m_period.prevRemain));
    SetText(2013, FormatAmount(0));
    // Cashing out is possible again after an earlier one switched the button off, and printing
    // waits until this cashier's cash-out is stored.
    Control(1187)->setEnabled(m_bCanCashOut);
    Control(1143)->setEnabled(false);
}

// Keeps the remainder in step with the typing and blanks it while the text is no amount. It may
// show a negative sum, as 1200 typed against a drawer of 1000 gives -200; OnCashOut does the
// refusing.
void CDlg_Charge_Out::OnOutChanged()
{
    const std::optional<double> out = ChargeOutParse(Text(2010));
    SetText(2013, out ? FormatAmount(m_period.income + m_period.prevRemain - *out) : QString());
}

// Both Enter keys end here and are not passed on, so QDialog's own handling of Enter never sees
// them.
void CDlg_Charge_Out::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter in the amount field just moves the focus to the remainder, so the operator sees it first;
// the next Enter starts the cash-out. The right is tested here because this path does not go
// through the button, whose disabled state would stop a click.
void CDlg_Charge_Out::OnOK()
{
    if (Control(2010)->hasFocus()) {
        Control(2013)->setFocus();
        return;
    }
    if (m_bCanCashOut)
        OnCashOut();
}

// Checks the amount against the loaded period, asks for confirmation, then lets
// CashOutQueries::Store check again under its lock and insert the row. The members change after
// Store has answered, according to its result.
void CDlg_Charge_Out::OnCashOut()
{
    if (m_strCashier.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择收款员！"), windowTitle());
        return;
    }
    // Refused at the field: junk, a negative sum, or more than the drawer holds.
    const double drawer = m_period.income + m_period.prevRemain;
    const std::optional<double> out = ChargeOutParse(Text(2010));
    // Half a cent of tolerance absorbs rounding of doubles: 0.7 + 0.1 comes out slightly below
    // 0.8, and a typed 0.80 must still be accepted.
    if (!out || *out > drawer + 0.005) {
        ShowMessageBox(out ? QStringLiteral("本次出款现金不能大于现有现金 %1！").arg(FormatAmount(drawer))
                           : QString::fromUtf8(SystemText::kWrongAmount),
                       windowTitle());
        Control(2010)->setFocus();
        return;
    }
    // Written back in the shared format, so the question below quotes the same figures that the
    // fields show.
    SetText(2010, FormatAmount(*out));
    SetText(2013, FormatAmount(drawer - *out));
    if (ShowMessageBox(QStringLiteral("本次出款 %1,剩余 %2,确定吗？").arg(Text(2010), Text(2013)),
                       QStringLiteral("出款确认"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    // A working copy: Store may replace its period and remainder with figures summed again, while
    // m_period stays as loaded until the result is known.
    CashOutQueries::CashOut cashOut{m_period, m_strNow, m_strCashier, m_strOperator, *out, drawer - *out};
    // The window stays painted while the cash-out waits for the server.
    const PFN_BUS_SEND busSend = m_busSend;
    CSaveWait wait(this, busSend);
    // The work uses locals and no members: the copied bus function, the id and cashOut. It leases
    // its own recordset, and getting none counts as Failed.
    const auto stored = wait.RunFor<CashOutQueries::Stored>([&] {
        CRecordsetLease rs(busSend);
        return rs ? CashOutQueries::Store(rs.Get(), id, cashOut) : CashOutQueries::Stored::Failed;
    }, {CashOutQueries::Stored::Failed});
    switch (stored) {
    case CashOutQueries::Stored::NewerCashOut:
        ShowMessageBox(QStringLiteral("该收款员已有新的出款记录，请重新选择收款员！"), windowTitle());
        return;
    case CashOutQueries::Stored::ShortOfCash:
        // Takes over the figures summed under the lock, so the next attempt is measured against
        // what the drawer really holds.
        m_period = cashOut.period;
        ShowMessageBox(QStringLiteral("本次出款现金不能大于现有现金 %1！")
                           .arg(FormatAmount(m_period.income + m_period.prevRemain)),
                       windowTitle());
        return;
    case CashOutQueries::Stored::Failed:
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(kDatabaseFailed), windowTitle());
        return;
    case CashOutQueries::Stored::Done:
        break;
    }
    // The voucher prints what was stored.
    m_period = cashOut.period;
    // Store may have worked out a different remainder than the one confirmed. The field must
    // follow, because the voucher takes its text from the controls.
    SetText(2013, FormatAmount(cashOut.remain));
    // The loaded period is now used up, so the button stays off until a cashier is loaded again.
    Control(1187)->setEnabled(false);
    Control(1143)->setEnabled(true);
}

void CDlg_Charge_Out::OnPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QString name = QApplication::applicationDisplayName();
    // Without an application name the print job is named after the nearest ancestor that has a
    // window title.
    for (QWidget *ancestor = parentWidget(); name.isEmpty() && ancestor; ancestor = ancestor->parentWidget())
        name = ancestor->windowTitle();
    printer.setDocName(name);
    QPrintDialog dialog(&printer, this);
    // The voucher is printed whole, as PrintTo takes neither a range nor a selection.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

// Works out the page and the font unit from the printer's resolution, then has PrintVoucher draw.
// False when the printer cannot be opened for painting.
bool CDlg_Charge_Out::PrintTo(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Whole dots per millimetre, cut off: 600 dpi gives 23, and the margin of 15 mm becomes 345
    // dots.
    const int pxX = static_cast<int>(printer.logicalDpiX() / kMillimetresPerInch);
    const int pxY = static_cast<int>(printer.logicalDpiY() / kMillimetresPerInch);
    const QRect device(0, 0, printer.width(), printer.height());
    const QRect page(QPoint(kMarginMm * pxX, kMarginMm * pxY),
                     QPoint(device.right() - kMarginMm * pxX, device.bottom() - kMarginMm * pxY));
    // The base of both font sizes: 23 dots per millimetre give 8, so the body text is 112 dots
    // high. At least 1, since at 72 dpi the product 0.74 would be cut to 0 and a font needs a size
    // above zero.
    m_nUnit = qMax(1, static_cast<int>(pxX * 0.37));
    const bool drawn = PrintVoucher(painter, page, printer.logicalDpiY());
    if (!drawn)
        printer.abort();
    painter.end();
    return drawn;
}

// Draws from top to bottom, with line as the running position shared by the texts and the
// separators. The values come from the controls, so the voucher repeats what the dialog shows.
// m_nUnit must be set beforehand, as PrintTo does.
bool CDlg_Charge_Out::PrintVoucher(QPainter &painter, const QRect &page, int dpiY)
{
    QFont body(QStringLiteral("宋体"));
    body.setPixelSize(m_nUnit * 14);
    body.setWeight(QFont::Normal);
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(m_nUnit * 18);
    title.setWeight(QFont::Bold);
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine));
    // Half a millimetre in dots, 11 at 600 dpi. A separator leaves three of these above and below
    // its rule.
    const int gap = qMax(1, static_cast<int>(dpiY / 50.8));

    painter.setFont(title);
    // Measured for the painter's device; screen metrics would not fit the printer's resolution.
    const int titleHeight = QFontMetrics(title, painter.device()).height();
    QRect line(page.left(), page.top(), page.width(), 2 * titleHeight);
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf8(kChargeOutCaption));

    painter.setFont(body);
    const int bodyHeight = QFontMetrics(body, painter.device()).height();
    // QRect::bottom() is the last row inside the rectangle, so the body starts one below it.
    line = QRect(page.left(), line.bottom() + 1, page.width(), 2 * bodyHeight);
    DrawFlowText(painter, QStringLiteral("收款员：") + Text(2011), line, page);
    auto separator = [&] {
        line.translate(0, 3 * gap);
        painter.drawLine(page.left(), line.bottom(), page.right(), line.bottom());
        line.translate(0, 3 * gap);
    };
    // An empty value, such as the previous time of a cashier who never cashed out, leaves the
    // label standing alone.
    auto field = [&](const QString &label, int id) {
        QString text = label;
        if (!Text(id).isEmpty())
            text += Text(id);
        DrawFlowText(painter, text, line, page);
    };
    separator();
    field(QStringLiteral("\r\n上次收款时间："), 1003);
    field(QStringLiteral("\r\n上次剩余现金："), 2016);
    separator();
    field(QStringLiteral("\r\n本次出款时间："), 1004);
    field(QStringLiteral("\r\n本阶段现金收入："), 2015);
    field(QStringLiteral("\r\n本次出款现金："), 2010);
    field(QStringLiteral("\r\n本次剩余现金："), 2013);
    separator();
    field(QStringLiteral("\r\n本阶段其他收入\r\n银行卡："), 1005);
    field(QStringLiteral("\r\n会员卡："), 3004);
    // The bank card and the member card take the first two places of kOtherEdits, so method 1 is
    // found at index 2, edit 3009.
    for (int k = 0; k < 7; ++k)
        field(QStringLiteral("\r\n%1：").arg(m_module.Cache().GetPaymentMethod(1 << k).name), kOtherEdits[k + 2]);
    separator();
    field(QStringLiteral("\r\n出款操作员："), 2012);
    return true;
}
