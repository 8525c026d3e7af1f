// Adjusting a paid receipt: the refusals at opening, the staff and payment
// rows, cash as the remainder of the paid total, and the save through the
// charge save's transaction (card debit, receipt row, charge total).
#include "cdlgchargeless.h"

#include "cdlg_charge.h"
#include "chargeevents.h"
#include "chargemodule.h"
#include "chargenotices.h"
#include "chargesave.h"
#include "controltext.h"
#include "historyqueries.h"
#include "paymentcontrols.h"
#include "receiptqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savepass.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kChargelessQuickCharge = 2;
constexpr int kChargelessRefund = 3;
constexpr int kRightDates = 216;
constexpr int kChargelessRightPickCashier = 259;
constexpr int kChargelessBankNoteTerms = 52;

} // namespace

// Only the id is set here and the controls stay empty. The receipt is loaded by Initialise, so the
// dialog is to be opened through DoModal and not through exec.
CDlgChargeLess::CDlgChargeLess(CChargeModule &module, const QString &receiptId, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
{
    setWindowTitle(QStringLiteral("修改收费信息"));
    m_receipt.SetId(receiptId);
    BuildControls();
}

QString CDlgChargeLess::Text(int id) const { return ControlText(m_controls.value(id)); }

void CDlgChargeLess::SetText(int id, const QString &text) { SetControlText(m_controls.value(id), text); }

// Uses the charge dialog's parser, so an amount typed here is read in the same way as there.
double CDlgChargeLess::Amount(int id) const { return CDlg_Charge::ParseAmount(Text(id)); }

bool CDlgChargeLess::Right(int right) const { return CheckRight(m_busSend, right, false) != 0; }

// Each control that is used later is registered in m_controls under its number. The static casts
// elsewhere rely on that number belonging to the widget type created here, so a change of type has
// to be followed there.
void CDlgChargeLess::BuildControls()
{
    resize(560, 470);
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    auto label = [this](const char *text, const QRect &rect) {
        (new QLabel(QString::fromUtf8(text), this))->setGeometry(rect);
    };
    auto edit = [&](int id, const QRect &rect, bool readOnly) {
        auto *line = new QLineEdit(this);
        line->setReadOnly(readOnly);
        place(line, id, rect);
        return line;
    };
    auto combo = [&](int id, const QRect &rect) {
        auto *box = new QComboBox(this);
        place(box, id, rect);
        return box;
    };
    label("票据号", QRect(10, 10, 70, 24));
    edit(3041, QRect(85, 10, 150, 24), true);
    label("划价日期", QRect(250, 10, 70, 24));
    auto *date = new QDateEdit(this);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    place(date, 3042, QRect(325, 10, 110, 24));
    label("收费日期", QRect(250, 40, 70, 24));
    auto *operTime = new QDateTimeEdit(this);
    operTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    place(operTime, 2213, QRect(325, 40, 170, 24));
    const struct {
        int id;
        const char *caption;
        int y;
    } staff[] = {{3043, "医生", 70}, {3044, "助理医生", 100}, {3045, "护士", 130}, {3060, "收款员", 160}};
    for (const auto &s : staff) {
        label(s.caption, QRect(10, s.y, 70, 24));
        combo(s.id, QRect(85, s.y, 150, 24));
    }
    auto *pick = new QPushButton(QStringLiteral("选"), this);
    place(pick, 3059, QRect(240, 160, 30, 24));
    // The cashier combo must already exist at this point, as its pointer is handed over. That is
    // why the staff rows are built first.
    PaymentControls::ConnectPick(pick, m_busSend, WORKER_SORT_CASHIER, static_cast<QComboBox *>(Control(3060)));
    label("本次实收", QRect(10, 195, 70, 24));
    edit(3028, QRect(85, 195, 150, 24), true);
    const struct {
        int id;
        const char *caption;
        int y;
        bool readOnly;
    } amounts[] = {{3005, "现金", 225, false}, {3004, "会员卡", 255, false}, {3055, "└赠金", 285, true},
                   {3007, "银行卡", 315, false}};
    for (const auto &a : amounts) {
        label(a.caption, QRect(10, a.y, 70, 24));
        edit(a.id, QRect(85, a.y, 150, 24), a.readOnly);
    }
    // Editable, so a note that is not among the listed terms can be typed.
    combo(3061, QRect(240, 315, 150, 24))->setEditable(true);
    // The three columns of a row are numbered in runs of three: for k=1 the method is 3063, the
    // note 3066 and the amount 3069, at y 375. Amount and note start disabled because no method is
    // chosen yet.
    for (int k = 0; k < 3; ++k) {
        const int y = 345 + 30 * k;
        auto *method = combo(3062 + k, QRect(10, y, 110, 24));
        edit(3068 + k, QRect(125, y, 110, 24), false)->setEnabled(false);
        combo(3065 + k, QRect(240, y, 150, 24))->setEnabled(false);
        connect(method, &QComboBox::currentIndexChanged, this, [this, k] { OnPayMethodChanged(k); });
    }
    label("备注", QRect(270, 70, 40, 24));
    edit(3046, QRect(310, 70, 230, 24), false);
    // Cash is watched as well, so a typed cash amount is replaced by the remainder: with 100 paid
    // and 30 by other means, typing 50 turns back into 70. The total and the bonus are read-only
    // and need no handler.
    for (int id : {3004, 3005, 3007, 3068, 3069, 3070})
        connect(static_cast<QLineEdit *>(Control(id)), &QLineEdit::textChanged, this, [this, id] { OnAmountChanged(id); });
    auto *save = new QPushButton(QStringLiteral("保 存"), this);
    place(save, 1181, QRect(400, 400, 70, 28));
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    place(cancel, 2, QRect(475, 400, 70, 28));
    // In a QDialog push buttons are auto-default, and Enter in an edit could press one. Turning
    // that off keeps Enter from saving or cancelling half-typed input.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// QDialog::Rejected is 0 too, so a refused opening and a cancelled dialog look the same to the
// caller.
int CDlgChargeLess::DoModal()
{
    if (!Initialise())
        return 0;
    return exec();
}

// First decides whether the receipt may be changed at all, then fills the controls. A refusal has
// already shown its message when this returns false.
bool CDlgChargeLess::Initialise()
{
    {
        // The inner block limits the lease to the checks, so the recordset is given back before
        // the lists are fetched and the controls filled.
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return true;   // stays empty; the save fails at its first check
        const QString id = m_receipt.GetId();
        if (!ReceiptQueries::LoadReceipt(rs.Get(), id, m_receipt)) {
            ShowMessageBox(QStringLiteral("意外: 无法找到该收费对象!"), QString());
            return false;
        }
        // The stamp only holds pointers into these byte arrays, so they must live as long as
        // mayModify can be called.
        const QByteArray owner = m_receipt.GetServer().toUtf8();
        const QByteArray date = m_receipt.GetDate().toUtf8();
        const RECORD_STAMP stamp{owner.constData(), date.constData()};
        // A lambda, so the bus is asked only when nothing else has refused already. The answer
        // starts at 0, which means an unanswered request counts as no permission.
        auto mayModify = [&] {
            int32_t answer = 0;
            BusSend<PM_STAFF_CAN_MODIFY>(m_busSend, &stamp, &answer);
            return answer != 0;
        };
        QString refusal;
        // The first reason found is the one shown. The checks on the loaded record come first, as
        // they cost nothing, then the query for an open reversal and last the permission.
        if (m_receipt.GetIscancel() == 1)
            refusal = QStringLiteral("该收费无法修改!");
        else if (m_receipt.GetIspayed() == 0)
            refusal = QStringLiteral("该收费未付费，无法修改!");
        else if (m_receipt.GetType() == kChargelessRefund)
            refusal = QStringLiteral("该收费无法修改!");
        if (refusal.isEmpty() && HistoryQueries::HasOpenReversal(rs.Get(), id))
            refusal = QStringLiteral("该收费已有退费申请，无法修改! 请先审核退费申请！");
        if (refusal.isEmpty() && !mayModify())
            refusal = QStringLiteral("该收费单无权限修改！");
        if (!refusal.isEmpty()) {
            // Assigning an empty lease gives the recordset back before the message box, which may
            // stay open as long as the user likes.
            rs = CRecordsetLease();
            ShowMessageBox(refusal, QString());
            return false;
        }
    }
    SetText(3041, m_receipt.GetFid());
    m_patient.id = m_receipt.GetClient();
    const QByteArray client = m_patient.id.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, client.constData(), &m_patient.name);

    const QDateTime now = HostNow(m_busSend);
    QDate date;
    const QString stored = m_receipt.GetDate();
    // Eight characters alone prove little: "2024-3-5" passes this test and only fails in the
    // parsing below. In both cases today's date is shown, and a save then stores it, because
    // OnSave takes the date from the control.
    if (stored.size() != 8) {
        ShowMessageBox(QStringLiteral("收费日期格式不正确，取当前日期！"), QString());
        date = now.date();
    } else {
        date = QDate::fromString(stored, QStringLiteral("yyyyMMdd"));
        if (!date.isValid()) {
            ShowMessageBox(QStringLiteral("收费日期解析不正确，取当前日期！"), QString());
            date = now.date();
        }
    }
    const bool datesRight = Right(kRightDates);
    auto *dateEdit = static_cast<QDateEdit *>(Control(3042));
    dateEdit->setDate(date);
    dateEdit->setEnabled(datesRight);
    auto *operEdit = static_cast<QDateTimeEdit *>(Control(2213));
    const QDateTime operTime = QDateTime::fromString(m_receipt.GetOperTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A time that cannot be parsed hides the field. OnSave looks at this visibility to know
    // whether there is a time to write back.
    operEdit->setVisible(operTime.isValid());
    if (operTime.isValid()) {
        operEdit->setDateTime(operTime);
        operEdit->setEnabled(datesRight);
    }

    m_boldFont = QFont(QStringLiteral("宋体"));
    m_boldFont.setPixelSize(16);
    m_boldFont.setWeight(QFont::Bold);
    Control(3028)->setFont(m_boldFont);

    auto combo = [this](int id) { return static_cast<QComboBox *>(Control(id)); };
    // Worker() reads the combo entries as WORKER_ITEM pointers, so the staff lists are members and
    // have to stay unchanged while the combos are in use.
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_doctors);
    PaymentControls::FillStaffCombo(combo(3043), m_doctors, m_receipt.GetServer(), false);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_ASSISTANT_DOCTOR, &m_assistants);
    PaymentControls::FillStaffCombo(combo(3044), m_assistants, m_receipt.GetAssistServer(), true);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_NURSE, &m_nurses);
    PaymentControls::FillStaffCombo(combo(3045), m_nurses, m_receipt.GetBusiness(), true);
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    PaymentControls::FillCashiers(m_busSend, combo(3060), Control(3059), m_cashiers, m_receipt.GetReceiver(),
                                  Right(kChargelessRightPickCashier), user);
    // The methods must be in the combos before ShowRows below puts the stored ones into the rows.
    for (int k = 0; k < 3; ++k)
        PaymentControls::FillMethods(combo(3062 + k), m_module.Cache());
    combo(3061)->clear();
    PaymentControls::FillTerms(m_busSend, combo(3061), kChargelessBankNoteTerms, true);

    // The guard keeps the stored split as it is. Without it, showing 70 cash of a 100 total while
    // the other fields are still empty would count as a change, and cash would be recalculated to
    // 100.
    m_inAmountChange = true;
    SetText(3005, FormatAmount(m_receipt.GetFactCash()));
    SetText(3004, FormatAmount(m_receipt.GetFactCard()));
    SetText(3055, FormatAmount(m_receipt.GetFactBonus()));
    SetText(3007, FormatAmount(m_receipt.GetFactCreditcard()));
    PaymentControls::SelectNote(combo(3061), m_receipt.GetBanknote());
    const PaymentControls::PaymentRow rows[] = {PaymentRow(0), PaymentRow(1), PaymentRow(2)};
    PaymentControls::ShowRows(m_busSend, m_module.Cache(), m_receipt, rows);
    SetText(3046, m_receipt.GetNote());
    SetText(3028, FormatAmount(m_receipt.GetFeeFact()));
    m_inAmountChange = false;
    return true;
}







