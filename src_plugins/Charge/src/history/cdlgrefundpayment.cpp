// The refund payment dialog: its controls, the cash remainder and the store.
#include "cdlgrefundpayment.h"

#include "chargemodule.h"
#include "chargerefunds.h"
#include "receiptqueries.h"
#include "controltext.h"

#include "formatamount.h"
#include "hostnow.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "systemtexts.h"
#include "savepass.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kRefundPaymentBankNoteTerms = 52;
constexpr int kMethodRows = 3;
// Combo 3063 has its amount in 3069 and its note in 3066. A fourth row cannot be had by raising
// kMethodRows alone, since 3065 is already the note of the first row.
const int kMethodCombos[kMethodRows] = {3062, 3063, 3064};
// A method row's amount edit and note combo, by the method combo's id.
constexpr int kAmountOffset = 6;
constexpr int kNoteOffset = 3;
// Added to the combos without data, so MethodOf gives null for it and the row counts as unused.
const char kRefundPaymentNone[] = "无";

// A refund pays out: each part is a signed amount of the shared rule, and
// never positive (a "40" would charge the method and pay 40 more in cash).
std::optional<double> Parse(const QString &text) { return ParseAmount(text, AmountRule::Signed()); }
// The parts other than cash; cash is what they leave of the refund.
const int kRefundOtherParts[] = {3004, 3007, 3068, 3069, 3070};

} // namespace

