// The charge dialog: its controls, the three ways to open it, and all it
// reads before it is shown.
#include "cdlg_charge.h"
#include "paymentcontrols.h"

#include "chargemodule.h"
#include "controltext.h"
#include "historyqueries.h"
#include "receiptqueries.h"
#include "recordsetlease.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "hostnow.h"
#include "messagebox.h"
#include "pindlow.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "workername.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>

namespace {

const QColor kEditable(201, 236, 250);
const char kNone[] = "无";
const char kCaption[] = "收费";

// Numbers handed to Right() to ask what the current user may change; they must agree with those
// the rights service knows.
constexpr int kRightEditAmount = 251;
constexpr int kRightEditDiscount = 252;
constexpr int kRightEditDate = 216;
constexpr int kRightPickCashier = 259;
// Receipt types compared with m_nType, where 0 is the type without a constant. FillSearchBox also
// matches kRegistration and kQuick against the type of a category.
constexpr int kRefund = 3;
constexpr int kQuick = 2;
constexpr int kRegistration = 1;
constexpr int kRemarkTerms = 17;
constexpr int kBankNoteTerms = 52;

struct ColumnDef {
    const char *header;
    int width;
};
// The order has to follow the column constants kName to kMark used for the cells. Outside strict
// mode the grid takes the first ten entries, so the two strict columns must stay last.
const ColumnDef kItemColumns[] = {{"项目", 160}, {"单位", 40},     {"单价", 65},     {"数量", 40},
                                  {"金额", 65}, {"优惠(%)", 50}, {"优惠\n\r金额", 50}, {"折后金额", 65},
                                  {"优惠锁定", 40}, {"治疗牙位", 100}, {"实收金额", 70}, {"!", 25}};
// The seventh column has no width: it exists to carry the debt's finance2 as a cell name, see
// CreateDebtGrids.
const ColumnDef kDebtColumns[] = {{"欠费日期", 100}, {"票据号", 80}, {"项目", 160}, {"欠费金额", 80},
                                  {"本次还款额", 80}, {"!", 25}, {"", 0}};
const ColumnDef kRepaidColumns[] = {{"欠费票据号", 80}, {"项目", 160}, {"本次还款金额", 100}};

// Amount edits with their captions and places on the money side.
struct EditDef {
    int id;
    const char *label;
    int x;
    int y;
};
// Five to a row within the items grid's width (510 to 1310).
const EditDef kAmountEdits[] = {
    {3017, "本次总额", 510, 330}, {3018, "本次优惠", 670, 330}, {3019, "以往欠费", 830, 330},
    {3002, "本次应收", 990, 330}, {3003, "补交欠费", 1150, 330}, {3027, "合计费用", 510, 360},
    {3005, "现金", 670, 360},     {3004, "会员卡", 830, 360},   {3055, "└赠金", 990, 360},
    {3007, "银行卡", 510, 390},   {3006, "找零", 510, 510},     {3028, "本次实收", 670, 510},
    {3029, "累计余额", 830, 510},
};
// Caption, a gap of 2 and the edit make 156, which fits the step of 160 between two places in a
// row: from x 510 the edit covers 570 to 665, and the next caption starts at 670.
constexpr int kAmountCaption = 58;
constexpr int kAmountEdit = 96;

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

} // namespace

