// Controls, checks and the carrying out of a card operation.
#include "cdlgoper.h"

#include "amountvalidator.h"
#include "cardcode.h"
#include "cardonlinerefresh.h"
#include "cardoperation.h"
#include "cardpassword.h"
#include "cardvoucher.h"
#include "checkright.h"
#include "formatamount.h"
#include "messagebox.h"
#include "patientlock.h"
#include "paymentsplit.h"
#include "savepass.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "tessimormenu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The numbers become parts of object names: kCardNumber is found as "edit2042" and kRead as
// "button1004". The controls are looked up by these names, so a changed name breaks the lookup at
// run time, not at compile time.
constexpr int kCardNumber = 2042;
constexpr int kRead = 1004;
constexpr int kAmount = 2045;
constexpr int kBonus = 2047;
constexpr int kPassword = 1017;
constexpr int kNote = 1019;
constexpr int kOperate = 2069;
constexpr int kPrint = 3074;
constexpr int kRecharge = 2027;
const char kNotice[] = "提示";
const char kCancelled[] = "该卡已经被注销！";
const char kWrongPassword[] = "刷卡密码错误，无法操作!";

// One runner serves all dialogs of the process, including the recharge dialog opened from a
// payment. It starts empty, which makes Run fall back to exec.
CDlgOper::Runner &TheRunner()
{
    static CDlgOper::Runner runner;
    return runner;
}

struct ModeDress {
    int opType;
    const char *amountLabel;
    const char *bonusLabel;
    const char *button;
    const char *caption;
};

// DressForMode writes texts only for a matching row. An operation type without a row keeps the
// empty amount, bonus and operate button texts that BuildControls gave it.
const ModeDress kModes[] = {
    {CARD_OP_RECHARGE, "充值金额", "充值赠金", "充值", "充值"},
    {CARD_OP_REFUND, "退款金额", "退款赠金", "退款", "退款"},
    {CARD_OP_POINTS_EXCHANGE, "使用积分", "兑成赠金", "兑换", "积分兑换"},
    {CARD_OP_CONSUME, "消费金额", "消费赠金", "刷卡", "刷卡"},
    {CARD_OP_ADD_POINTS, "消费金额", "添加积分", "添加积分", "添加积分"},
    {CARD_OP_CANCEL, "", "", "注销", "注销"},
};

// In these two modes the amount is the sum of the payment split and is not typed. The SumChanged
// handler, DressForMode and Validate all branch on this.
bool SplitsPayment(int opType)
{
    return opType == CARD_OP_RECHARGE || opType == CARD_OP_REFUND;
}

// A cancellation and a refund are the desk's decisions, not the holder's.
bool AsksPassword(int opType)
{
    return opType != CARD_OP_CANCEL && opType != CARD_OP_REFUND;
}

// Points are whole and never below zero.
constexpr AmountRule kCardPoints{.decimals = 0, .wholeDigits = 9};

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The announcement of a stored card movement; its log line went with it.
std::function<void()> TellingOf(PFN_BUS_SEND busSend, const QString &rowId, const QString &cardId)
{
    // Everything is captured by value, so the function can still run after the dialog is gone,
    // when a caller commits later.
    return [busSend, rowId, cardId] { CardOperation::Announce(busSend, rowId, cardId); };
}

// A refund pays out at most what the card holds; the text names what it holds.
QString RefundAboveText(bool bonusMoney, double held)
{
    return (bonusMoney ? Text("退款赠金超过会员卡赠金 %1，不能退款！") : Text("退款金额超过会员卡账户余额 %1，不能退款！"))
        .arg(FormatAmount(held));
}

QString RefusalText(const CardOperation::Outcome &outcome)
{
    // Operate and KeepChoice deal with Failed and NoConnection before they come here, because the
    // text for those two comes from the wait that ran the save.
    switch (outcome.result) {
    case CardOperation::Result::RefundAboveMoney:
        return RefundAboveText(false, outcome.storedMoney);
    case CardOperation::Result::RefundAboveBonus:
        return RefundAboveText(true, outcome.storedBonus);
    case CardOperation::Result::ShortOfMoney:
        return Text("当前余额不足以支付金额！");
    case CardOperation::Result::ShortOfBonus:
        return Text("当前赠金不足以支付消费赠金！");
    case CardOperation::Result::ShortOfPoints:
        return Text("填写积分超过已有积分！");
    case CardOperation::Result::WrongPassword:
        return Text(kWrongPassword);
    case CardOperation::Result::WrongAmount:
        return Text(SystemText::kWrongAmount);
    case CardOperation::Result::BeyondReceipt:
        return Text("会员卡支付超过该收费单的会员卡金额（可能已经支付过），没有保存任何内容！");
    case CardOperation::Result::Cancelled:
        return Text(kCancelled);
    case CardOperation::Result::PatientGone:
        return Text(kPatientGoneText);
    default:
        return Text(SystemText::kOperationFailed);
    }
}

} // namespace

