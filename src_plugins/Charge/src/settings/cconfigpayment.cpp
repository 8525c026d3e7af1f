// The page's controls carry their dialog ids as object names; the scheme
// and the enable mask are also the module's copies, so a change takes
// effect on this workstation at once.
#include "cconfigpayment.h"

#include "chargemodule.h"
#include "chargetexts.h"
#include "controltext.h"
#include "systemparameter.h"

#include "messagebox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Builds a settings page from controls at fixed positions and moves values between them, the
// module's in-memory copies and the stored system parameters. The constructor registers each input
// under an id in m_controls; Load and the saving methods find it again through Control(id) and
// cast it unchecked, so the ids and widget kinds must agree across them. Load ends by clearing the
// modified state, user edits set it, and OnApply writes everything back. The start number stays
// outside that cycle: its button stores the new value at once, after a confirmation.
const char kCaption[] = "提示";

// One row ties a radio's control id to the mode number kept in ChargeCode, so building, loading
// and reading the choice all walk the same table.
struct ModeRadio {
    int id;
    int mode;
    const char *text;
};
// The first checked one wins.
const ModeRadio kModes[] = {{2105, CReceiptNumbering::kSerial, "自动票据号："},
                            {2106, CReceiptNumbering::kPerDay, "自动票据号：年月日+3位流水号（20131015001）"},
                            {2107, CReceiptNumbering::kPerMonth, "自动票据号：年月+4位流水号（2013100001）"},
                            {2108, CReceiptNumbering::kManual, "手工票据号：空，由用户自己手动输入"}};

// The ids are consecutive: boxes 2075 to 2081, names 1003 to 1009. With a count of 9 the last name
// would get id 1011, which the start number button already uses.
constexpr int kMethodCount = 7;
constexpr int kFirstBox = 2075;
constexpr int kFirstName = 1003;

// Method n owns bit n, so boxes 0 and 2 ticked give the mask 1 + 4 = 5. The same bit is the key
// for looking a method up in the cache.
int MethodBit(int n) { return 1 << n; }
// Names are numbered from 1: n = 0 gives ChargePayment1, n = 6 gives ChargePayment7. Plain
// ChargePayment holds the mask.
QByteArray MethodParameter(int n) { return "ChargePayment" + QByteArray::number(n + 1); }

} // namespace

CConfigPayment::CConfigPayment(CChargeModule &module, QWidget *parent)
    : CSettingsPage(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("票据号、缴费方式"));
    setMinimumSize(560, 470);   // the controls are placed, the sheet has a layout
    auto place = [this](QWidget *widget, int id, const QRect &rect) { PlaceControl(m_controls, widget, id, rect); };
    auto label = [this](const char *text, const QRect &rect) {
        auto *shown = new QLabel(QString::fromUtf8(text), this);
        shown->setGeometry(rect);
        return shown;
    };
    (new QGroupBox(QStringLiteral(" 票据号生成方式 "), this))->setGeometry(5, 5, 545, 135);
    int y = 25;
    for (const ModeRadio &radio : kModes) {
        // Radio 2105 is only 100 wide because the digit count edit begins at x = 115 in the same
        // row.
        place(new QRadioButton(QString::fromUtf8(radio.text), this), radio.id, QRect(15, y, radio.id == 2105 ? 100 : 400, 22));
        y += 27;
    }
    place(new QLineEdit(this), 2120, QRect(115, 25, 40, 22));
    label("位顺序号（例如：6位顺序号000001）", QRect(160, 25, 300, 22));
    (new QGroupBox(QStringLiteral(" 自动顺序号起始序号 "), this))->setGeometry(5, 145, 545, 90);
    label("当前系统中下一位序号：", QRect(15, 165, 140, 22));
    place(new QLabel(this), 2111, QRect(155, 165, 150, 22));
    label("新的起始序号", QRect(15, 195, 90, 22));
    place(new QLineEdit(this), 2110, QRect(105, 195, 100, 22));
    auto *start = new QPushButton(QStringLiteral("修改起始顺序号"), this);
    place(start, 1011, QRect(215, 194, 110, 24));
    label("注意：请谨慎修改，修改后会使6位顺序号变化！", QRect(330, 195, 215, 36))->setWordWrap(true);
    (new QGroupBox(QStringLiteral(" 自定义缴费方式管理 "), this))->setGeometry(5, 240, 545, 220);
    for (int n = 0; n < kMethodCount; ++n) {
        // Methods 0 to 3 fill the left column and 4 to 6 the right; n = 5 lands at x = 285, row 1,
        // y = 292.
        const int x = n < 4 ? 15 : 285;
        const int row = n < 4 ? n : n - 4;
        place(new QCheckBox(QStringLiteral("启用"), this), kFirstBox + n, QRect(x, 262 + row * 30, 55, 22));
        place(new QLineEdit(this), kFirstName + n, QRect(x + 60, 262 + row * 30, 160, 22));
    }
    label("注意：1、请谨慎修改保存，一旦启用，建议永久保留。", QRect(15, 385, 520, 22));
    label("2、现金、银行卡、会员卡为固定支付方式，不可修改。", QRect(51, 410, 480, 22));
    connect(start, &QPushButton::clicked, this, &CConfigPayment::OnChangeStartNumber);
    // clicked and textEdited fire for user actions but not for setChecked or setText, so filling
    // the page does not mark it as modified. The start button is left out because it leaves
    // nothing to apply.
    for (QWidget *control : std::as_const(m_controls)) {
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && button != start)
            connect(button, &QAbstractButton::clicked, this, [this] { SetModified(); });
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    }
}

