// Controls, checks and saving of the card opening and change dialog.
#include "cdlgstart.h"

#include "amountvalidator.h"
#include "asktext.h"
#include "cardcode.h"
#include "cardonlinerefresh.h"
#include "cardopening.h"
#include "cardpassword.h"
#include "cardvoucher.h"
#include "formatamount.h"
#include "checkright.h"
#include "columnlimits.h"
#include "hostnow.h"
#include "messagebox.h"
#include "patientlock.h"
#include "paymentsplit.h"
#include "savepass.h"
#include "savewait.h"
#include "pindlow.h"
#include "selectedpatient.h"
#include "systemtexts.h"
#include "tessimormenu.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The ids up to kStartNote, kStart and kOperator included, end up in object names: BuildControls
// names a field "edit2002" and Edit(kName) finds it by that string. Changing an id changes the
// name that callers outside this dialog must ask for.
constexpr int kName = 2002;
constexpr int kNumber = 1003;
constexpr int kPhone = 2004;
constexpr int kCode = 1013;
constexpr int kStartPassword = 1017;
constexpr int kNewPassword = 1018;
constexpr int kConfirm = 1020;
constexpr int kStartAmount = 1014;
constexpr int kStartBonus = 1015;
constexpr int kStart = 2003;
constexpr int kOperator = 2006;
constexpr int kStartNote = 1019;
// Not a control id but the plan type FillTypes compares with GetType(); plans of another type are
// not offered as card types.
constexpr int kCardType = 10;
constexpr int kHolderSearch = 3104;
constexpr int kClearPasswordButton = 2005;
const char kStartNotice[] = "提示";

// The runner sits in a function-local static, so it exists from the first call on, whatever the
// order of static initialisation. Until SetRunner fills it, it is empty and Run falls back to
// exec().
CDlgStart::Runner &StartTheRunner()
{
    static CDlgStart::Runner runner;
    return runner;
}

QString StartText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The stored form of a typed password; false, and told, when none could be made.
bool StoredPassword(const QString &typed, QString &stored)
{
    stored = CCardPassword::Stored(typed);
    // An empty result is right only for an empty input. Typed "" with stored "" passes as a card
    // without a password; typed "1234" with stored "" is a failure, because saving it would leave
    // the card without the password the user chose.
    if (stored.isEmpty() == typed.isEmpty())
        return true;
    ShowMessageBox(StartText(SystemText::kOperationFailed), QString());
    return false;
}

} // namespace

void CDlgStart::SetRunner(Runner runner)
{
    StartTheRunner() = std::move(runner);
}