void CDlgOper::SetRunner(Runner runner)
{
    TheRunner() = std::move(runner);
}

CDlgOper::CDlgOper(PFN_BUS_SEND busSend, CPlanCache &cache, int opType, const QString &cardId, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_opType(opType)
{
    // BuildControls has to come first: it creates the controls that DressForMode finds by name,
    // and m_online, which LoadById uses.
    BuildControls();
    DressForMode();
    if (!cardId.isEmpty())
        LoadById(cardId);
    ShowCard();
}

CDlgOper::CDlgOper(PFN_BUS_SEND busSend, CPlanCache &cache, int opType, CARD_PAYMENT *payment, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_pay(payment)
    , m_opType(opType)
{
    BuildControls();
    DressForMode();
    // The payment is loaded before ShowCard, because in add-points mode ShowCard works out the
    // points from the amount that LoadForPayment has put into the edit.
    LoadForPayment();
    ShowCard();
}

int CDlgOper::Run()
{
    // A runner that is set replaces the modal loop, and its return value is then taken as the
    // dialog code, as RechargeFromPayment does.
    return TheRunner() ? TheRunner()(*this) : exec();
}

QLineEdit *CDlgOper::Edit(int id) const
{
    // Gives null for an id that was not built. Callers use the result without a check, so an edit
    // must exist in every mode, hidden if it is not wanted, rather than be left out.
    return findChild<QLineEdit *>(QStringLiteral("edit%1").arg(id));
}

QPushButton *CDlgOper::Button(int id) const
{
    return findChild<QPushButton *>(QStringLiteral("button%1").arg(id));
}

double CDlgOper::Number(int id) const
{
    // Text that does not parse under the edit's own rule counts as 0. Validate therefore parses
    // the amount and bonus edits itself before it relies on this value.
    return ParseAmount(Edit(id)->text(), CAmountValidator::RuleOf(Edit(id))).value_or(0);
}

QLineEdit *CDlgOper::AddEdit(int id, const QString &label, int row, int column, bool readOnly)
{
    // The widget "cardFields" must already exist and carry a grid layout. A column here is a pair
    // of label and edit: column 1 fills grid columns 2 and 3.
    auto *grid = static_cast<QGridLayout *>(findChild<QWidget *>(QStringLiteral("cardFields"))->layout());
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("label%1").arg(id));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setReadOnly(readOnly);
    grid->addWidget(caption, row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

void CDlgOper::BuildControls()
{
    auto *top = new QVBoxLayout(this);
    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("cardFields"));
    new QGridLayout(fields);
    top->addWidget(fields);
    QLineEdit *number = AddEdit(kCardNumber, Text("会员卡号"), 0, 0, false);
    number->installEventFilter(this);
    auto *read = new QPushButton(Text("读取"), this);
    read->setObjectName(QStringLiteral("button%1").arg(kRead));
    static_cast<QGridLayout *>(fields->layout())->addWidget(read, 0, 2);
    static_cast<QGridLayout *>(fields->layout())->addWidget(new QLabel(Text("直接刷卡\n或填入会员卡号点击读取"), this), 0, 3);
    const struct {
        int id;
        const char *label;
    } shown[] = {{2002, "会员姓名"}, {1003, "病历号"},  {2049, "联系电话"}, {2052, "卡状态"},
                 {2044, "账户余额"}, {2125, "账户赠金"}, {2043, "累计消费"}, {2051, "积分"},
                 {2050, "会员类型"}, {2046, "发卡时间"}};
    int row = 1;
    // Two fields go in each row below the card number: index 0 and 1 land in row 1, index 8 and 9
    // in row 5. With ten fields, row then grows by (10 + 1) / 2 = 5, so amount and bonus stand in
    // row 6.
    for (std::size_t i = 0; i < std::size(shown); ++i)
        AddEdit(shown[i].id, Text(shown[i].label), row + int(i) / 2, int(i) % 2, true);
    row += int(std::size(shown) + 1) / 2;
    AddEdit(kAmount, QString(), row, 0, false);
    AddEdit(kBonus, QString(), row, 1, false);
    // AddEdit named these two labels after their edits. DressForMode looks them up under the
    // numbers given here, so the renaming has to happen before it runs.
    findChild<QLabel *>(QStringLiteral("label%1").arg(kAmount))->setObjectName(QStringLiteral("label2055"));
    findChild<QLabel *>(QStringLiteral("label%1").arg(kBonus))->setObjectName(QStringLiteral("label2124"));

    m_paymentBox = new CPaymentSplit(m_busSend, Text("充值方式"), this);
    // The split's total becomes the amount. It is set by setText, which does not emit textEdited,
    // so OnAmountChanged is not run by it.
    connect(m_paymentBox, &CPaymentSplit::SumChanged, this, [this](double sum) {
        if (SplitsPayment(m_opType))
            Edit(kAmount)->setText(FormatAmount(sum));
    });
    m_paymentBox->hide();
    top->addWidget(m_paymentBox);

    auto *more = new QWidget(this);
    auto *moreGrid = new QGridLayout(more);
    moreGrid->addWidget(new QLabel(Text("备注"), more), 0, 0);
    auto *note = new QLineEdit(more);
    note->setObjectName(QStringLiteral("edit%1").arg(kNote));
    moreGrid->addWidget(note, 0, 1, 1, 3);
    auto *passwordLabel = new QLabel(Text("请输入刷卡密码"), more);
    passwordLabel->setObjectName(QStringLiteral("label2130"));
    auto *password = new QLineEdit(more);
    password->setObjectName(QStringLiteral("edit%1").arg(kPassword));
    password->setEchoMode(QLineEdit::Password);
    moreGrid->addWidget(passwordLabel, 1, 0);
    moreGrid->addWidget(password, 1, 1);
    moreGrid->addWidget(new QLabel(Text("操作员"), more), 1, 2);
    m_operator = new QLabel(more);
    m_operator->setObjectName(QStringLiteral("static2147"));
    moreGrid->addWidget(m_operator, 1, 3);
    top->addWidget(more);
    m_cancelNote = new QLabel(Text("注意：注销操作会将会员卡【余额清零】！！！\n\n      注销后将不能退款，如果需要退款请优先处理！！！！！"), this);
    m_cancelNote->setObjectName(QStringLiteral("static2071"));
    m_cancelNote->hide();
    top->addWidget(m_cancelNote);
    m_status = new QLabel(Text("连锁更新会员卡中，请稍后！"), this);
    m_status->setObjectName(QStringLiteral("static2156"));
    m_status->hide();
    top->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    const struct {
        int id;
        const char *text;
    } commands[] = {{kRecharge, "充  值"}, {kOperate, ""}, {kPrint, "打 印"}, {2, "退 出"}};
    for (const auto &command : commands) {
        auto *button = new QPushButton(Text(command.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(command.id));
        // Without this, a focused button would become the default one, and Return would press it
        // instead of the read button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    top->addLayout(buttons);
    read->setDefault(true);
    Button(kRecharge)->hide();
    // Printing needs m_lastOperId; AfterOperation stores the new row's id there and then enables
    // the button.
    Button(kPrint)->setEnabled(false);
    connect(read, &QPushButton::clicked, this, &CDlgOper::ReadCard);
    connect(Button(kOperate), &QPushButton::clicked, this, &CDlgOper::Operate);
    connect(Button(kRecharge), &QPushButton::clicked, this, &CDlgOper::RechargeFromPayment);
    connect(Button(kPrint), &QPushButton::clicked, this,
            [this] { CardVoucher::PrintCardOperation(m_busSend, m_cache, m_lastOperId); });
    connect(Button(2), &QPushButton::clicked, this, &CDlgOper::reject);
    CAmountValidator::Attach(Edit(kAmount), AmountRule::Payment());
    CAmountValidator::Attach(Edit(kBonus), AmountRule::Payment());
    // textEdited fires for typing only, not for setText, so an amount or bonus filled in by code
    // does not start these handlers. Code that needs the derived value after setText must call the
    // handler itself, as ShowCard does.
    connect(Edit(kAmount), &QLineEdit::textEdited, this, &CDlgOper::OnAmountChanged);
    connect(Edit(kBonus), &QLineEdit::textEdited, this, &CDlgOper::OnBonusChanged);
    QString user;
    BusSend<PM_STAFF_GET_USER_NAME>(m_busSend, 0, &user);
    m_operator->setText(user);
    BuildOnlineRefresh();
}

void CDlgOper::BuildOnlineRefresh()
{
    CCardOnlineRefresh::Hooks hooks;
    hooks.busy = [this](bool busy) {
        Button(kOperate)->setEnabled(!busy);
        Button(kRead)->setEnabled(!busy);
    };
    hooks.status = [this](const QString &text) {
        m_status->setText(text);
        m_status->setVisible(!text.isEmpty());
    };
    // This only swaps the row held in m_card; the fields follow when the finished hook calls
    // ShowCard. A raw pointer taken from m_card earlier must not be used after this.
    hooks.reloaded = [this](CardRow card) { m_card = std::move(card); };
    hooks.timedOut = [this] { Button(kRead)->setEnabled(true); };
    hooks.finished = [this] { ShowCard(); };
    hooks.passwordCleared = [] {};
    m_online = new CCardOnlineRefresh(m_busSend, m_cache, std::move(hooks), this);
}

void CDlgOper::DressForMode()
{
    for (const ModeDress &mode : kModes) {
        if (mode.opType != m_opType)
            continue;
        findChild<QLabel *>(QStringLiteral("label2055"))->setText(Text(mode.amountLabel));
        findChild<QLabel *>(QStringLiteral("label2124"))->setText(Text(mode.bonusLabel));
        Button(kOperate)->setText(Text(mode.button));
        setWindowTitle(Text(mode.caption));
    }
    // In this mode the amount edit counts points, so whole numbers replace the payment rule
    // attached by BuildControls. The bonus edit keeps the payment rule, since it holds the bonus
    // money the points are turned into.
    if (m_opType == CARD_OP_POINTS_EXCHANGE)
        CAmountValidator::Attach(Edit(kAmount), kCardPoints);
    if (SplitsPayment(m_opType)) {
        m_paymentBox->show();
        if (m_opType == CARD_OP_REFUND)
            m_paymentBox->setTitle(Text("退款方式"));
        Edit(kAmount)->setReadOnly(true);
        m_paymentBox->Fill();
    } else if (m_opType == CARD_OP_ADD_POINTS) {
        // Here the bonus edit shows points, not money. OnAmountChanged computes them from the
        // amount, and Validate reads them back from this edit.
        Edit(kBonus)->setReadOnly(true);
        CAmountValidator::Attach(Edit(kBonus), kCardPoints);
    } else if (m_opType == CARD_OP_CANCEL) {
        for (int id : {kAmount, kBonus, kPassword}) {
            Edit(id)->hide();
            // The labels carry other numbers than their edits, so each edit id is mapped to its
            // label: amount to 2055, bonus to 2124, password to 2130.
            if (QLabel *label = findChild<QLabel *>(QStringLiteral("label%1").arg(id == kAmount ? 2055 : id == kBonus ? 2124 : 2130)))
                label->hide();
        }
        m_cancelNote->show();
    }
}

// The receipt's patient pays; without one, the current patient.
void CDlgOper::LoadForPayment()
{
    if (!m_pay)
        return;
    QString number;
    // A card named by the payment takes precedence, and if it is not found no card of the patient
    // is tried in its place. Only a payment without a card id leads to the patient's card.
    if (m_pay->cardId && *m_pay->cardId) {
        m_card = CardData::ActiveById(m_busSend, QString::fromUtf8(m_pay->cardId));
        if (m_card)
            number = m_card->GetCode();
    } else {
        QString patient = QString::fromUtf8(m_pay->patientId ? m_pay->patientId : "");
        PATIENT_ID_NAME current;
        if (patient.isEmpty() && GetSelectedPatient(m_busSend, &current, true))
            patient = current.id;
        if (!patient.isEmpty())
            m_card = CardData::ActiveOfPatient(m_busSend, patient);
    }
    // The refresh is asked for even when no card was found. The number is filled only for a card
    // that the payment named and that was found; otherwise it is empty.
    m_online->Refresh(m_card.get(), number);
    Edit(kAmount)->setText(FormatAmount(m_pay->amount));
    Button(kRecharge)->show();
}

void CDlgOper::LoadById(const QString &cardId)
{
    m_card = CardData::ById(m_busSend, cardId);
    m_online->Refresh(m_card.get(), QString());
}

void CDlgOper::ClearShown()
{
    // The card number is left out on purpose: ReadCard clears the fields first and then reads the
    // typed number from that edit. The amount, bonus and note the user has entered stay as well.
    for (int id : {2044, 2051, 2052, 2043, 2046, 1003, 2002, 2050, 2049, 2125})
        Edit(id)->clear();
}

void CDlgOper::ShowCard()
{
    ClearShown();
    // A card without a password needs no prompt, and Matches accepts only an empty edit for it.
    // Without a card there is nothing to compare with, so the prompt is hidden too.
    const bool noPassword = !m_card || m_card->GetPassword().isEmpty();
    const bool hidePassword = m_opType == CARD_OP_CANCEL || noPassword;
    findChild<QLabel *>(QStringLiteral("label2130"))->setVisible(!hidePassword);
    Edit(kPassword)->setVisible(!hidePassword);
    if (!m_card)
        return;
    Edit(kCardNumber)->setText(m_card->GetCode());
    Edit(2044)->setText(FormatAmount(m_card->GetCurcurrency()));
    Edit(2125)->setText(FormatAmount(m_card->GetBonus()));
    if (PlanEntry plan = m_cache.FindPlan(m_card->GetMembercat()))
        Edit(2050)->setText(plan->GetCatName());
    Edit(2051)->setText(QString::number(m_card->GetNpoints()));
    Edit(2052)->setText(m_card->GetState() == 1 ? Text("正常") : Text("注销"));
    Edit(2043)->setText(FormatAmount(m_card->GetConsumeall()));
    Edit(2046)->setText(m_card->GetStartDate());
    Edit(2002)->setText(m_card->GetName());
    Edit(2049)->setText(m_card->GetPhone());
    QString number;
    const QByteArray patient = m_card->GetPatientId().toUtf8();
    BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, patient.constData(), &number);
    Edit(1003)->setText(number);
    // The plan's ratio depends on the card, so the points are worked out again whenever a card is
    // shown; setting the amount by code has not triggered this.
    if (m_opType == CARD_OP_ADD_POINTS)
        OnAmountChanged();
}

void CDlgOper::ReadCard()
{
    m_card.reset();
    ClearShown();
    const QString number = Edit(kCardNumber)->text();
    if (number.isEmpty()) {
        ShowMessageBox(Text("卡号不能为空！"), Text(kNotice));
        return;
    }
    m_card = CardData::ByCode(m_busSend, number);
    // Also called when the lookup found nothing: the refresh may still bring the card, and its
    // hooks then replace m_card and redraw the fields.
    const CCardOnlineRefresh::Start asked = m_online->Refresh(m_card.get(), number);
    ShowCard();
    if (!m_card) {
        // While a request is on its way the card may yet turn up, so "not found" is told only when
        // none was sent.
        if (asked != CCardOnlineRefresh::Start::Sent)
            ShowMessageBox(Text("找不到该卡号！"), Text(kNotice));
        return;
    }
    // A cancelled card stays loaded and visible; the message only warns, and Validate refuses the
    // operation later.
    if (m_card->GetState() == 2)
        ShowMessageBox(Text(kCancelled), Text(kNotice));
}

bool CDlgOper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit(kCardNumber) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit(kCardNumber)->setText(CardCode::StripSentinels(Edit(kCardNumber)->text()));
            ReadCard();
            // The key stops here. Passed on, Return would also press the default read button and
            // read the card a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgOper::OnAmountChanged()
{
    if (m_opType == CARD_OP_ADD_POINTS) {
        // Without a card or a plan the ratio is 0 and the edit shows "0". Fractions of a point are
        // dropped: a ratio of 0.5 and an amount of 25 give 12.5, shown as 12.
        PlanEntry plan = m_card ? m_cache.FindPlan(m_card->GetMembercat()) : nullptr;
        const double ratio = plan ? plan->GetPointRatio() : 0;
        Edit(kBonus)->setText(QString::number(int(std::trunc(ratio * Number(kAmount)))));
        return;
    }
    if (m_opType != CARD_OP_CONSUME || !m_pay || !m_card || m_card->GetState() == 2 || m_inSplit)
        return;
    // The bonus takes the rest of the payment: of 100 to pay, a typed amount of 80 sets the bonus
    // to 20. OnBonusChanged does the same in the other direction, so the two keep adding up to the
    // payment.
    m_inSplit = true;
    Edit(kBonus)->setText(FormatAmount(m_pay->amount - Number(kAmount)));
    m_inSplit = false;
}

void CDlgOper::OnBonusChanged()
{
    if (m_opType != CARD_OP_CONSUME || !m_pay || !m_card || m_card->GetState() == 2 || m_inSplit)
        return;
    m_inSplit = true;
    Edit(kAmount)->setText(FormatAmount(m_pay->amount - Number(kBonus)));
    m_inSplit = false;
}

// The checks before anything is written, in the order the user meets them.
bool CDlgOper::Validate(double &amount, double &bonus, int &points)
{
    if (!m_card || m_card->GetId().isEmpty()) {
        ShowMessageBox(Text("请先读取卡信息和会员信息！"), Text(kNotice));
        return false;
    }
    if (m_card->GetState() == 2) {
        ShowMessageBox(Text(kCancelled), Text(kNotice));
        return false;
    }
    // The plan is required in every mode, because the points below are computed from its ratio.
    PlanEntry plan = m_cache.FindPlan(m_card->GetMembercat());
    if (!plan) {
        ShowMessageBox(Text("找不到会员卡类型！"), QString());
        return false;
    }
    if (SplitsPayment(m_opType) && m_paymentBox->HasWrongAmount()) {
        ShowMessageBox(Text(SystemText::kWrongAmount), Text(kNotice));
        return false;
    }
    if (SplitsPayment(m_opType) && m_paymentBox->HasNegative()) {
        ShowMessageBox(m_opType == CARD_OP_RECHARGE
                           ? Text("充值方式中不能填写负数，填写负数表示【退款】，如果需要【退款】，请点击【退款】按钮！")
                           : Text("退款方式中不能填写负数，填写负数表示【充值】，如果需要【充值】，请点击【充值】按钮！"),
                       QString());
        return false;
    }
    if (m_opType == CARD_OP_CANCEL
        && !AskYesNo(Text("您确实要【注销】会员卡：%1 吗？\n注销操作不可逆转, 且会员卡余额清零！").arg(m_card->GetCode()),
                     Text(kNotice)))
        return false;
    if (AsksPassword(m_opType) && !CCardPassword::Matches(m_card->GetPassword(), Edit(kPassword)->text())) {
        ShowMessageBox(Text(kWrongPassword), QString());
        return false;
    }
    // Number would turn unreadable text into 0 and let it pass as a real amount, so both edits are
    // parsed here first. The focus goes to the edit that failed.
    for (int id : {kAmount, kBonus}) {
        if (Edit(id)->isEnabled() && !ParseAmount(Edit(id)->text(), CAmountValidator::RuleOf(Edit(id)))) {
            ShowMessageBox(Text(SystemText::kWrongAmount), Text(kNotice));
            Edit(id)->setFocus();
            return false;
        }
    }
    amount = Number(kAmount);
    bonus = Number(kBonus);
    // Compared as whole cents, since sums of doubles are not exact: 0.1 + 0.2 differs slightly
    // from 0.3, but both round to 30.
    if (m_opType == CARD_OP_CONSUME && m_pay && std::llround((amount + bonus) * 100) != std::llround(m_pay->amount * 100)) {
        ShowMessageBox(Text("会员卡支付金额与赠金之和须等于本次支付金额！"), Text(kNotice));
        return false;
    }
    if (m_opType == CARD_OP_REFUND && !RefundWithinCard(amount, bonus))
        return false;
    if (m_opType == CARD_OP_REFUND && !AskYesNo(Text("您确实要【退款】吗？"), Text(kNotice)))
        return false;
    const int typedPoints = int(Number(kBonus));
    if (m_opType == CARD_OP_CONSUME) {
        if (m_card->GetCurcurrency() < amount) {
            ShowMessageBox(Text("当前余额不足以支付金额！"), QString());
            return false;
        }
        if (m_card->GetBonus() < bonus) {
            ShowMessageBox(Text("当前赠金不足以支付消费赠金！"), QString());
            return false;
        }
    }
    if (m_opType == CARD_OP_ADD_POINTS && m_pay && amount > m_pay->amount) {
        ShowMessageBox(Text("消费金额大于本收费单实收金额，不能添加积分！"), QString());
        return false;
    }
    // Points are cut, not rounded: a ratio of 0.5 and an amount of 99 give 49.5, so 49. Exchange
    // and add-points replace this value below.
    points = int(std::trunc(plan->GetPointRatio() * amount));
    if (m_opType == CARD_OP_POINTS_EXCHANGE) {
        // In this mode amount holds points, so it is measured against the card's points and not
        // against its balance.
        if (m_card->GetNpoints() < amount) {
            ShowMessageBox(Text("填写积分超过已有积分！"), QString());
            return false;
        }
        if (amount <= 0) {
            ShowMessageBox(Text("填写积分必须大于0，请重写填写使用积分！"), QString());
            return false;
        }
        points = int(std::trunc(amount));
    }
    // The bonus edit held points in this mode. They move to points and bonus becomes 0, so that
    // they are not passed on as bonus money.
    if (m_opType == CARD_OP_ADD_POINTS) {
        bonus = 0;
        points = typedPoints;
    }
    return true;
}

// Refused at the field before the question: the shown card's figures; the
// stored ones are checked again under the card's lock.
bool CDlgOper::RefundWithinCard(double amount, double bonus)
{
    // Both sides are rounded to cents, and taking out exactly what the card holds is allowed: with
    // 50.00 on the card, 50.00 passes and 50.01 is refused. If both figures are too high, the
    // balance is reported first.
    const bool aboveMoney = std::llround(amount * 100) > std::llround(m_card->GetCurcurrency() * 100);
    if (!aboveMoney && std::llround(bonus * 100) <= std::llround(m_card->GetBonus() * 100))
        return true;
    ShowMessageBox(aboveMoney ? RefundAboveText(false, m_card->GetCurcurrency()) : RefundAboveText(true, m_card->GetBonus()),
                   Text(kNotice));
    Edit(aboveMoney ? kAmount : kBonus)->setFocus();
    return false;
}

void CDlgOper::Operate()
{
    // Held until Operate returns, so it covers the checks, their questions and the save; without
    // it nothing is done.
    const CSavePass pass(this);
    if (!pass)
        return;
    double amount = 0;
    double bonus = 0;
    int points = 0;
    if (!Validate(amount, bonus, points))
        return;
    CardOperation::Request request;
    request.opType = m_opType;
    request.cardId = m_card->GetId();
    request.code = m_card->GetCode();
    request.amount = amount;
    request.bonus = bonus;
    request.points = points;
    request.note = Edit(kNote)->text();
    if (m_pay) {
        request.patientId = QString::fromUtf8(m_pay->patientId ? m_pay->patientId : "");
        request.receipt = QString::fromUtf8(m_pay->receiptId ? m_pay->receiptId : "");
    }
    request.payments = m_paymentBox->Values();
    request.saleman = m_paymentBox->SalesmanId();
    // Hands the payment's total to Carry, which holds amount plus bonus to it. Without a payment
    // it stays unset, and the two are not tied to a total.
    if (m_opType == CARD_OP_CONSUME && m_pay)
        request.charge = m_pay->amount;
    request.holder = m_card->GetName();
    request.checkPassword = AsksPassword(m_opType);
    // The stored value that Validate matched goes along, not the typed text, so Carry can tell
    // whether the password was changed since this card was read.
    request.checkedPassword = m_card->GetPassword();
    // Reached only after Validate accepted the password, so the typed text equals the clear text
    // on the card and can be stored as its hash.
    if (request.checkPassword && CCardPassword::IsClearText(request.checkedPassword))
        request.rehashedPassword = CCardPassword::Stored(Edit(kPassword)->text());
    // The caller wants only the choice made here, so nothing is written now. KeepChoice leaves a
    // function in the payment that carries the movement out later.
    if (m_pay && m_pay->chooseOnly) {
        KeepChoice(request, amount, bonus, points);
        return;
    }
    // The dialog stays painted while the movement waits for the card row.
    IDbRecordset *connection = m_pay ? m_pay->connection : nullptr;
    CSaveWait wait(this, m_busSend);
    CardOperation::Outcome outcome;
    // RunFor receives only the result code, so the lambda keeps the whole outcome, with row id,
    // time and stored figures, in the local variable. The list names the results that count as a
    // failed save, whose text FailureText gives below.
    wait.RunFor<CardOperation::Result>(
        [this, &request, connection, &outcome] {
            outcome = CardOperation::Carry(m_busSend, request, connection);
            return outcome.result;
        },
        {CardOperation::Result::Failed, CardOperation::Result::NoConnection});
    switch (outcome.result) {
    case CardOperation::Result::Done:
        // Keeps the loaded card equal to the stored row, which now holds the hash instead of the
        // clear text.
        if (!request.rehashedPassword.isEmpty())
            m_card->SetPassword(request.rehashedPassword);
        AfterOperation(outcome.rowId, amount, bonus, points, outcome.operDate);
        break;
    case CardOperation::Result::Cancelled:
        // Cancelled at another desk after this one read the card.
        m_card->SetState(2);
        ShowCard();
        ShowMessageBox(Text(kCancelled), Text(kNotice));
        break;
    case CardOperation::Result::NoConnection:
    case CardOperation::Result::Failed:
        ShowMessageBox(wait.FailureText(), QString());
        break;
    default:
        ShowMessageBox(RefusalText(outcome), QString());
        break;
    }
}

void CDlgOper::AfterOperation(const QString &rowId, double amount, double bonus, int points, const QString &operDate)
{
    // Repeats the stored change on the loaded card so that ShowCard displays the new figures
    // without another read. For a balance of 100 and 20 points, consuming 30 with 3 points earned
    // shows 70 and 23.
    switch (m_opType) {
    case CARD_OP_RECHARGE:
        m_card->SetCurcurrency(m_card->GetCurcurrency() + amount);
        m_card->SetBonus(m_card->GetBonus() + bonus);
        break;
    case CARD_OP_REFUND:
        m_card->SetCurcurrency(m_card->GetCurcurrency() - amount);
        m_card->SetBonus(m_card->GetBonus() - bonus);
        break;
    case CARD_OP_CONSUME:
        m_card->SetCurcurrency(m_card->GetCurcurrency() - amount);
        m_card->SetBonus(m_card->GetBonus() - bonus);
        m_card->SetNpoints(m_card->GetNpoints() + points);
        m_card->SetConsumeall(m_card->GetConsumeall() + amount);
        break;
    case CARD_OP_ADD_POINTS:
        m_card->SetNpoints(m_card->GetNpoints() + points);
        break;
    case CARD_OP_POINTS_EXCHANGE:
        m_card->SetNpoints(m_card->GetNpoints() - points);
        m_card->SetBonus(m_card->GetBonus() + bonus);
        break;
    case CARD_OP_CANCEL:
        m_card->SetState(2);
        break;
    default:
        break;
    }
    m_card->SetLastDate(operDate);
    if (m_pay) {
        // The caller reads the result from its own CARD_PAYMENT: paid covers balance and bonus
        // money together, and bonus repeats the bonus part.
        m_pay->paid = amount + bonus;
        m_pay->points = points;
        m_pay->bonus = bonus;
    }
    ShowCard();
    std::function<void()> tell = TellingOf(m_busSend, rowId, m_card->GetId());
    // Written on the caller's connection: told once the caller has committed.
    if (m_pay && m_pay->connection)
        m_pay->afterCommit = tell;
    else
        tell();
    ShowMessageBox(Text("操作成功！"), QString());
    // A non-empty id also makes reject close the dialog as accepted, which tells the opener that
    // something was stored.
    m_lastOperId = rowId;
    Button(kOperate)->setEnabled(false);
    Button(kPrint)->setEnabled(true);
}

// The caller's transaction writes it; the card's balances are checked again
// there, on the stored row.
void CDlgOper::KeepChoice(const CardOperation::Request &request, double amount, double bonus, int points)
{
    // The members are copied into locals so that the lambda does not capture this: it runs after
    // the dialog has closed. The request is copied with it, while the payment is held by pointer
    // and must live until store has been called.
    CARD_PAYMENT *pay = m_pay;
    const PFN_BUS_SEND busSend = m_busSend;
    const QString cardId = m_card->GetId();
    pay->store = [=](IDbRecordset *connection) {
        const CardOperation::Outcome outcome = CardOperation::Carry(busSend, request, connection);
        if (outcome.result != CardOperation::Result::Done) {
            // A failed statement is told by the caller's wait, by its cause.
            const bool failed = outcome.result == CardOperation::Result::Failed
                                || outcome.result == CardOperation::Result::NoConnection;
            // An empty refusal means the save itself failed, and a filled one means the card or
            // receipt did not allow it. In both cases store returns false and the payment's
            // figures stay untouched.
            pay->refusal = failed ? QString() : RefusalText(outcome);
            return false;
        }
        pay->paid = amount + bonus;
        pay->points = points;
        pay->bonus = bonus;
        // Only handed over here, because the caller's transaction is still open; other
        // workstations must not hear of a movement that might be rolled back.
        pay->afterCommit = TellingOf(busSend, outcome.rowId, cardId);
        return true;
    };
    m_lastOperId = request.cardId;
    done(QDialog::Accepted);
}

void CDlgOper::RechargeFromPayment()
{
    if (!CheckRight(m_busSend, TessimorMenu::kRightRecharge, true))
        return;
    if (Edit(kCardNumber)->text().isEmpty() || !m_card) {
        ShowMessageBox(Text("请输入卡号！"), QString());
        return;
    }
    // Opened by card id without a payment, so the recharge is stored in a transaction of its own
    // and does not depend on whether the payment goes through.
    CDlgOper recharge(m_busSend, m_cache, CARD_OP_RECHARGE, m_card->GetId(), this);
    // Accepted means a recharge was stored, so the card is read again by the number in the edit to
    // show and check against the new balance.
    if (recharge.Run() == QDialog::Accepted)
        ReadCard();
}

void CDlgOper::reject()
{
    // Leaving the dialog after a stored operation counts as accepted, so the exit button does not
    // hide from the opener that the card has changed.
    done(m_lastOperId.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}