// The new receipt gets its id here, before anything is saved, so that later steps can already
// refer to it.
CDlg_Charge::CDlg_Charge(CChargeModule &module, int type, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_strict(module.Parameters().compact != 0)
{
    m_bNew = true;
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    m_receipt.SetId(id);
    m_receipt.SetIscancel(0);
    m_nType = type;
    BuildControls();
}

// Both pointers are kept, not copied, and read again in Initialise, ReadStored and LoadReceipt, so
// the caller must keep the request and its items alive until the dialog is done. Without a receipt
// id, or with a null request, a new receipt is begun; a null request also makes Initialise fall
// back to the selected patient.
CDlg_Charge::CDlg_Charge(CChargeModule &module, const CHARGE_REQUEST *request, const CHARGE_REQUEST_LIST *items,
                         QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_strict(module.Parameters().compact != 0)
    , m_pRequestItems(items)
    , m_pRequest(request)
{
    const QString receiptId = QString::fromUtf8(request && request->receiptId ? request->receiptId : "");
    if (receiptId.isEmpty()) {
        m_bNew = true;
        QString id;
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        m_receipt.SetId(id);
        m_receipt.SetIscancel(0);
    } else {
        m_receipt.SetId(receiptId);
        // Held in m_receipt for now; ReadStored saves it before the stored record replaces
        // m_receipt and puts it back afterwards.
        m_receipt.SetServer(QString::fromUtf8(request->doctorId ? request->doctorId : ""));
    }
    m_nType = 0;
    BuildControls();
}

CDlg_Charge::CDlg_Charge(CChargeModule &module, const QString &receiptId, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_strict(module.Parameters().compact != 0)
{
    // Just the id is known at this point. ReadStored fetches the record, and Initialise then takes
    // the type from it.
    m_receipt.SetId(receiptId);
    BuildControls();
}

// The card module forgets the usage it loaded for this receipt; a record
// arriving later finds no dialog.
CDlg_Charge::~CDlg_Charge()
{
    BusSend<PM_CARD_RESET_PLAN_CACHE>(m_busSend, 1, 0);
    m_module.ForgetChargeDialog(this);
    // The dialog owns the promotions LoadCard obtained; the entries of combo 3021 hold bare
    // pointers to them, so they must not be released earlier.
    qDeleteAll(m_promotions);
    delete m_itemsMgr;
}

// A refused opening returns 0, the same value as QDialog::Rejected, so the caller sees it as a
// cancelled dialog. Initialise has already told the user in most cases.
int CDlg_Charge::DoModal()
{
    if (!Initialise())
        return 0;
    return exec();
}

bool CDlg_Charge::IsToothText(const QString &text)
{
    // Only the start is checked: blanks, a star and two digits from 1 to 8. "*11" and " *36 x"
    // pass, "*19" and "11" do not. AddDetailRow uses this to decide whether the cell becomes a
    // tooth cell.
    static const QRegularExpression token(QStringLiteral("^\\s*\\*[1-8][1-8]"));
    return text.isEmpty() || token.match(text).hasMatch();
}

// ---- controls --------------------------------------------------------------

void CDlg_Charge::Place(QWidget *widget, int id, const QRect &rect)
{
    // Puts a widget in place and makes it known by its number, both in m_controls and as object
    // name. With id 0 it is merely placed and cannot be found through Control() or Text().
    widget->setParent(this);
    widget->setGeometry(rect);
    if (id != 0) {
        widget->setObjectName(QString::number(id));
        m_controls.insert(id, widget);
    }
}

QLineEdit *CDlg_Charge::AddEdit(int id, bool readOnly)
{
    auto *edit = new QLineEdit(this);
    edit->setReadOnly(readOnly);
    m_controls.insert(id, edit);
    edit->setObjectName(QString::number(id));
    // textChanged also fires when code sets the text, so filling the fields while loading reaches
    // OnPaymentChanged as well. The range covers more than amounts: the receipt number, card
    // number and discount edits lie in it too.
    if (id >= 3002 && id <= 3070)
        connect(edit, &QLineEdit::textChanged, this, [this, id] { OnPaymentChanged(id); });
    return edit;
}

QComboBox *CDlg_Charge::AddCombo(int id, bool editable)
{
    auto *combo = new QComboBox(this);
    combo->setEditable(editable);
    m_controls.insert(id, combo);
    combo->setObjectName(QString::number(id));
    return combo;
}

// Runs in the constructors, before a record has been read, so nothing here may depend on the
// receipt. Texts, rights and the grids follow in Initialise and LoadReceipt, which find the
// controls by number.
void CDlg_Charge::BuildControls()
{
    setWindowTitle(QString::fromUtf8(kCaption));
    resize(1320, 620);
    auto label = [this](const QString &text, const QRect &rect, int id = 0) {
        auto *widget = new QLabel(text, this);
        Place(widget, id, rect);
        return widget;
    };

    label(QString(), QRect(10, 10, 240, 24), 3040);
    auto *pricing = new QRadioButton(QStringLiteral("划价(只登记不收费)"), this);
    Place(pricing, 3049, QRect(260, 10, 150, 24));
    auto *charging = new QRadioButton(QStringLiteral("收费"), this);
    Place(charging, 3050, QRect(420, 10, 80, 24));
    // clicked is raised by the user and not by setChecked, so the selection Initialise makes at
    // its end does not start a change of mode. The same holds for the check box 3033 further down.
    connect(pricing, &QRadioButton::clicked, this, [this] { SetPricingMode(); });
    connect(charging, &QRadioButton::clicked, this, [this] { SetChargingMode(); });

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    Place(m_tree, 2122, QRect(10, 40, 240, 244));   // 详细信息 below it, above the receipt's fields
    label(QStringLiteral("查询"), QRect(260, 45, 30, 22), 3125);
    const QString remarkCaption = QStringLiteral("收费项目说明：");
    label(remarkCaption, QRect(260, 290, fontMetrics().horizontalAdvance(remarkCaption) + 4, 22), 2091);

    for (const EditDef &def : kAmountEdits) {
        label(QString::fromUtf8(def.label), QRect(def.x, def.y, kAmountCaption, 24));
        AddEdit(def.id)->setGeometry(def.x + kAmountCaption + 2, def.y, kAmountEdit, 24);
    }
    // These show computed figures; the cast relies on all of them having been made by AddEdit in
    // the loop above.
    for (int id : {3017, 3018, 3019, 3027, 3006, 3028, 3029})
        static_cast<QLineEdit *>(m_controls.value(id))->setReadOnly(true);
    AddCombo(3061, true)->setGeometry(680, 390, 160, 24);
    // One row for each further payment method. Row k uses 3062+k for the method, 3068+k for the
    // amount and 3065+k for the note; PaymentRow finds them again by the same sums, so the numbers
    // must stay consecutive.
    for (int k = 0; k < 3; ++k) {
        const int y = 420 + 30 * k;
        QComboBox *method = AddCombo(3062 + k);
        method->setGeometry(510, y, 100, 24);
        connect(method, &QComboBox::currentIndexChanged, this, [this, k] { OnPayMethodChanged(k); });
        AddEdit(3068 + k)->setGeometry(620, y, 100, 24);
        AddCombo(3065 + k, true)->setGeometry(730, y, 160, 24);
    }
    label(QStringLiteral("明细实收合计"), QRect(1020, 510, 80, 24), 3031);
    AddEdit(3032, true)->setGeometry(1102, 510, 100, 24);
    auto *distribute = new QCheckBox(QStringLiteral("自动分配实收"), this);
    Place(distribute, 3033, QRect(1210, 510, 100, 24));
    connect(distribute, &QCheckBox::clicked, this, [this] { DistributePaid(); });
    // Used in strict mode alone, where Initialise shows them again.
    for (int id : {3031, 3032, 3033})
        m_controls.value(id)->hide();

    // The receipt's fields and its staff at the left, the remark, card and
    // discount fields beside them: each column laid out in a panel of its own.
    auto column = [this](const QRect &rect) {
        auto *panel = new QWidget(this);
        panel->setGeometry(rect);
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(4);
        grid->setColumnStretch(1, 1);
        return grid;
    };
    auto row = [](QGridLayout *grid, const QString &caption, QWidget *field, QWidget *beside = nullptr) {
        // An empty QGridLayout already reports one row, so the first field lands in row 1 and row
        // 0 stays empty without taking height. A field without a neighbour spans the last two
        // columns and so ends level with the buttons of the others.
        const int at = grid->rowCount();
        grid->addWidget(new QLabel(caption, grid->parentWidget()), at, 0);
        grid->addWidget(field, at, 1, 1, beside ? 1 : 2);
        if (beside)
            grid->addWidget(beside, at, 2);
    };
    QGridLayout *receipt = column(QRect(10, 330, 232, 192));
    row(receipt, QStringLiteral("票据号"), AddEdit(3041, true));
    auto *priced = new QDateEdit(this);
    priced->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_controls.insert(3042, priced);
    priced->setObjectName(QStringLiteral("3042"));
    row(receipt, QStringLiteral("划价日期"), priced);
    auto *charged = new QDateTimeEdit(this);
    charged->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_controls.insert(2213, charged);
    charged->setObjectName(QStringLiteral("2213"));
    row(receipt, QStringLiteral("收费日期"), charged);
    struct Field {
        int id;
        const char *label;
        int pick;
        int mask;
    };
    // A staff line pairs a combo with a button that picks from the staff of the given kind. Both
    // are registered by number because FillStaff and FillCashiers look them up later.
    for (const Field &field : {Field{3043, "医生", 3057, WORKER_SORT_DOCTOR},
                               Field{3044, "助理医生", 3058, WORKER_SORT_ASSISTANT_DOCTOR},
                               Field{3045, "护士", 3056, WORKER_SORT_NURSE}, Field{3060, "收款员", 3059, WORKER_SORT_CASHIER}}) {
        QComboBox *combo = AddCombo(field.id);
        auto *pick = new QPushButton(QStringLiteral("选"), this);
        pick->setObjectName(QString::number(field.pick));
        m_controls.insert(field.pick, pick);
        pick->setFixedWidth(26);
        row(receipt, QString::fromUtf8(field.label), combo, pick);
        PaymentControls::ConnectPick(pick, m_busSend, field.mask, combo);
    }

    QGridLayout *terms = column(QRect(260, 330, 242, 190));
    row(terms, QStringLiteral("备注"), AddCombo(3046, true));
    row(terms, QStringLiteral("提成"), AddEdit(3048));
    QPushButton *readCard = ChargeButton(2060, "读取", &CDlg_Charge::OnReadCard);
    readCard->setFixedWidth(44);
    row(terms, QStringLiteral("会员卡号"), AddEdit(3010), readCard);
    row(terms, QStringLiteral("优惠活动"), AddCombo(3021));
    row(terms, QStringLiteral("当前折扣"), AddEdit(3024, true));
    auto *note = new QLabel(this);
    // The card's state may run to two lines: wrapped in room kept for them, never cut.
    note->setWordWrap(true);
    note->setMinimumHeight(2 * note->fontMetrics().lineSpacing());
    note->setObjectName(QStringLiteral("3054"));
    m_controls.insert(3054, note);
    terms->addWidget(note, terms->rowCount(), 0, 1, 3);
    auto *discounts = new QHBoxLayout;
    discounts->addWidget(ChargeButton(3025, "查看折扣详情", &CDlg_Charge::OnShowDiscounts));
    discounts->addWidget(ChargeButton(3026, "取消当前折扣", &CDlg_Charge::OnCancelDiscount));
    terms->addLayout(discounts, terms->rowCount(), 0, 1, 3);
    // Nothing lies below the two columns: a taller font makes them taller, never squeezed.
    for (QGridLayout *grid : {receipt, terms}) {
        QWidget *panel = grid->parentWidget();
        // The heights given to column() are thus a minimum: the panel takes the layout's own
        // height when that is greater, and its width stays fixed.
        panel->resize(panel->width(), std::max(panel->height(), grid->sizeHint().height()));
    }
    label(QString(), QRect(1190, 360, 130, 24), 3052);
    label(QString(), QRect(510, 545, 500, 24), 3053)->setStyleSheet(QStringLiteral("color: red"));

    auto *cancelItem = new QPushButton(QStringLiteral("取消一项收费"), this);
    Place(cancelItem, 3202, QRect(1020, 420, 120, 28));
    connect(cancelItem, &QPushButton::clicked, this, [this] { OnCancelItem(); });
    auto *whole = new QPushButton(QStringLiteral("折"), this);
    Place(whole, 3030, QRect(1150, 420, 30, 28));
    connect(whole, &QPushButton::clicked, this, [this] { OnWholeDiscount(); });
    auto *save = new QPushButton(QStringLiteral("收  费"), this);
    Place(save, 1181, QRect(1020, 580, 120, 30));
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
    Place(cancel, 2, QRect(1150, 580, 120, 30));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a QDialog are auto-default, so Enter in an edit could otherwise press one of
    // these four, saving or closing the dialog by accident.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    cancelItem->setAutoDefault(false);
    whole->setAutoDefault(false);
    BuildItemControls();
}

QString CDlg_Charge::Text(int id) const { return ControlText(m_controls.value(id)); }

void CDlg_Charge::SetText(int id, const QString &text) { SetControlText(m_controls.value(id), text); }

// A long name in the header takes a smaller font rather than being cut; the
// whole name is its tooltip.
void CDlg_Charge::FitHeaderName()
{
    QWidget *label = Control(3040);
    const QString name = Text(3040);
    QFont font = label->font();
    // Relies on the font having a pixel size, as a font set in points reports -1 and would not
    // shrink. LoadReceipt sets 16 pixels just before the call, so at most six steps lead down to
    // the limit of 10; a name still too wide then is readable in the tooltip.
    while (font.pixelSize() > 10 && QFontMetrics(font).horizontalAdvance(name) > label->width())
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setToolTip(name);
}

// ---- services ---------------------------------------------------------------

bool CDlg_Charge::Right(int right) const { return CheckRight(m_busSend, right, false) != 0; }

QString CDlg_Charge::UserId() const
{
    QString id;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &id);
    return id;
}

QDateTime CDlg_Charge::Now() const
{
    return HostNow(m_busSend);
}

void CDlg_Charge::Refuse(const QString &text) { ShowMessageBox(text, QString::fromUtf8(kCaption)); }

// ---- opening ------------------------------------------------------------------

bool CDlg_Charge::Initialise()
{
    // Registered before the first early return; the destructor takes it back whichever way the
    // opening ends.
    m_module.SetChargeDialog(this);
    // Stays set until everything is loaded. After an early return it is not reset, but then
    // DoModal does not show the dialog.
    m_bInitialising = 1;

    // With a request the patient comes from it and just the name is looked up; otherwise the
    // patient selected in the program is taken.
    if (m_pRequest) {
        m_patient.id = QString::fromUtf8(m_pRequest->patientId ? m_pRequest->patientId : "");
        if (!m_patient.id.isEmpty()) {
            const QByteArray id = m_patient.id.toUtf8();
            BusSend<PM_PATIENT_GET_NAME>(m_busSend, id.constData(), &m_patient.name);
        }
    } else {
        GetSelectedPatient(m_busSend, &m_patient, true);
    }
    SetText(3040, m_patient.name);
    // Without a patient the opening ends silently. The checks from here on send the id over the
    // bus and need one.
    if (m_patient.id.isEmpty())
        return false;
    const QByteArray patientId = m_patient.id.toUtf8();

    // These checks concern new receipts; a stored one can still be opened for an archived patient.
    // Both flags start as false, so a question nobody answers refuses the charge.
    if (m_bNew) {
        bool active = false;
        BusSend<PM_PATIENT_IS_ACTIVE>(m_busSend, patientId.constData(), &active);
        if (!active) {
            Refuse(QStringLiteral("该患者档案已封存，不允许新增收费信息！"));
            return false;
        }
        // A refund is exempt: the patient need not have registered today to get money back.
        if (m_module.Parameters().mustLog != 0 && m_nType != kRefund) {
            bool visited = false;
            BusSend<PM_PATIENT_VISITED_TODAY>(m_busSend, patientId.constData(), &visited);
            if (!visited) {
                Refuse(QStringLiteral("患者今日未挂号，不能进行收费操作！"));
                return false;
            }
        }
    }

    // The parameter is a set of bits. With kManual the receipt number may be typed; without it a
    // new receipt shows a placeholder text in that field.
    const bool manualNumbers = (m_module.Parameters().code & CReceiptNumbering::kManual) != 0;
    static_cast<QLineEdit *>(Control(3041))->setReadOnly(!manualNumbers);
    // Must be known before LoadReceipt, where FillSearchBox prices the entries by this level.
    int32_t level = 0;
    BusSend<PM_PATIENT_GET_FEE_TYPE>(m_busSend, 0, &level);
    m_nPriceLevel = level;

    const QDateTime now = Now();
    // Everything below that reads m_receipt for a stored receipt, such as its number, date and
    // type, depends on this having filled it.
    if (!ReadStored(now))
        return false;
    QDate pricingDate = now.date();
    if (m_bNew) {
        m_receipt.SetClient(m_patient.id);
        // The doctor set here is the one FillStaff selects later. Without a request the patient's
        // last doctor is proposed, except for a quick charge, which starts without one.
        if (m_pRequest)
            m_receipt.SetServer(QString::fromUtf8(m_pRequest->doctorId ? m_pRequest->doctorId : ""));
        else if (m_nType != kQuick) {
            m_receipt.SetServer(SelectedPatientLastDoctor(m_busSend));
        }
        if (!manualNumbers)
            SetText(3041, QStringLiteral("自动编号"));
    } else {
        // This does not stop the opening: the receipt is shown, and LoadReceipt disables the
        // buttons that would change it.
        if (m_reversed)
            Refuse(QStringLiteral("该收费已有退费申请，无法修改! 请先审核退费申请！"));
        SetText(3041, m_receipt.GetFid());
        const QString date = m_receipt.GetDate();
        // The stored date is eight digits, "20240531" for 31 May 2024. Another length, or an
        // impossible day such as "20240231", is reported and leaves today's date in place.
        if (date.length() != 8) {
            Refuse(QStringLiteral("收费日期格式不正确，取当前日期！"));
        } else {
            const QDate parsed = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
            if (parsed.isValid())
                pricingDate = parsed;
            else
                Refuse(QStringLiteral("收费日期解析不正确，取当前日期！"));
        }
        // Replaces the type the constructor assumed. It has to happen before the tabs are made and
        // the receipt is loaded, as both choose by type.
        m_nType = m_receipt.GetType();
    }
    AttachAmountRules();

    auto *priced = static_cast<QDateEdit *>(Control(3042));
    priced->setDate(pricingDate);
    priced->setEnabled(Right(kRightEditDate));
    auto *charged = static_cast<QDateTimeEdit *>(Control(2213));
    // A stored time that cannot be parsed hides the field, so that no made-up time is shown.
    const QDateTime chargeTime = StoredChargeTime(m_receipt, m_bNew, now);
    if (chargeTime.isValid()) {
        charged->setDateTime(chargeTime);
        charged->setEnabled(Right(kRightEditDate));
    } else {
        charged->hide();
    }

    // Strict mode works with payments per line: the amount due and the debt repaid can no longer
    // be typed, and tabs switch between this receipt's lines, the open debts and the debts it
    // repaid.
    if (m_strict) {
        static_cast<QLineEdit *>(Control(3002))->setReadOnly(true);
        static_cast<QLineEdit *>(Control(3003))->setReadOnly(true);
        m_tab = new QTabBar(this);
        Place(m_tab, 3203, QRect(510, 16, 490, 30));
        m_tab->addTab(QStringLiteral("本单收费"));
        // A tab is told apart by its data, not by its index: 0 for the lines, 2 for the open
        // debts, 1 for the debts repaid. The data need not equal the position, as the open debts
        // sit at index 1.
        m_tab->setTabData(0, 0);
        if (m_nType == 0 || m_nType == kRefund) {
            m_tab->setTabData(m_tab->addTab(QStringLiteral("未还欠费")), 2);
            if (!m_bNew)
                m_tab->setTabData(m_tab->addTab(QStringLiteral("本单所还欠费")), 1);
        }
        m_tab->setCurrentIndex(0);
        // Connected after the tabs are in place, so adding them does not call OnTabChanged while
        // the debt grids are still missing. CreateDebtGrids calls it once itself.
        connect(m_tab, &QTabBar::currentChanged, this, [this] { OnTabChanged(); });
        for (int id : {3031, 3032, 3033})
            Control(id)->show();
        static_cast<QCheckBox *>(Control(3033))->setChecked(true);
    }
    if (!Right(kRightEditDiscount))
        Control(3030)->hide();

    // The grids and the search box are created in here, so the rights can be applied only
    // afterwards.
    LoadReceipt();
    ApplyRights();
    static_cast<QRadioButton *>(Control(m_nChargeMode == 0 ? 3049 : 3050))->setChecked(true);
    m_bInitialising = 0;
    return true;
}

// ---- loading ------------------------------------------------------------------

// The time the receipt was charged: now for a new or unpaid one; invalid
// when the stored time is not one.
QDateTime CDlg_Charge::StoredChargeTime(CReceiptRecord &receipt, bool isNew, const QDateTime &now)
{
    if (isNew || receipt.GetIspayed() == 0)
        return now;
    return QDateTime::fromString(receipt.GetOperTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Everything the dialog reads of the receipts, read on a worker while the
// window shows the wait: a table another client holds must not freeze the
// program. False (and said) when the dialog must not open.
bool CDlg_Charge::ReadStored(const QDateTime &now)
{
    const QString receiptId = m_receipt.GetId();
    // A stored receipt is left out of the open debts and of the earlier balance, or it would be
    // counted as its own past. For a new one there is nothing to leave out.
    const QString excluded = m_bNew ? QString() : receiptId;
    const QString requestedServer = m_receipt.GetServer();
    CReceiptRecord stored;
    auto found = ReceiptQueries::Found::Row;
    bool reversed = false;
    std::optional<double> balance;
    // The two lists start as present but empty, so a read that is skipped outside strict mode
    // passes the final check. The balance starts unset because it is read in every case, and a
    // missing value must mean failure.
    std::optional<QList<ReceiptQueries::DebtLine>> debts = QList<ReceiptQueries::DebtLine>();
    std::optional<QList<ReceiptQueries::RepaidLine>> repaid = QList<ReceiptQueries::RepaidLine>();
    // Runs on the worker, so it touches no widget. It writes to the locals and to m_lines, and the
    // members are filled from the locals after Run has returned.
    const auto read = [&] {
        CRecordsetLease lease(m_busSend);
        if (!lease)
            return false;
        IDbRecordset *rs = lease.Get();
        if (!m_bNew) {
            found = ReceiptQueries::ReadReceipt(rs, receiptId, stored);
            // A receipt that does not exist still counts as a finished read, so that the user is
            // told it was not found and not that the database is busy. Other results than a row or
            // none are failures.
            if (found != ReceiptQueries::Found::Row)
                return found == ReceiptQueries::Found::None;
            reversed = HistoryQueries::HasOpenReversal(rs, receiptId);
            if (!ReceiptQueries::LoadDetails(rs, receiptId, m_lines))
                return false;
            if (m_strict)
                repaid = ReceiptQueries::Repayments(rs, receiptId);
        }
        // Uses the record just read, since m_receipt is not replaced until the worker is done. The
        // debts are asked for as of the day of charging, or as of today when that time is
        // unreadable.
        const QDateTime chargeTime = StoredChargeTime(stored, m_bNew, now);
        if (m_strict)
            debts = ReceiptQueries::OpenDebts(rs, m_patient.id, excluded,
                                              (chargeTime.isValid() ? chargeTime : now).toString(QStringLiteral("yyyy-MM-dd")));
        balance = ReceiptQueries::PriorBalance(rs, m_patient.id, excluded);
        return balance && debts && repaid;
    };
    CSaveWait wait(this, m_busSend);
    wait.SetReading();
    if (!wait.Run(read)) {
        Refuse(QStringLiteral("收费信息读取失败（数据库繁忙或无法连接），收费窗口没有打开，请稍后重试！"));
        return false;
    }
    if (found == ReceiptQueries::Found::None) {
        Refuse(QStringLiteral("意外: 无法找到该收费对象!"));
        return false;
    }
    if (!m_bNew) {
        // The stored record replaces m_receipt whole, including the doctor the request had put
        // there, so that doctor is set again and wins over the stored one.
        m_receipt = stored;
        if (m_pRequest)
            m_receipt.SetServer(requestedServer);
    }
    m_reversed = reversed;
    m_dPriorBalance = *balance;
    m_debtsAtLoad = *debts;
    m_repaidAtLoad = *repaid;
    return true;
}

// Fills the window in an order the steps depend on: the items grid before its rows and before the
// search box, which takes its width from it; the card before its discounts; the sums at the very
// end.
void CDlg_Charge::LoadReceipt()
{
    QFont bold(QStringLiteral("宋体"));
    bold.setPixelSize(16);
    bold.setBold(true);
    // The name must have its final font before FitHeaderName measures it.
    for (int id : {3027, 3028, 3040})
        Control(id)->setFont(bold);
    FitHeaderName();
    auto *root = new QTreeWidgetItem(m_tree, QStringList(QStringLiteral("所有收费类别")));
    if (m_nType == 0)
        new QTreeWidgetItem(root, QStringList(QStringLiteral("收费组合")));
    LoadCategoryTree(root, QString());
    root->setExpanded(true);

    const QRect query = Control(3125)->geometry();
    const QRect remark = Control(2091)->geometry();
    m_gridStandards = new CGridCtrl(1, 2, 1, 0);
    // Fills the gap between two labels. The query label ends at y 66 and the remark label starts
    // at 290, so the grid starts at 74 and is 214 high, which ends it just above the remark.
    m_gridStandards->Create(QRect(query.left(), query.bottom() + 8, 245, remark.top() - query.bottom() - 10), this,
                            20005);
    m_gridStandards->setObjectName(QStringLiteral("20005"));
    m_controls.insert(20005, m_gridStandards);
    const ListGridColumn standards[] = {{"项目名称", 165}, {"单价(元)", 70}};   // within the grid's 245
    ListGrid::Setup(m_gridStandards, nullptr, standards);
    m_gridStandards->SetDefCellHeight(18);
    m_gridStandards->SetHeaderSort(true);
    connect(m_gridStandards, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) { OnStandardsNotify(nm); });

    FillStaff();
    FillCashiers();
    FillPaymentRows();
    CreateItemsGrid();

    // The total before discounts, summed up from the lines, which ShowLoadedAmounts compares with
    // the total stored in the receipt.
    double loadedTotal = 0;
    if (!m_bNew) {
        for (CDetailRecord *line : m_lines.List()) {
            AddDetailRow(*line);
            loadedTotal += line->GetQuantity() * line->GetPrice();
        }
    } else if (m_pRequestItems) {
        for (const CHARGE_REQUEST_ITEM &item : *m_pRequestItems) {
            AddRequestRow(item);
            // A negative amount means that the request gave none: with a price of 50 and a
            // quantity of 3 it becomes 150. AddRequestRow applies the same rule to the row, and
            // the two must agree.
            loadedTotal += item.amount < 0 ? item.price * item.quantity : item.amount;
        }
    }
    m_gridItems->SetEditable(true);
    SetItemColumnRules();

    if (m_strict)
        CreateDebtGrids();
    LoadCard();
    m_dFactCardAtLoad = m_receipt.GetFactCard();
    FillTerms(static_cast<QComboBox *>(Control(3046)), kRemarkTerms, false);
    FillSearchBox();
    ShowLoadedAmounts(loadedTotal);

    // A cancelled receipt, or one with an open refund request, can be looked at but not saved,
    // switched between the modes or have a line cancelled.
    if (m_receipt.GetIscancel() != 0 || m_reversed) {
        for (int id : {1181, 3049, 3050, 3202})
            Control(id)->setEnabled(false);
    }
    // Request rows arrive at full price, so the discounts of the card LoadCard found are applied
    // now and the totals worked out again.
    if (m_bNew && m_pRequestItems) {
        ApplyCardDiscounts();
        RecalcTotals();
    }
    // Last, because it needs the rows, the debt grids and the loaded amounts. A stored receipt
    // keeps the sums it was saved with.
    if (m_bNew && m_strict) {
        SumLinePayments();
        SumRepayments();
    }
}

void CDlg_Charge::FillStaffCombo(int id, WORKER_LIST &list, const QString &selectedId, bool withNone,
                                 const QString &alsoName)
{
    PaymentControls::FillStaffCombo(static_cast<QComboBox *>(Control(id)), list, selectedId, withNone, alsoName);
}

void CDlg_Charge::FillStaff()
{
    const bool forEntry = m_bNew && m_nType != kRefund;
    // The message is chosen at run time and BusSend takes it as a template argument, so the bus
    // function is called directly with the list's address as a number. A new charge asks for the
    // list meant for entry; a stored receipt or a refund asks for the active staff.
    m_busSend(forEntry ? PM_STAFF_LIST_FOR_ENTRY : PM_STAFF_LIST_ACTIVE, WORKER_SORT_DOCTOR,
              reinterpret_cast<intptr_t>(&m_doctors));
    FillStaffCombo(3043, m_doctors, m_receipt.GetServer(), m_nType == kQuick,
                   m_nType == kRegistration ? QStringLiteral("挂号费") : QString());
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_ASSISTANT_DOCTOR, &m_assistants);
    FillStaffCombo(3044, m_assistants, m_receipt.GetAssistServer(), true);
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_NURSE, &m_nurses);
    FillStaffCombo(3045, m_nurses, m_receipt.GetBusiness(), true);
}

void CDlg_Charge::FillCashiers()
{
    PaymentControls::FillCashiers(m_busSend, static_cast<QComboBox *>(Control(3060)), Control(3059), m_cashiers,
                                  m_receipt.GetReceiver(), Right(kRightPickCashier), UserId());
}

void CDlg_Charge::FillPaymentRows()
{
    for (int k = 0; k < 3; ++k) {
        PaymentControls::FillMethods(static_cast<QComboBox *>(Control(3062 + k)), m_module.Cache());
        // Called explicitly because filling a combo need not change its index, in which case no
        // signal would bring the row's other fields in line.
        OnPayMethodChanged(k);
    }
    auto *bankNotes = static_cast<QComboBox *>(Control(3061));
    bankNotes->clear();
    FillTerms(bankNotes, kBankNoteTerms, true);
}

PaymentControls::PaymentRow CDlg_Charge::PaymentRow(int k) const
{
    return {static_cast<QComboBox *>(Control(3062 + k)), Control(3068 + k), static_cast<QComboBox *>(Control(3065 + k))};
}

void CDlg_Charge::FillTerms(QComboBox *combo, int termClass, bool emptyFirst)
{
    PaymentControls::FillTerms(m_busSend, combo, termClass, emptyFirst);
}

void CDlg_Charge::CreateItemsGrid()
{
    // The columns kFact and kMark exist in strict mode only, so code touching them has to check
    // m_strict or the column count first.
    const int columns = m_strict ? 12 : 10;
    m_gridItems = new CGridCtrl(1, columns, 1, 0);
    m_itemsMgr = new CGridMgr;
    m_itemsMgr->SetGridCtrl(m_gridItems);
    m_gridItems->SetGridMgr(m_itemsMgr);
    m_itemsMgr->SetGridStyle(2);
    m_gridItems->Create(QRect(QPoint(510, 45), QPoint(1310, 315)), this, 2121);
    m_gridItems->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_gridItems);
    m_gridItems->SetBkColor(Qt::white);
    m_gridItems->SetListMode(true);
    for (int col = 0; col < columns; ++col) {
        m_gridItems->SetItemText(0, col, QString::fromUtf8(kItemColumns[col].header));
        m_gridItems->SetColumnWidth(col, kItemColumns[col].width);
        m_gridItems->SetItemFormat(0, col, 5);
    }
    m_gridItems->SetRowHeight(0, 40);
    m_gridItems->SetDefCellHeight(27);
    m_gridItems->SetWidenCutColumns();
    connect(m_gridItems, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) { OnItemsNotify(nm); });
}