// Opening a new card starts from an empty record, which TakeCommonInput fills on saving. The radio
// buttons react to clicked, which setChecked does not emit, so ChooseHolder is called by hand to
// load the patient of the button just set.
CDlgStart::CDlgStart(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_card(std::make_unique<CTessimorbaseRecord>())
    , m_isNew(true)
{
    BuildControls();
    FillTypes();
    PATIENT_ID_NAME patient;
    (GetSelectedPatient(m_busSend, &patient, false) ? m_current : m_nobody)->setChecked(true);
    ChooseHolder();
}

// Changing an existing card. BuildControls runs before the check for a missing record because it
// does not touch m_card; FillTypes, ShowCard and BuildOnlineRefresh do need the record. A
// constructor cannot return a failure, so m_unreadable carries it to Run.
CDlgStart::CDlgStart(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &cardId, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_card(CardData::ById(busSend, cardId))
    , m_isNew(false)
{
    BuildControls();
    if (!m_card) {
        m_unreadable = true;
        return;
    }
    FillTypes();
    ShowCard();
    BuildOnlineRefresh();
    // Refresh comes last: its hooks write to the buttons and the status label and may replace
    // m_card, so the controls must be built and filled first.
    if (m_card->GetState() != 2)
        m_online->Refresh(m_card.get(), QString());
}

// Returns the dialog code. The unreadable card is tested first and gives 0, the same value as
// QDialog::Rejected, so callers see an ordinary refusal.
int CDlgStart::Run()
{
    if (m_unreadable) {
        ShowMessageBox(StartText("查询卡信息失败！"), QString());
        return 0;
    }
    // Only a new card needs a type to choose from. A changed card may open with an empty list,
    // since TakeCommonInput then leaves its type alone.
    if (m_isNew && m_types->count() == 0) {
        ShowMessageBox(StartText("请添加会员类型！"), StartText(kStartNotice));
        return QDialog::Rejected;
    }
    return StartTheRunner() ? StartTheRunner()(*this) : exec();
}

// Looks the field up by object name and gives null for an id BuildControls did not create. The
// callers here use the result unchecked, so an entry taken out of the edits table must also go
// from the methods that use it.
QLineEdit *CDlgStart::Edit(int id) const
{
    return findChild<QLineEdit *>(QStringLiteral("edit%1").arg(id));
}

QPushButton *CDlgStart::Button(int id) const
{
    return findChild<QPushButton *>(QStringLiteral("button%1").arg(id));
}

// Builds the layout of a new card for both constructors; ShowCard afterwards relabels, hides and
// disables what differs for a change.
void CDlgStart::BuildControls()
{
    setWindowTitle(StartText("开卡"));
    // Read once from the host. The same text is shown as the opening time and later passed to
    // StoreOpening, so the saved time is when the dialog was opened, not when Save was pressed.
    m_openedAt = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto *top = new QVBoxLayout(this);
    auto *holders = new QHBoxLayout;
    m_current = new QRadioButton(StartText("当前患者"), this);
    m_existing = new QRadioButton(StartText("已有患者"), this);
    m_nobody = new QRadioButton(StartText("暂无持卡人"), this);
    for (QRadioButton *radio : {m_current, m_existing, m_nobody}) {
        holders->addWidget(radio);
        // Bound to clicked, not toggled: ShowCard sets a button from code and must not trigger
        // ChooseHolder, which would wipe the holder just read from the card.
        connect(radio, &QRadioButton::clicked, this, &CDlgStart::ChooseHolder);
    }
    m_search = new CPindlow;
    m_search->Create(QRect(0, 0, 120, 22), this, kHolderSearch);
    m_search->setObjectName(QStringLiteral("search%1").arg(kHolderSearch));
    m_search->setEnabled(false);
    holders->addWidget(m_search);
    // Stays null when nothing on the bus fills it in; the search box then works without the shared
    // one's contents.
    CPindlow *shared = nullptr;
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &shared);
    if (shared)
        m_search->Assign(shared);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgStart::OnPatientPicked);
    top->addLayout(holders);
    auto *form = new QFormLayout;
    // The order here is the order in the form. The amount is read-only because it is the sum of
    // the payment rows, never typed.
    const struct {
        int id;
        const char *label;
        bool readOnly;
    } edits[] = {{kName, "患者姓名", true},   {kNumber, "病历号", true},   {kPhone, "联系电话", false},
                 {kCode, "会员卡号", false},  {kStartPassword, "刷卡密码", false}, {kNewPassword, "密码确认", false},
                 {kConfirm, "密码确认", false}, {kStartAmount, "充值金额", true}, {kStartBonus, "赠送金额", false},
                 {kStart, "开卡时间", true},  {kOperator, "操作员", true},  {kStartNote, "备注", false}};
    for (const auto &e : edits) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edit%1").arg(e.id));
        edit->setReadOnly(e.readOnly);
        auto *label = new QLabel(StartText(e.label), this);
        label->setObjectName(QStringLiteral("label%1").arg(e.id));
        form->addRow(label, edit);
        // The type list has no entry in the table, so it is inserted by hand right below the card
        // number.
        if (e.id == kCode) {
            m_types = new QComboBox(this);
            m_types->setObjectName(QStringLiteral("combo2008"));
            form->addRow(StartText("会员类型"), m_types);
        }
    }
    for (int id : {kStartPassword, kNewPassword, kConfirm})
        Edit(id)->setEchoMode(QLineEdit::Password);
    CAmountValidator::Attach(Edit(kStartBonus), AmountRule::Payment());
    // A new card needs two password fields, the password and its repetition. The third is used for
    // a change, where the fields become old, new and repeated password, so it stays hidden until
    // ShowCard shows it.
    Edit(kConfirm)->hide();
    CColumnLimits::Apply(m_busSend, QStringLiteral("tessimorbase"), {std::pair{Edit(kPhone), "phone"}, std::pair{Edit(kCode), "code"}});
    CColumnLimits::Apply(m_busSend, QStringLiteral("tessimoroper"), {std::pair{Edit(kStartNote), "note"}});
    findChild<QLabel *>(QStringLiteral("label%1").arg(kConfirm))->hide();
    // Lets eventFilter catch Enter in the card number before the dialog takes it as a press of the
    // default button.
    Edit(kCode)->installEventFilter(this);
    top->addLayout(form);
    m_payments = new CPaymentSplit(m_busSend, StartText("缴费方式"), this);
    m_payments->Fill();
    // For a new card this is what writes the amount field; SaveNew later reads the total back from
    // its text.
    connect(m_payments, &CPaymentSplit::SumChanged, this, [this](double sum) { Edit(kStartAmount)->setText(FormatAmount(sum)); });
    top->addWidget(m_payments);
    auto *expiry = new QHBoxLayout;
    m_hasEnd = new QCheckBox(StartText("有效期限"), this);
    m_hasEnd->setObjectName(QStringLiteral("check2173"));
    // A year ahead is just the suggestion shown. The date counts only while the box is ticked;
    // TakeCommonInput ignores it otherwise.
    m_end = new QDateEdit(HostNow(m_busSend).date().addYears(1), this);
    m_end->setObjectName(QStringLiteral("date2174"));
    m_end->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_end->setEnabled(false);
    connect(m_hasEnd, &QCheckBox::toggled, m_end, &QDateEdit::setEnabled);
    expiry->addWidget(m_hasEnd);
    expiry->addWidget(m_end);
    top->addLayout(expiry);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(StartText("确 定"), this);
    m_save->setObjectName(QStringLiteral("button2001"));
    m_save->setDefault(true);
    m_clearPassword = new QPushButton(StartText("密码清空"), this);
    m_clearPassword->setObjectName(QStringLiteral("button%1").arg(kClearPasswordButton));
    m_clearPassword->setAutoDefault(false);
    m_clearPassword->hide();
    auto *print = new QPushButton(StartText("打 印"), this);
    print->setObjectName(QStringLiteral("button3074"));
    // Stays disabled until SaveNew has an operation to print. The click handler reads m_lastOperId
    // when pressed, so it gets the id set after this connection was made.
    print->setEnabled(false);
    auto *close = new QPushButton(StartText("退 出"), this);
    close->setObjectName(QStringLiteral("button2"));
    close->setAutoDefault(false);
    for (QPushButton *button : {m_clearPassword, m_save, print, close})
        buttons->addWidget(button);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("static2146"));
    m_status->hide();
    top->addWidget(m_status);
    top->addLayout(buttons);
    connect(m_clearPassword, &QPushButton::clicked, this, &CDlgStart::ClearPassword);
    connect(m_save, &QPushButton::clicked, this, &CDlgStart::Save);
    connect(close, &QPushButton::clicked, this, &CDlgStart::reject);
    connect(print, &QPushButton::clicked, this,
            [this] { CardVoucher::PrintCardOperation(m_busSend, m_cache, m_lastOperId); });
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    Edit(kOperator)->setText(GetWorkerName(m_busSend, user));
    Edit(kStart)->setText(m_openedAt);
}