// Builds the empty controls only. The refund receipt is loaded by Initialise, which DoModal calls
// before showing the dialog.
CDlgRefundPayment::CDlgRefundPayment(CChargeModule &module, const CChargeRefunds::RefundRow &row, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_row(row)
{
    BuildControls();
}

void CDlgRefundPayment::BuildControls()
{
    setWindowTitle(QStringLiteral("退费方式"));
    resize(560, 330);
    // Sets position, name and map entry together, so a control can be reached by the same number
    // through m_controls and as a child object.
    auto place = [this](QWidget *widget, int id, const QRect &rect) {
        widget->setGeometry(rect);
        widget->setObjectName(QString::number(id));
        m_controls.insert(id, widget);
    };
    auto label = [this](const char *text, const QRect &rect) { (new QLabel(QString::fromUtf8(text), this))->setGeometry(rect); };
    auto edit = [&](int id, const QRect &rect) {
        auto *line = new QLineEdit(this);
        place(line, id, rect);
        return line;
    };
    auto combo = [&](int id, const QRect &rect) {
        auto *box = new QComboBox(this);
        place(box, id, rect);
        return box;
    };
    label("本次退费金额", QRect(10, 10, 100, 28));
    QLineEdit *total = edit(3028, QRect(112, 10, 180, 28));
    total->setReadOnly(true);
    QFont bold(QStringLiteral("宋体"));
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    total->setFont(bold);
    label("现  金", QRect(10, 50, 60, 24));
    edit(3005, QRect(72, 50, 110, 24));
    label("会员卡", QRect(200, 50, 60, 24));
    // The card part is shown but cannot be edited. It still counts among the parts that cash is
    // worked out from.
    edit(3004, QRect(262, 50, 110, 24))->setEnabled(false);
    label("└赠金", QRect(380, 50, 50, 24));
    edit(3055, QRect(432, 50, 110, 24))->setReadOnly(true);
    label("银行卡", QRect(10, 85, 60, 24));
    edit(3007, QRect(72, 85, 110, 24));
    label("说明", QRect(200, 85, 60, 24));
    combo(3061, QRect(262, 85, 180, 24));
    int y = 120;
    for (int id : kMethodCombos) {
        QComboBox *method = combo(id, QRect(10, y, 110, 24));
        edit(id + kAmountOffset, QRect(130, y, 110, 24))->setEnabled(false);
        label("说明", QRect(250, y, 40, 24));
        combo(id + kNoteOffset, QRect(292, y, 150, 24))->setEnabled(false);
        // The id is captured by value, because the loop variable is gone by the time the signal
        // fires.
        connect(method, &QComboBox::currentIndexChanged, this, [this, id] { OnMethodChanged(id); });
        y += 35;
    }
    // Cash is in the list too, so typing there puts the remainder back.
    for (int id : {3004, 3005, 3007, 3068, 3069, 3070})
        connect(static_cast<QLineEdit *>(Control(id)), &QLineEdit::textChanged, this, [this] { OnAmountChanged(); });
    auto *confirm = new QPushButton(QStringLiteral("确定退费"), this);
    place(confirm, 1, QRect(320, 280, 100, 30));
    connect(confirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    place(cancel, 2, QRect(430, 280, 100, 30));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CDlgRefundPayment::Text(int id) const { return ControlText(m_controls.value(id)); }

void CDlgRefundPayment::SetText(int id, const QString &text) { SetControlText(m_controls.value(id), text); }

QComboBox *CDlgRefundPayment::Combo(int id) const { return static_cast<QComboBox *>(m_controls.value(id)); }

// The result points into the module's cached method list and is good only as long as that list is
// not reloaded. Null means no selection, the entry for none, or an id the cache does not know.
const PAY_METHOD *CDlgRefundPayment::MethodOf(int comboId) const
{
    QComboBox *combo = Combo(comboId);
    const QVariant data = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    if (!data.isValid())
        return nullptr;
    for (const PAY_METHOD &method : m_module.Cache().GetPaymentMethods(false)) {
        if (method.id == data.toInt())
            return &method;
    }
    return nullptr;
}

// Appends to what the combo already holds, so a combo that is filled again has to be cleared
// first, as OnMethodChanged does.
void CDlgRefundPayment::FillTerms(QComboBox *combo, int termClass)
{
    combo->addItem(QString());
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_busSend, termClass, &terms);
    for (const TERM_ITEM *term : terms) {
        if (term)
            combo->addItem(term->name);
    }
    // Qt selects the first entry added to an empty combo. Going back to -1 leaves the field
    // without a choice until a note is selected.
    combo->setCurrentIndex(-1);
}

void CDlgRefundPayment::SelectNote(QComboBox *combo, const QString &note)
{
    if (note.isEmpty())
        return;
    // A stored note that is no longer among the terms is put at the top, so it can still be shown
    // and is kept by a save. An empty note changes nothing.
    if (combo->findText(note) < 0)
        combo->insertItem(0, note);
    combo->setCurrentIndex(combo->findText(note));
}

bool CDlgRefundPayment::Initialise()
{
    {
        // The lease ends with this block, before the controls are filled.
        CRecordsetLease rs(m_busSend);
        if (!rs || !ReceiptQueries::LoadReceipt(rs.Get(), m_row.refundId, m_refund)) {
            ShowMessageBox(QStringLiteral("意外: 无法找到该收费对象!"), QString());
            return false;
        }
    }
    QList<PAY_METHOD> &methods = m_module.Cache().GetPaymentMethods(false);
    for (int id : kMethodCombos) {
        QComboBox *combo = Combo(id);
        // Adding the first entry to an empty combo changes its index and would call
        // OnMethodChanged for a choice nobody made. The blocker ends with each pass, so the later
        // selection of the stored methods is signalled again.
        const QSignalBlocker blocker(combo);
        combo->addItem(QString::fromUtf8(kRefundPaymentNone));
        for (const PAY_METHOD &method : methods) {
            if (method.enabled)
                combo->addItem(method.name, method.id);
        }
        combo->setCurrentIndex(-1);
    }
    FillTerms(Combo(3061), kRefundPaymentBankNoteTerms);
    // Keeps OnAmountChanged quiet while the stored parts are filled in one by one. Otherwise cash
    // would be recalculated from fields that are still incomplete.
    m_settingCash = true;
    SetText(3005, FormatAmount(m_refund.GetFactCash()));
    SetText(3004, FormatAmount(m_refund.GetFactCard()));
    SetText(3055, FormatAmount(m_refund.GetFactBonus()));
    SetText(3007, FormatAmount(m_refund.GetFactCreditcard()));
    SelectNote(Combo(3061), m_refund.GetBanknote());
    int row = 0;
    for (const PAY_METHOD &method : methods) {
        const double amount = m_refund.GetValue(method.column).toDouble();
        // Refund amounts are negative, so zero has to be tested from both sides: -0.0005 is
        // skipped and -40 takes a row. Rows are used in the order of the method list.
        if (row >= kMethodRows || (amount <= 0.001 && amount >= -0.001))
            continue;
        const int id = kMethodCombos[row++];
        QComboBox *combo = Combo(id);
        int index = combo->findData(method.id);
        // A method that has since been disabled was not offered above. It is added to this row
        // alone, so the stored refund can still be shown.
        if (index < 0) {
            combo->addItem(method.name, method.id);
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);   // the method-change rule fills the notes
        // Amount and note must follow the selection of the method, because OnMethodChanged clears
        // and refills the notes. A note selected earlier would be lost.
        SetText(id + kAmountOffset, FormatAmount(amount));
        SelectNote(Combo(id + kNoteOffset), m_refund.GetValue(method.noteColumn));
    }
    m_settingCash = false;
    SetText(3028, FormatAmount(m_refund.GetFeeFact()));
    return true;
}

int CDlgRefundPayment::DoModal()
{
    if (!Initialise())
        return 0;
    return exec();
}

// Brings a row in line with its method: a real method enables amount and note and loads that
// method's terms, while the entry for none disables both and empties the amount. Emptying it also
// recalculates cash through textChanged.
void CDlgRefundPayment::OnMethodChanged(int comboId)
{
    QComboBox *combo = Combo(comboId);
    if (combo->currentIndex() < 0)
        return;
    QComboBox *notes = Combo(comboId + kNoteOffset);
    QWidget *amount = Control(comboId + kAmountOffset);
    notes->clear();
    const PAY_METHOD *method = MethodOf(comboId);
    amount->setEnabled(method != nullptr);
    notes->setEnabled(method != nullptr);
    if (method)
        FillTerms(notes, method->number);
    else
        SetText(comboId + kAmountOffset, QString());
}

void CDlgRefundPayment::OnAmountChanged()
{
    // Cash is one of the watched fields, so writing it below comes back here. The flag ends that
    // second call at once.
    if (m_settingCash)
        return;
    m_settingCash = true;
    double others = 0;
    bool known = true;
    for (int id : kRefundOtherParts) {
        const std::optional<double> part = Parse(Text(id));
        known = known && part;
        others += part.value_or(0);
    }
    // Cash is the signed remainder: a refund of -100 with -30 on the card and -20 on the bank card
    // leaves -50. As soon as one part cannot be read, cash is emptied instead of showing a
    // remainder that ignores that part.
    SetText(3005, known ? FormatAmount(m_refund.GetFeeFact() - others) : QString());
    m_settingCash = false;
}

// The sum of the parts other than cash; nothing, after telling the user
// at the field, when a part is no amount, is positive, or the parts pay out
// more than the refund.
std::optional<double> CDlgRefundPayment::OtherParts()
{
    double others = 0;
    for (int id : kRefundOtherParts) {
        const std::optional<double> part = Parse(Text(id));
        // Tested in this order so that unreadable text gets the general message and a positive
        // number the hint about the sign. The tolerance lets a rounded zero through.
        if (!part || *part > 0.0001) {
            ShowMessageBox(part ? QStringLiteral("退费金额应填负数（如 -40.00），请重新填写！")
                                : QString::fromUtf8(SystemText::kWrongAmount),
                           windowTitle());
            Control(id)->setFocus();
            return std::nullopt;
        }
        others += *part;
    }
    // All amounts are negative, so paying out too much means being smaller: for a refund of -100,
    // parts of -120 are refused, while -60 passes and leaves -40 for cash. Half a cent is allowed
    // for rounding.
    if (others < m_refund.GetFeeFact() - 0.005) {
        ShowMessageBox(QStringLiteral("各退费方式合计超过本次退费金额 %1，请重新填写！").arg(FormatAmount(m_refund.GetFeeFact())),
                       windowTitle());
        return std::nullopt;
    }
    return others;
}

void CDlgRefundPayment::OnConfirm()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    // Each method has a single column on the receipt, so the same method in two rows would keep
    // only the later amount. Rows without a selection are exempt.
    QStringList chosen;
    for (int id : kMethodCombos) {
        const QString text = Combo(id)->currentIndex() < 0 ? QString() : Combo(id)->currentText();
        if (!text.isEmpty() && chosen.contains(text)) {
            ShowMessageBox(QStringLiteral("有重复的支付方式，请重新选择！"), QString());
            return;
        }
        chosen << text;
    }
    const std::optional<double> others = OtherParts();
    if (!others)
        return;
    if (ShowMessageBox(QStringLiteral("请确认退费方式填写是否正确？"), QStringLiteral("退费"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information)
        != QMessageBox::Ok)
        return;
    // Worked out again from the checked parts and not read from the cash field, so the parts and
    // cash add up to the refund.
    m_refund.SetFactCash(m_refund.GetFeeFact() - *others);
    const double bank = Parse(Text(3007)).value_or(0);
    m_refund.SetFactCreditcard(bank);
    // Refund amounts are negative: the note goes with any bank-card amount.
    m_refund.SetBanknote(qAbs(bank) >= 0.0001 ? Combo(3061)->currentText() : QString());
    const QList<PAY_METHOD> &methods = m_module.Cache().GetPaymentMethods(false);
    // All methods are reset first, including those without a row. Otherwise a method the user has
    // just replaced would keep the amount it was loaded with.
    for (const PAY_METHOD &method : methods) {
        m_refund.SetValue(method.column, QStringLiteral("0"));
        m_refund.SetValue(method.noteColumn, QString());
    }
    for (int id : kMethodCombos) {
        const PAY_METHOD *method = MethodOf(id);
        const double amount = Parse(Text(id + kAmountOffset)).value_or(0);
        // Unused rows and amounts of practically zero keep the reset value, and their note is
        // dropped with them.
        if (!method || qAbs(amount) < 0.0001)
            continue;
        // Fixed notation with six decimals, so -40 becomes "-40.000000" and a small amount never
        // turns into an exponent.
        m_refund.SetValue(method->column, QString::number(amount, 'f', 6));
        QComboBox *notes = Combo(id + kNoteOffset);
        m_refund.SetValue(method->noteColumn, notes->currentIndex() < 0 ? QString() : notes->currentText());
    }
    // Up to here only the record in memory has changed, and StorePayment does the storing. After a
    // busy database the next try sets these fields again from the controls.
    m_refund.SetIspayed(1);
    const QDateTime now = HostNow(m_busSend);
    m_refund.SetOperTime(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    CChargeRefunds refunds(m_module);
    refunds.waitWindow = this;
    switch (refunds.StorePayment(m_refund, m_row.cashier)) {
    case CChargeRefunds::Stored::Done:
        accept();
        return;
    // Also closes with Accepted: the refund itself counts as paid, and only the credit to the card
    // is still to come.
    case CChargeRefunds::Stored::CardPending:
        ShowMessageBox(QStringLiteral("会员卡退款未完成，系统将在数据检查时自动重试！"), QString());
        accept();
        return;
    case CChargeRefunds::Stored::Decided:
        ShowMessageBox(QStringLiteral("该退费已审核，不能再次通过！"), QString());
        break;
    case CChargeRefunds::Stored::Gone:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        break;
    case CChargeRefunds::Stored::Failed:
        ShowMessageBox(QString::fromUtf8(SystemText::kOperationFailed), QString());
        break;
    case CChargeRefunds::Stored::Busy:
        // Nothing stored: the dialog stays for another try.
        ShowMessageBox(QString::fromUtf8(SystemText::kDatabaseBusy), QString());
        return;
    }
    // Reached when the refund was already decided, is gone or could not be stored. The row the
    // dialog was opened for is then no longer a sound base for another try, so it closes as
    // rejected.
    reject();
}