void CDlg_Charge::SetCellEditable(CGridCtrl *grid, int row, int column, bool editable)
{
    // Clears the read-only bit and sets it again where needed, leaving the cell's other state bits
    // alone. The background follows the state, so the user sees which cells can be changed.
    const unsigned state = grid->GetItemState(row, column) & ~GVIS_READONLY;
    grid->SetItemState(row, column, editable ? state : state | GVIS_READONLY);
    grid->SetItemBkColour(row, column, editable ? kEditable : QColor(Qt::white));
}

// Beside its text a cell carries a hidden name, and the row keeps the rest of the record there:
// the line's id in kName, its finance in kUnit, its number in kPrice, its real name in kQuantity,
// its alias in kAmount and the standard's id in kLock. The real name needs a place of its own
// because the first cell may show the alias. AddRequestRow fills the same places as far as a
// request has the values.
void CDlg_Charge::AddDetailRow(CDetailRecord &line)
{
    CGridCtrl *grid = m_gridItems;
    const int row = grid->InsertRow(line.GetShowName(m_module.Options().bShowAlias));
    grid->SetRowHeight(row, 27);
    const int flags = line.GetBBlock();
    const double after = line.GetDiscountFee();
    grid->SetCellName(row, kName, line.GetId());
    grid->SetItemText(row, kUnit, line.GetUnit());
    grid->SetCellName(row, kUnit, line.GetFinance());
    grid->SetItemText(row, kPrice, Number(line.GetPrice(), 2));
    grid->SetCellName(row, kPrice, line.GetNo());
    grid->SetItemText(row, kQuantity, Number(line.GetQuantity(), 0));
    grid->SetCellName(row, kQuantity, line.GetName());
    grid->SetItemData(row, kQuantity, 0);
    grid->SetItemText(row, kAmount, Number(line.GetFee(), 2));
    grid->SetCellName(row, kAmount, line.GetAlias());
    grid->SetItemText(row, kRatio, Number(line.GetRatio(), 0));
    grid->SetCellName(row, kRatio, line.GetFinance2());
    // The discount is not stored but worked out: a fee of 200 with 180 after discount shows 20.00.
    grid->SetItemText(row, kDiscount, Number(line.GetFee() - after, 2));
    grid->SetCellName(row, kDiscount, Number(line.GetDebt(), 2));
    // The line's flags travel with the row as the data of this cell, and AddRequestRow puts its
    // flags in the same place.
    grid->SetItemData(row, kDiscount, flags);
    grid->SetItemText(row, kAfter, Number(after, 2));
    grid->SetCellName(row, kAfter, Number(after, 2));
    grid->SetCellType<CGridCellCheck>(row, kLock)->SetCheck((flags & (kLocked | kNoDiscount)) != 0);
    grid->SetCellName(row, kLock, line.GetStdid());
    const QString tooth = line.GetDescription();
    // Empty text or tooth positions get a cell for picking teeth; other text stays in a plain
    // cell, where it is shown as it was stored. The type is set before the text is filled in.
    if (IsToothText(tooth)) {
        auto *cell = grid->SetCellType<CGridCellTeech>(row, kTooth);
        if (m_module.Parameters().stdRight != 0)
            cell->SetValidPos(m_module.Cache().GetStdRightTeeth(line.GetStdid()));
    }
    grid->SetItemText(row, kTooth, tooth);
    grid->SetCellName(row, kTooth, tooth);
    if (m_strict) {
        grid->SetItemText(row, kFact, Number(line.GetFactPay(), 2));
        grid->SetCellName(row, kFact, Number(line.GetFactPay(), 2));
        // The tick also shows for a line with kNoDebt, but the cell's data keeps just the kMarked
        // bit, so a tick coming from kNoDebt can be told from a real mark.
        grid->SetCellType<CGridCellCheck>(row, kMark)->SetCheck((flags & (kMarked | kNoDebt)) != 0);
        grid->SetItemData(row, kMark, flags & kMarked);
    }

    // A line whose debt was repaid later stays as it was stored.
    const bool repaid = line.GetDebt() > 0;
    const bool amountRight = Right(kRightEditAmount);
    const bool discountRight = Right(kRightEditDiscount);
    SetCellEditable(grid, row, kName, false);
    SetCellEditable(grid, row, kUnit, false);
    // The flags close different cells. kPriceFixed shuts the price, kByTeeth the quantity,
    // kNoDiscount the amount, the three discount cells and the lock, and kFixed the price,
    // quantity, amount and tooth positions. The amount and the discount cells also need the user's
    // right.
    SetCellEditable(grid, row, kPrice, !repaid && !(flags & (kPriceFixed | kFixed)));
    SetCellEditable(grid, row, kQuantity, !repaid && !(flags & (kFixed | kByTeeth)));
    SetCellEditable(grid, row, kAmount, !repaid && amountRight && !(flags & (kFixed | kNoDiscount)));
    for (int col : {kRatio, kDiscount, kAfter})
        SetCellEditable(grid, row, col, !repaid && discountRight && !(flags & kNoDiscount));
    SetCellEditable(grid, row, kLock, !repaid && !(flags & kNoDiscount));
    SetCellEditable(grid, row, kTooth, !repaid && !(flags & kFixed));
    if (m_strict) {
        SetCellEditable(grid, row, kFact, !repaid);
        SetCellEditable(grid, row, kMark, !repaid);
    }
}