// Offers the active plans of the card type and, for a change, selects the card's own. Needs
// m_isNew and, for a change, a loaded m_card.
void CDlgStart::FillTypes()
{
    for (const PlanEntry &plan : m_cache.Plans().List(true)) {
        if (plan->GetType() != kCardType || plan->GetBActive() == 0)
            continue;
        m_types->addItem(plan->GetCatName(), plan->GetId());
        if (!m_isNew && plan->GetId() == m_card->GetMembercat()) {
            // The entry just added is the last one, so its index is count() - 1. The loop position
            // would not do: if the second of three plans is skipped, the third gets index 1.
            m_types->setCurrentIndex(m_types->count() - 1);
            m_oldTypeName = plan->GetCatName();
        }
    }
    // A combo box selects its first entry by itself. Without this reset, a card whose type is no
    // longer offered would be moved to that first type on the next save.
    if (!m_isNew && m_oldTypeName.isEmpty())
        m_types->setCurrentIndex(-1);
}

// Fills the form from the card and turns it into the change form. It sets m_holderId directly and
// does not go through ChooseHolder, which would clear it.
void CDlgStart::ShowCard()
{
    setWindowTitle(StartText("修改卡"));
    m_holderId = m_card->GetPatientId();
    Edit(kPhone)->setText(m_card->GetPhone());
    Edit(kStart)->setText(m_card->GetStartDate());
    Edit(kCode)->setText(m_card->GetCode());
    Edit(kStartAmount)->setText(FormatAmount(m_card->GetCurcurrency()));
    Edit(kStartBonus)->setText(FormatAmount(m_card->GetBonus()));
    // SaveChange reads none of these three; a change leaves the balance and bonus as they are.
    for (int id : {kStartAmount, kStartBonus, kStartNote})
        Edit(id)->setEnabled(false);
    // The two fields swap roles here: what was password and repetition becomes old and new
    // password. SaveNew and SaveChange therefore compare different pairs of the same controls.
    findChild<QLabel *>(QStringLiteral("label%1").arg(kStartPassword))->setText(StartText("原密码"));
    findChild<QLabel *>(QStringLiteral("label%1").arg(kNewPassword))->setText(StartText("新密码"));
    Edit(kConfirm)->show();
    findChild<QLabel *>(QStringLiteral("label%1").arg(kConfirm))->show();
    m_payments->hide();
    // With no password stored there is no old one to type; SaveChange then checks an empty text
    // against the empty stored password.
    if (m_card->GetPassword().isEmpty())
        Edit(kStartPassword)->setEnabled(false);
    m_clearPassword->setVisible(CheckRight(m_busSend, TessimorMenu::kRightResetPassword, false) != 0);
    PATIENT_ID_NAME current;
    const bool hasCurrent = GetSelectedPatient(m_busSend, &current, false);
    if (m_holderId.isEmpty())
        m_nobody->setChecked(true);
    else if (hasCurrent && current.id == m_holderId)
        m_current->setChecked(true);
    else
        m_existing->setChecked(true);
    Edit(kName)->setText(PatientName(m_holderId));
    QString number;
    const QByteArray holder = m_holderId.toUtf8();
    BusSend<PM_PATIENT_GET_NUMBER>(m_busSend, holder.constData(), &number);
    Edit(kNumber)->setText(number);
    // An empty end date means the card does not expire, and the box stays unticked.
    if (!m_card->GetEndDate().isEmpty()) {
        m_hasEnd->setChecked(true);
        const QDate end = QDate::fromString(m_card->GetEndDate(), QStringLiteral("yyyy-MM-dd"));
        if (end.isValid())
            m_end->setDate(end);
    }
}