// Maps row 0 to 2 to its controls: row 2 is method 3064, amount 3070 and note 3067. Loading,
// preparing and saving a row go through this one mapping.
PaymentControls::PaymentRow CDlgChargeLess::PaymentRow(int k) const
{
    return {static_cast<QComboBox *>(Control(3062 + k)), Control(3068 + k), static_cast<QComboBox *>(Control(3065 + k))};
}

void CDlgChargeLess::OnPayMethodChanged(int row)
{
    PaymentControls::PrepareRow(m_busSend, m_module.Cache(), PaymentRow(row));
}

void CDlgChargeLess::OnAmountChanged(int id)
{
    // Writing the cash field fires textChanged again, and this flag stops that second call from
    // recalculating.
    if (m_inAmountChange)
        return;
    m_inAmountChange = true;
    // The card amount may rise but not fall below what the receipt already took from the card, as
    // the save only knows a further debit. The small tolerance keeps rounding of doubles from
    // triggering the message.
    if (id == 3004 && Amount(3004) < m_receipt.GetFactCard() - 0.00001) {
        ShowMessageBox(QStringLiteral("会员卡消费不能小于已消费金额!"), QString());
        SetText(3004, FormatAmount(m_receipt.GetFactCard()));
    } else {
        // Cash takes what the other parts leave of the unchanged total: 100 paid with 30 by card,
        // 20 by bank card and 10 in a method row gives 40. The bonus field 3055 is not among the
        // parts added.
        const double others = Amount(3004) + Amount(3007) + Amount(3068) + Amount(3069) + Amount(3070);
        SetText(3005, FormatAmount(m_receipt.GetFeeFact() - others));
    }
    m_inAmountChange = false;
}