void CDlg_Charge::AddRequestRow(const CHARGE_REQUEST_ITEM &item)
{
    QString alias = item.alias;
    QString category = item.category;
    // Alias and category are taken from the catalogue when the standard is found there, and from
    // the request otherwise.
    if (CStandardRecord *standard = m_module.Standards().FindStandard(item.stdid)) {
        alias = standard->GetAlias();
        category = standard->GetCategory();
    }
    const bool useAlias = m_module.Options().bShowAlias && !alias.isEmpty();
    CGridCtrl *grid = m_gridItems;
    const int row = grid->InsertRow(useAlias ? alias : item.name);
    grid->SetRowHeight(row, 27);
    const double amount = item.amount < 0 ? item.price * item.quantity : item.amount;
    // The same hidden names as in AddDetailRow, so both kinds of row can be read alike. No id is
    // set in kName, because the line comes from a request and not from a stored record.
    grid->SetCellName(row, kQuantity, item.name);
    grid->SetCellName(row, kAmount, alias);
    grid->SetCellName(row, kUnit, category);
    grid->SetCellName(row, kRatio, item.finance2);
    grid->SetCellName(row, kLock, item.stdid);
    grid->SetCellName(row, kTooth, item.tooth);
    grid->SetItemText(row, kUnit, item.unit);
    grid->SetItemText(row, kPrice, Number(item.price, 2));
    grid->SetItemText(row, kQuantity, Number(item.quantity, 0));
    grid->SetItemText(row, kAmount, Number(amount, 2));
    // The row starts without a discount, at 100 percent, so the amount after discount equals the
    // amount. LoadReceipt applies the card's discounts once the rows are in.
    grid->SetItemText(row, kRatio, QStringLiteral("100"));
    grid->SetItemText(row, kDiscount, QStringLiteral("0"));
    grid->SetItemText(row, kAfter, Number(amount, 2));
    // Price and quantity were decided by whoever sent the request, so the row is flagged as fixed
    // in both respects.
    grid->SetItemData(row, kDiscount, kFixed | kPriceFixed);
    grid->SetCellType<CGridCellCheck>(row, kLock);
    grid->SetCellType<CGridCellTeech>(row, kTooth);
    grid->SetItemText(row, kTooth, item.tooth);
    if (m_strict) {
        grid->SetCellType<CGridCellCheck>(row, kMark);
        grid->SetItemData(row, kMark, 0);
    }
    const bool discountRight = Right(kRightEditDiscount);
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        // Only the discount cells, given the right, and the mark can be changed. In the ten-column
        // grid the loop ends before kMark, so that part of the condition has no effect there.
        const bool editable = ((col == kRatio || col == kDiscount || col == kAfter) && discountRight) || col == kMark;
        SetCellEditable(grid, row, col, editable);
    }
}