void CConfigPayment::ShowNextSerial()
{
    // When no number can be made, the label is emptied rather than left with an old one.
    SetControlText(Control(2111), m_module.Numbering().MakeReceiptNo(CReceiptNumbering::kSerial).value_or(QString()));
}

void CConfigPayment::Load()
{
    CChargeCache &cache = m_module.Cache();
    for (int n = 0; n < kMethodCount; ++n) {
        static_cast<QCheckBox *>(Control(kFirstBox + n))->setChecked((cache.PaymentMask() & MethodBit(n)) != 0);
        SetControlText(Control(kFirstName + n), cache.GetPaymentMethod(MethodBit(n)).name);
    }
    ShowNextSerial();
    const QString width = SystemParameter::Read(m_module.BusSend(), "ChargeCodeBit");
    // The edit shows 6 digits until a width has been stored.
    SetControlText(Control(2120), width.isEmpty() ? QStringLiteral("6") : width);
    // A stored mode of no radio leaves all of them unchecked.
    for (const ModeRadio &radio : kModes) {
        auto *button = static_cast<QRadioButton *>(Control(radio.id));
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
        // lifted while the state is set. Otherwise an earlier choice could survive a reload.
        button->setAutoExclusive(false);
        button->setChecked(m_module.Parameters().code == radio.mode);
        button->setAutoExclusive(true);
    }
    SetModified(false);
}

int CConfigPayment::ChosenMode() const
{
    // The result 0 can mean "none" only as long as no entry of kModes uses 0 as its mode.
    for (const ModeRadio &radio : kModes) {
        if (static_cast<QRadioButton *>(Control(radio.id))->isChecked())
            return radio.mode;
    }
    return 0;
}

void CConfigPayment::SavePaymentMethods()
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    int mask = 0;
    for (int n = 0; n < kMethodCount; ++n) {
        if (static_cast<QCheckBox *>(Control(kFirstBox + n))->isChecked())
            mask |= MethodBit(n);
    }
    m_module.Cache().SetPaymentMask(mask);
    m_module.Parameters().payment = mask;
    SystemParameter::WriteChanged(busSend, "ChargePayment", QString::number(mask));
    for (int n = 0; n < kMethodCount; ++n)
        SystemParameter::WriteChanged(busSend, MethodParameter(n).constData(), ControlText(Control(kFirstName + n)));
    // Has to come after the names are written; asked earlier, the cache could pick up the old
    // ones.
    m_module.Cache().GetPaymentMethods(true);
}

bool CConfigPayment::OnApply()
{
    SavePaymentMethods();
    const int mode = ChosenMode();
    if (mode == 0) {
        ShowMessageBox(QStringLiteral("请选择票据号生产方式！"), windowTitle());
        // SetModified(false) is not reached on this path, so the page still counts as changed and
        // can be applied again.
        return false;
    }
    m_module.Parameters().code = mode;
    PFN_BUS_SEND busSend = m_module.BusSend();
    SystemParameter::WriteChanged(busSend, "ChargeCode", QString::number(mode));
    SystemParameter::WriteChanged(busSend, "ChargeCodeBit", ControlText(Control(2120)));
    SetModified(false);
    return true;
}

// BasicCode is chosen so that the next serial number is the typed one: the
// serial is BasicCode + receipts ever made + 1.
void CConfigPayment::OnChangeStartNumber()
{
    const QString start = ControlText(Control(2110));
    if (start.isEmpty()) {
        ShowMessageBox(QStringLiteral("请填写新的起始序号！"), QString::fromUtf8(kCaption));
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要将起始序号变为 %1 吗?变更后，新增收费单的票据号从该号码开始编号！").arg(start),
                  QString::fromUtf8(kCaption)))
        return;
    // Without a count the base cannot be worked out, so the stored BasicCode stays as it is.
    const std::optional<int> count = m_module.Numbering().CountReceipts(QString());
    if (!count)
        return;
    // Typing 500 with 120 receipts made stores 500 - 120 - 1 = 379, and the next serial is 379 +
    // 120 + 1 = 500. The base may be negative: typing 1 with the same count stores -120.
    SystemParameter::Write(m_module.BusSend(), "BasicCode", QString::number(ChargeTexts::LeadingInt(start) - *count - 1));
    ShowNextSerial();
}