// Gives an empty string for an empty id and also when the bus supplies no name; OnPatientPicked
// takes the latter as patient not found.
QString CDlgStart::PatientName(const QString &patientId)
{
    QString name;
    if (patientId.isEmpty())
        return name;
    const QByteArray id = patientId.toUtf8();
    BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &name);
    return name;
}

// Starts from no holder and fills one in just for the current patient. For an existing patient the
// id stays empty until OnPatientPicked sets it, and TakeCommonInput refuses to save in between.
void CDlgStart::ChooseHolder()
{
    m_holderId.clear();
    Edit(kName)->clear();
    Edit(kNumber)->clear();
    m_search->clear();
    // The phone belongs to the card, so switching the holder of an existing card here keeps the
    // number already on it.
    if (m_isNew)
        Edit(kPhone)->clear();
    m_search->setEnabled(m_existing->isChecked());
    if (!m_current->isChecked())
        return;
    PATIENT_ID_NAME patient;
    if (!GetSelectedPatient(m_busSend, &patient, true))
        return;
    FillHolder(patient.id, patient.name);
    if (m_isNew) {
        const QByteArray id = patient.id.toUtf8();
        QString phone;
        BusSend<PM_PATIENT_GET_MOBILE>(m_busSend, id.constData(), &phone);
        // The mobile number is preferred; the other phone is asked for when there is none.
        if (phone.isEmpty())
            BusSend<PM_PATIENT_GET_PHONE>(m_busSend, id.constData(), &phone);
        Edit(kPhone)->setText(phone);
    }
}

// Sets id, name and number together so that they describe the same patient. The phone is left to
// the callers, which treat it differently.
void CDlgStart::FillHolder(const QString &patientId, const QString &name)
{
    m_holderId = patientId;
    Edit(kName)->setText(name);
    Edit(kNumber)->setText(AskText<PM_PATIENT_GET_NUMBER>(m_busSend, patientId));
}