void CDlg_Charge::CreateDebtGrids()
{
    // Both grids take the rectangle of the items grid and lie over it; the tabs decide which of
    // the three is seen.
    const QRect rect = m_gridItems->geometry();
    m_gridDebts = new CGridCtrl(1, 7, 1, 0);
    m_gridDebts->Create(rect, this, 3000, false);
    m_gridDebts->setObjectName(QStringLiteral("3000"));
    m_controls.insert(3000, m_gridDebts);
    ListGrid::SetHeader(m_gridDebts, kDebtColumns);
    m_gridDebts->SetDefCellHeight(27);
    m_gridDebts->SetColumnAmountRule(4, AmountRule::Payment());   // what is repaid now
    m_gridRepaid = new CGridCtrl(1, 3, 1, 0);
    m_gridRepaid->Create(rect, this, 3001, false);
    m_gridRepaid->setObjectName(QStringLiteral("3001"));
    m_controls.insert(3001, m_gridRepaid);
    ListGrid::SetHeader(m_gridRepaid, kRepaidColumns);
    m_gridRepaid->SetDefCellHeight(27);
    m_gridRepaid->SetEditable(false);
    connect(m_gridDebts, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) { OnDebtsNotify(nm); });

    for (const ReceiptQueries::DebtLine &debt : std::as_const(m_debtsAtLoad)) {
        const int row = m_gridDebts->InsertRow(debt.date);
        m_gridDebts->SetItemText(row, 1, debt.fid);
        m_gridDebts->SetItemText(row, 2, debt.name);
        m_gridDebts->SetItemText(row, 3, FormatAmount(debt.outstanding));
        m_gridDebts->SetItemText(row, 4, QStringLiteral("0.00"));
        m_gridDebts->SetCellType<CGridCellCheck>(row, 5);
        // Stored as hidden names in column order, detail id in column 0 up to finance2 in column
        // 6, so a repayment can be built from the row alone. The order must match whatever reads
        // the names back.
        const QString keys[] = {debt.detailId, debt.category, debt.finance, debt.alias,
                                debt.name,     debt.receiptId, debt.finance2};
        for (int col = 0; col < 7; ++col) {
            m_gridDebts->SetCellName(row, col, keys[col]);
            // Only the amount repaid now and the tick beside it can be changed; the debt itself is
            // fixed.
            SetCellEditable(m_gridDebts, row, col, col == 4 || col == 5);
        }
    }
    if (!m_bNew) {
        for (const ReceiptQueries::RepaidLine &paid : std::as_const(m_repaidAtLoad)) {
            const int row = m_gridRepaid->InsertRow(paid.fid);
            m_gridRepaid->SetItemText(row, 1, paid.name);
            m_gridRepaid->SetItemText(row, 2, FormatAmount(paid.factPay));
            m_gridRepaid->SetCellName(row, 0, paid.id);
            m_gridRepaid->SetCellName(row, 1, paid.detailId);
        }
    }
    // No tab has been switched yet, so no signal has come; this call brings the grids in line with
    // the current tab.
    OnTabChanged();
}