// Null has two causes: nothing is selected, or the selected entry carries no staff member. Callers
// that must tell these apart also look at the index.
const WORKER_ITEM *CDlgChargeLess::Worker(int id) const
{
    auto *combo = static_cast<QComboBox *>(Control(id));
    if (combo->currentIndex() < 0)
        return nullptr;
    return static_cast<const WORKER_ITEM *>(combo->currentData().value<void *>());
}

void CDlgChargeLess::OnSave()
{
    // The pass is held until the method returns, so it covers the questions and the save as well.
    const CSavePass pass(this);
    if (!pass)
        return;
    // An entry without a staff member counts as selected here, while Worker() gives null for it. A
    // quick charge therefore needs a real nurse but no doctor, and other receipts need a selection
    // in the doctor combo.
    auto selected = [this](int id) { return static_cast<QComboBox *>(Control(id))->currentIndex() >= 0; };
    const bool quick = m_receipt.GetType() == kChargelessQuickCharge;
    if (!quick && !selected(3043)) {
        ShowMessageBox(QStringLiteral("请选择就诊医生！"), QString());
        return;
    }
    if (quick && !Worker(3045)) {
        ShowMessageBox(QStringLiteral("请选择护士！"), QString());
        return;
    }
    if (!selected(3060)) {
        ShowMessageBox(QStringLiteral("请选择收款员！"), QString());
        return;
    }
    // Rows without a method add an empty text, which may repeat. The texts "A", "" and "A" are
    // refused at the third row.
    QStringList methodTexts;
    for (int k = 0; k < 3; ++k) {
        auto *combo = static_cast<QComboBox *>(Control(3062 + k));
        const QString text = combo->currentIndex() >= 0 ? combo->currentText() : QString();
        if (!text.isEmpty() && methodTexts.contains(text)) {
            ShowMessageBox(QStringLiteral("有重复的支付方式，请重新选择！"), QString());
            return;
        }
        methodTexts << text;
    }
    if (ShowMessageBox(QStringLiteral("请确认收费信息记录填写是否正确？"), QStringLiteral("收费"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information)
        != QMessageBox::Ok)
        return;

    // The changes go into a copy. If the save fails, m_receipt still holds the stored values, and
    // the next try works out the card difference from the right base.
    ChargeSaveInput input;
    input.receipt = m_receipt;
    input.waitWindow = this;
    CReceiptRecord &r = input.receipt;
    // Only the increase is debited: with 50 stored and 80 entered, cardPay is 30, while the
    // receipt itself gets the full 80 further down. Differences up to 0.001 count as rounding.
    const double extra = Amount(3004) - m_receipt.GetFactCard();
    if (extra > 0.001) {
        CARD_CONTEXT card;
        card.receipt = m_receipt.GetId();
        // The receipt id goes in and the card comes back in the same struct, so card.card is read
        // only after the call.
        BusSend<PM_CARD_REOPEN_RECEIPT>(m_busSend, &card, 0);
        input.cardPay = extra;
        input.cardId = card.card;
    }
    const WORKER_ITEM *doctor = Worker(3043);
    r.SetServer(doctor ? doctor->id : QString());
    // Nurse and assistant are overwritten only when something is selected, otherwise the stored
    // ids stay. Choosing an entry without a staff member clears them.
    if (selected(3045))
        r.SetBusiness(Worker(3045) ? Worker(3045)->id : QString());
    r.SetReceiver(Worker(3060) ? Worker(3060)->id : QString());
    r.SetDate(static_cast<QDateEdit *>(Control(3042))->date().toString(QStringLiteral("yyyyMMdd")));
    if (selected(3044))
        r.SetAssistServer(Worker(3044) ? Worker(3044)->id : QString());
    r.SetFactCard(Amount(3004));
    r.SetFactCash(Amount(3005));
    r.SetFactCreditcard(Amount(3007));
    auto *bankNotes = static_cast<QComboBox *>(Control(3061));
    if (r.GetFactCreditcard() > 0.0001 && bankNotes->currentIndex() >= 0)
        r.SetBanknote(bankNotes->currentText());
    const PaymentControls::PaymentRow rows[] = {PaymentRow(0), PaymentRow(1), PaymentRow(2)};
    PaymentControls::WriteRows(m_module.Cache(), r, rows);
    r.SetNote(Text(3046));
    // isVisibleTo asks whether the field itself was hidden, whatever the state of the dialog. When
    // the stored time could not be parsed it is left alone instead of being replaced by the
    // control's default.
    if (Right(kRightDates) && Control(2213)->isVisibleTo(this))
        r.SetOperTime(static_cast<QDateTimeEdit *>(Control(2213))->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    CChargeSave save(m_module);
    // The log entry is written on the connection the save hands in, so it belongs to the same unit
    // of work. Its result goes back to the save. The lambda sees r by reference, with the values
    // it has at that moment.
    const CChargeSave::Failure failure = save.Run(input, [&](IDbRecordset *connection) {
        return LogChargeChange(m_busSend, "修改", "收费单", r.GetId(),
                        ChargeNotices::ReceiptNoteWithMethods(m_busSend, m_patient.name, r,
                                                              m_module.Cache().GetPaymentMethods(false)),
                        NET_CHARGE_RECEIPT_CHANGED, connection);
    });
    // The dialog stays open with everything the user entered, so the save can be tried again.
    if (failure != CChargeSave::Failure::None) {
        ShowMessageBox(CChargeSave::Told(failure, input), QString());
        return;
    }
    // Taken over only after success, and before the announcement, which describes the stored
    // receipt. Other windows hear of the change once it can be read.
    m_receipt = input.receipt;
    AnnounceChargeChange(m_busSend, NET_CHARGE_RECEIPT_CHANGED, ChargeNotices::ReceiptData(m_receipt));
    accept();
}