void CDlgStart::OnPatientPicked(int controlId, const QString &patientId)
{
    if (controlId != kHolderSearch)
        return;
    const QString name = PatientName(patientId);
    // An id without a name is taken as unknown. Dropping the holder makes the next save stop at
    // the missing patient instead of linking the card to the previous one.
    if (name.isEmpty()) {
        ShowMessageBox(StartText(SystemText::kPatientNotFound), QString());
        m_holderId.clear();
        return;
    }
    FillHolder(patientId, name);
    QString phone = AskText<PM_PATIENT_GET_MOBILE>(m_busSend, patientId);
    if (phone.isEmpty())
        phone = AskText<PM_PATIENT_GET_PHONE>(m_busSend, patientId);
    Edit(kPhone)->setText(phone);
}

// Enter in the card number cleans the text with StripSentinels and is swallowed by returning true.
// Passed on, it would press the default button and save at once, with the form perhaps half
// filled.
bool CDlgStart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit(kCode) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit(kCode)->setText(CardCode::StripSentinels(Edit(kCode)->text()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Holder, type and expiry, the same for a new and a changed card.
bool CDlgStart::TakeCommonInput(QString &changes)
{
    // "No holder" is a valid choice, but either of the other two buttons promises a patient, so an
    // empty id stops the save.
    if ((m_current->isChecked() || m_existing->isChecked()) && m_holderId.isEmpty()) {
        ShowMessageBox(StartText("请指定相关联的患者！"), QString());
        return false;
    }
    // Compared before SetPatientId below overwrites the old id. The changes text collects old and
    // new values for StoreChange; a new card has no old values and adds nothing.
    if (!m_isNew && m_holderId != m_card->GetPatientId()) {
        if (ShowMessageBox(StartText("确定要改变该会员卡与患者的关联关系吗！"), QString(), QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
            return false;
        changes += StartText("绑定患者：%1->%2；").arg(PatientName(m_card->GetPatientId()), PatientName(m_holderId));
    }
    m_card->SetPatientId(m_holderId);
    m_card->SetName(Edit(kName)->text());
    m_card->SetPhone(Edit(kPhone)->text());
    const QString typeId = m_types->currentData().toString();
    if (!m_isNew && !typeId.isEmpty() && typeId != m_card->GetMembercat()) {
        // The old plan may no longer be found; its name is then left blank in the text.
        PlanEntry old = m_cache.FindPlan(m_card->GetMembercat());
        changes += StartText("会员卡类型：%1->%2；").arg(old ? old->GetCatName() : QString(), m_types->currentText());
    }
    // A type no longer offered stays the card's.
    if (!typeId.isEmpty())
        m_card->SetMembercat(typeId);
    // Unticked gives an empty text, the stored form of no expiry. Going from no expiry to a date,
    // the change text shows 不限 before the arrow and the date after it.
    const QString end = m_hasEnd->isChecked() ? m_end->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (!m_isNew && end != m_card->GetEndDate()) {
        const QString unlimited = StartText("不限");
        changes += StartText("有效期限：") + (m_card->GetEndDate().isEmpty() ? unlimited : m_card->GetEndDate()) + StartText("->")
                   + (end.isEmpty() ? unlimited : end);
    }
    m_card->SetEndDate(end);
    return true;
}

// The pass is held until this method returns, so it covers the checks, the message boxes and the
// storing. TakeCommonInput must come first because SaveNew and SaveChange take holder, type and
// expiry from m_card.
void CDlgStart::Save()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    QString changes;
    if (!TakeCommonInput(changes))
        return;
    if (m_isNew)
        SaveNew();
    else
        SaveChange(changes);
}

// Checks the input, stores the opening, then announces it. Each failed check returns before
// anything is stored and leaves the dialog open for correction.
void CDlgStart::SaveNew()
{
    CardOpening::Card card;
    card.code = Edit(kCode)->text().trimmed();
    if (card.code.isEmpty()) {
        ShowMessageBox(StartText("卡号不能为空!"), QString());
        return;
    }
    // No value means the text is not an amount. Negative values are tested separately below so
    // that they get their own message.
    const std::optional<double> amount = ParseAmount(Edit(kStartAmount)->text(), AmountRule::Signed());
    const std::optional<double> bonus = ParseAmount(Edit(kStartBonus)->text(), AmountRule::Signed());
    if (!amount || !bonus || m_payments->HasWrongAmount()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QString());
        return;
    }
    card.amount = *amount;
    card.bonus = *bonus;
    // The sum alone is not enough: payments of 100 and -30 add up to 70 and would pass the first
    // test, so the rows are asked too.
    if (card.amount < 0 || m_payments->HasNegative()) {
        ShowMessageBox(StartText("充值金额不能为负数!"), QString());
        return;
    }
    if (card.bonus < 0) {
        ShowMessageBox(StartText("赠送金额不能为负数!"), QString());
        return;
    }
    if (Edit(kStartPassword)->text() != Edit(kNewPassword)->text()) {
        ShowMessageBox(StartText("两次密码输入不一致，请重新输入密码!"), QString());
        return;
    }
    if (!StoredPassword(Edit(kStartPassword)->text(), card.password))
        return;
    card.holderId = m_card->GetPatientId();
    card.name = m_card->GetName();
    card.phone = m_card->GetPhone();
    card.planId = m_card->GetMembercat();
    card.planName = m_types->currentText();
    card.endDate = m_card->GetEndDate();
    card.note = Edit(kStartNote)->text();
    card.saleman = m_payments->SalesmanId();
    card.payments = m_payments->Values();
    CSaveWait wait(this, m_busSend);
    // Kept outside the lambda because RunFor is handed just the result, while the row and card ids
    // are needed after it.
    CardOpening::Outcome outcome;
    wait.RunFor<CardOpening::Result>(
        [&] {
            outcome = CardOpening::StoreOpening(m_busSend, card, m_openedAt);
            return outcome.result;
        },
        {CardOpening::Result::Failed, CardOpening::Result::NoConnection});
    if (!Saved(outcome.result, card.code, wait.FailureText()))
        return;
    // Told only after Saved has confirmed the result, so listeners never hear of a card that was
    // not stored.
    CardOpening::TellOpened(m_busSend, outcome);
    // From here on the print button has its operation and reject() reports Accepted.
    m_lastOperId = outcome.rowId;
    m_card->SetId(outcome.cardId);
    m_card->SetCode(card.code);
    // The dialog stays open for printing, so saving is switched off; another press would try to
    // open a second card from the same input.
    m_save->setEnabled(false);
    findChild<QPushButton *>(QStringLiteral("button3074"))->setEnabled(true);
    ShowMessageBox(StartText("开卡成功！"), QString());
}

void CDlgStart::SaveChange(QString changes)
{
    CardOpening::Card card;
    card.code = Edit(kCode)->text().trimmed();
    if (card.code.isEmpty()) {
        ShowMessageBox(StartText("会员卡号不能为空！"), QString());
        return;
    }
    // Typing an old or a new password asks for a password change; with both blank, the password is
    // left out of the save. The old one is verified before the new pair is compared.
    if (!Edit(kNewPassword)->text().isEmpty() || !Edit(kStartPassword)->text().isEmpty()) {
        if (!CCardPassword::Matches(m_card->GetPassword(), Edit(kStartPassword)->text())) {
            ShowMessageBox(StartText("原密码不正确，无法修改会员卡!"), QString());
            return;
        }
        if (Edit(kNewPassword)->text() != Edit(kConfirm)->text()) {
            ShowMessageBox(StartText("两次密码输入不一致，请重新输入密码!"), QString());
            return;
        }
        if (!StoredPassword(Edit(kNewPassword)->text(), card.password))
            return;
        // A separate flag, because card.password can be empty here too, when the old password is
        // right and the new fields are blank.
        card.changesPassword = true;
        changes += StartText("修改会员卡密码；");
    }
    // m_card still holds the old number and card the new one. Changing A1 to A2 adds "A1->A2", and
    // StoreChange receives both records.
    if (card.code != m_card->GetCode())
        changes += StartText("会员卡卡号：%1->%2").arg(m_card->GetCode(), card.code);
    CSaveWait wait(this, m_busSend);
    CardOpening::Outcome outcome;
    wait.RunFor<CardOpening::Result>(
        [&] {
            outcome = CardOpening::StoreChange(m_busSend, *m_card, card, changes);
            return outcome.result;
        },
        {CardOpening::Result::Failed, CardOpening::Result::NoConnection});
    if (!Saved(outcome.result, card.code, wait.FailureText()))
        return;
    CardOpening::TellChanged(m_busSend, outcome);
    ShowMessageBox(StartText("修改成功！"), QString());
    // A change has nothing to print, so the dialog closes at once, unlike after an opening.
    done(QDialog::Accepted);
}

// Tells why nothing was saved; true when it was. failure: the wait's text
// for a save the server failed.
bool CDlgStart::Saved(CardOpening::Result result, const QString &code, const QString &failure)
{
    // Without a default branch the compiler can warn when a new result is not handled; the return
    // after the switch counts such a value as not saved.
    switch (result) {
    case CardOpening::Result::Done:
        return true;
    case CardOpening::Result::CodeTaken:
        ShowMessageBox(StartText("已经存在卡号为: %1 的会员卡了，请重新输入卡号!").arg(code), QString());
        return false;
    case CardOpening::Result::ChangedElsewhere:
        ShowMessageBox(StartText(SystemText::kChangedElsewhere), QString());
        return false;
    case CardOpening::Result::PatientGone:
        ShowMessageBox(StartText(kPatientGoneText), QString());
        return false;
    case CardOpening::Result::Failed:
    case CardOpening::Result::NoConnection:
        ShowMessageBox(failure, QString());
        return false;
    }
    return false;
}

// Connects the online refresh to this dialog. Used for an existing card only, so m_online must not
// be touched for a new one. The hooks capture this, and the dialog is passed as parent.
void CDlgStart::BuildOnlineRefresh()
{
    CCardOnlineRefresh::Hooks hooks;
    hooks.busy = [this](bool busy) {
        // Saving and clearing are locked while the refresh runs, since it may replace m_card under
        // them.
        m_save->setEnabled(!busy);
        m_clearPassword->setEnabled(!busy);
    };
    hooks.status = [this](const QString &text) {
        m_status->setText(text);
        m_status->setVisible(!text.isEmpty());
    };
    // Takes over the new record and frees the old one; no reference into *m_card may be kept
    // across this call.
    hooks.reloaded = [this](CardRow card) { m_card = std::move(card); };
    hooks.timedOut = [] {};
    hooks.finished = [] {};
    hooks.passwordCleared = [this] { ClearPasswordHere(true); };
    m_online = new CCardOnlineRefresh(m_busSend, m_cache, std::move(hooks), this);
}

void CDlgStart::ClearPassword()
{
    if (!AskYesNo(StartText("确定要将会员卡（%1）的密码清空吗？").arg(m_card->GetCode()), StartText(kStartNotice)))
        return;
    // When the remote clearing takes the request, the local one waits for the passwordCleared
    // hook. When it declines, the password is cleared here right away.
    if (!m_online->ClearPasswordRemotely(*m_card))
        ClearPasswordHere(false);
}

// The local half of the clearing, reached directly or through the hook. afterHeadOffice changes
// the failure texts and repeats the message in the status line.
void CDlgStart::ClearPasswordHere(bool afterHeadOffice)
{
    const QString cardId = m_card->GetId(), code = m_card->GetCode();
    CSaveWait wait(this, m_busSend);
    CardOpening::Outcome outcome;
    wait.RunFor<CardOpening::Result>(
        [&] {
            outcome = CardOpening::StorePasswordClear(m_busSend, cardId, code);
            return outcome.result;
        },
        {CardOpening::Result::Failed, CardOpening::Result::NoConnection});
    const bool cleared = outcome.result == CardOpening::Result::Done;
    if (cleared)
        CardOpening::TellChanged(m_busSend, outcome);
    // After a direct clearing, a server failure shows the wait's text and other failures the
    // general one. After a remote clearing, the next block replaces either with a request to try
    // again.
    QString told = cleared ? StartText("密码清空成功！")
                           : (wait.ServerTrouble() ? wait.FailureText() : StartText("密码清空失败！"));
    if (afterHeadOffice && !cleared) {
        told = outcome.result == CardOpening::Result::NoConnection ? StartText("无法连接数据库，请稍后重试！")
                                                                    : StartText("密码清空失败，请重试一次！");
    }
    ShowMessageBox(told, QString());
    if (afterHeadOffice) {
        m_status->setText(told);
        m_status->show();
    }
    if (!cleared)
        return;
    // Brings the record and the form in line with what was stored: a later SaveChange compares
    // against an empty password, and the old password field is disabled as ShowCard does for a
    // card without one.
    m_card->SetStoredValue(QStringLiteral("password"), QString());
    Edit(kStartPassword)->clear();
    Edit(kStartPassword)->setEnabled(false);
}

// Escape and the exit button end here. Once a card has been opened, leaving the dialog still
// counts as accepted, so the caller learns that something was stored.
void CDlgStart::reject()
{
    done(m_lastOperId.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}