void CDlg_Charge::LoadCard()
{
    m_card = CARD_CONTEXT{};
    m_card.planName = QString::fromUtf8(kNone);
    // A new charge looks for the patient's card and shows the plan found, or "无" when the context
    // comes back unchanged. A stored receipt or a refund shows the plan written in the receipt and
    // has the card module reopen that receipt's usage by its id.
    if (m_bNew && m_nType != kRefund) {
        BusSend<PM_CARD_FIND_FOR_PATIENT>(m_busSend, &m_patient.id, &m_card);
        SetText(3024, m_card.planName);
    } else {
        SetText(3024, m_receipt.GetPlan());
        m_card.receipt = m_receipt.GetId();
        BusSend<PM_CARD_REOPEN_RECEIPT>(m_busSend, &m_card, 0);
    }
    SetText(3010, m_card.cardCode);
    SetText(3054, m_card.statusText);

    constexpr int kPromotionType = 11;
    BusSend<PM_CARD_LIST_PROMOTIONS>(m_busSend, kPromotionType, &m_promotions);
    auto *combo = static_cast<QComboBox *>(Control(3021));
    for (CARD_CONTEXT *promotion : m_promotions) {
        // The entry keeps a bare pointer to the promotion, which stays valid because m_promotions
        // is released in the destructor only. Empty places in the list are skipped.
        if (promotion)
            combo->addItem(promotion->planName, QVariant::fromValue(static_cast<void *>(promotion)));
    }
    // Adding the first entry selects it, so the selection is cleared: a promotion has to be chosen
    // by the user.
    combo->setCurrentIndex(-1);
}

void CDlg_Charge::FillSearchBox()
{
    // Starts beside the query label and ends short of the items grid: the label ends at x 289 and
    // the grid starts at 510, which gives 290 and a width of 215. The items grid must therefore
    // exist already.
    const QRect query = Control(3125)->geometry();
    m_search = new CPindlow(this);
    // As wide as the room left of the items grid.
    m_search->Create(QRect(query.right() + 1, query.top() - 5, m_gridItems->x() - query.right() - 6, 24), this, 2000);
    m_search->setObjectName(QStringLiteral("2000"));
    m_controls.insert(2000, m_search);
    // The positions count the parts of the text built below: 1 name, 2 category, 3 price, 4 spell,
    // 5 number, 6 id. The search order 4|1|5|2 thus means spell, name, number, category, and the
    // three widths belong to the first three parts. A change to that text has to be matched here.
    m_search->SetNumOfReturn(6);
    m_search->SetListHeightWidth(400, 600);
    m_search->SetWidthString(QStringLiteral("350|150|100"));
    m_search->SetSearchOrder(QStringLiteral("4|1|5|2"));
    connect(m_search, &CPindlow::pindlowSelect, this,
            [this](int id, const QString &value) { OnSearchPicked(id, value); });

    const bool stdRight = m_module.Parameters().stdRight != 0;
    QList<CStandardRecord *> &standards = m_module.Standards().GetStandards();
    for (CCategoryRecord *category : m_module.Cache().GetCategories(true)) {
        const int kind = category->GetType();
        // Categories of type -1 are left out. A registration or a quick charge offers just the
        // categories of its own type, while the other receipt types offer all the rest.
        if (kind == -1 || ((m_nType == kRegistration || m_nType == kQuick) && kind != m_nType))
            continue;
        const QString categoryId = category->GetId();
        for (CStandardRecord *standard : standards) {
            // The list follows the order of the categories, with the standards of each in turn.
            // When rights on standards are in force, those the user has no right to are not
            // offered.
            if (standard->GetCategory() != categoryId || (stdRight && !m_module.Cache().HasStdRight(standard->GetId())))
                continue;
            m_search->AddString(QStringLiteral("%1|%2|￥%3|%4|%5|%6")
                                    .arg(standard->GetName(), category->GetName(),
                                         Number(standard->GetPriceByLevel(m_nPriceLevel), 2), standard->GetSpell(),
                                         standard->GetNo(), standard->GetId()));
        }
    }
}

void CDlg_Charge::SelectNote(QComboBox *combo, const QString &note) { PaymentControls::SelectNote(combo, note); }

void CDlg_Charge::ShowLoadedAmounts(double loadedTotal)
{
    const double feeTotal = m_receipt.GetFeeTotal();
    // Shows the larger of the two totals: lines worth 200 against a stored 180 show 200, lines
    // worth 150 show the stored 180. When the lines add up to 0, the stored total stands.
    SetAmount(3017, loadedTotal != 0 && loadedTotal > feeTotal ? loadedTotal : feeTotal);
    SetAmount(3002, m_receipt.GetFeeNeed());
    // A negative balance is a debt: -120 appears as 120.00 both as the old debt and as the amount
    // proposed for repayment.
    if (m_dPriorBalance < 0) {
        SetAmount(3019, -m_dPriorBalance);
        SetAmount(3003, -m_dPriorBalance);
    }
    // The balance after this receipt: 300 paid of 500 due with an earlier balance of -50 gives
    // -250.
    SetAmount(3029, m_receipt.GetFeeFact() - m_receipt.GetFeeNeed() + m_dPriorBalance);
    if (m_bNew)
        return;

    // Overwrites the proposal made above, since a stored receipt must show what was repaid with it
    // and not what is owed now.
    SetAmount(3003, m_receipt.GetPayBefore());
    SetAmount(3005, m_receipt.GetFactCash());
    SetAmount(3004, m_receipt.GetFactCard());
    SetAmount(3055, m_receipt.GetFactBonus());
    SetAmount(3007, m_receipt.GetFactCreditcard());
    SelectNote(static_cast<QComboBox *>(Control(3061)), m_receipt.GetBanknote());
    const PaymentControls::PaymentRow rows[] = {PaymentRow(0), PaymentRow(1), PaymentRow(2)};
    PaymentControls::ShowRows(m_busSend, m_module.Cache(), m_receipt, rows);
    SetAmount(3048, m_receipt.GetDividend());
    SetText(3046, m_receipt.GetNote());
    SetAmount(3028, m_receipt.GetFeeFact());
    // What the patient had to pay in total: the amount due for this receipt plus the old debt
    // repaid with it.
    SetAmount(3027, m_receipt.GetFeeNeed() + m_receipt.GetPayBefore());
    // 500 before and 450 after discount show 50. A zero or negative difference leaves the field as
    // it is.
    const double discount = m_receipt.GetFeeTotal() - m_receipt.GetFeeNeed();
    if (discount > 0)
        SetAmount(3018, discount);
}

void CDlg_Charge::OnItemsNotify(const NM_GRIDVIEW &nm)
{
    // Just a finished edit and a click are acted on; the grid's other notices are ignored.
    // OnDebtsNotify sorts its notices in the same way.
    if (nm.code == GVN_ENDLABELEDIT)
        OnItemEndEdit(nm.iRow, nm.iColumn);
    else if (nm.code == NM_CLICK)
        OnItemsGridClick(nm.iRow, nm.iColumn);
}

void CDlg_Charge::OnDebtsNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code == GVN_ENDLABELEDIT)
        OnDebtEndEdit(nm.iRow, nm.iColumn);
    else if (nm.code == NM_CLICK)
        OnDebtsGridClick(nm.iRow, nm.iColumn);
}
