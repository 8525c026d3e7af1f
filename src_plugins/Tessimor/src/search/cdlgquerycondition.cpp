// Layout and checks of the card search conditions.
#include "cdlgquerycondition.h"

#include "asktext.h"
#include "hostnow.h"
#include "messagebox.h"
#include "pindlow.h"
#include "plancache.h"
#include "selectedpatient.h"
#include "systemtexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds the card search dialog in code, lets the user narrow the cards by holder, dates, number
// and type, and turns the choices into a CardSearch on OK. Controls are named after numeric ids,
// and the lookup functions find them again by those names. The constructor builds the controls
// before it fills the types and sets the default holder. Accepting checks the holder first, then
// copies the remaining conditions and closes the dialog.
constexpr int kEveryHolder = 2158;
constexpr int kCurrentHolder = 2159;
constexpr int kPickedHolder = 2160;
constexpr int kOpenRange = 2162;
constexpr int kLastRange = 2163;
constexpr int kQueryPatientSearch = 3104;
constexpr int kPlanTypeCard = 10;

// The runner is a function-local static, so it exists by the time SetRunner or Run first needs it,
// whatever the start-up order.
CDlgQueryCondition::Runner &QueryConditionRunner()
{
    static CDlgQueryCondition::Runner runner;
    return runner;
}

} // namespace

// Replaces the runner for all dialogs of this class; passing an empty function brings back the
// normal exec.
void CDlgQueryCondition::SetRunner(Runner runner)
{
    QueryConditionRunner() = std::move(runner);
}

CDlgQueryCondition::CDlgQueryCondition(PFN_BUS_SEND busSend, CPlanCache &cache, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    BuildControls();
    FillTypes();
    PATIENT_ID_NAME current;
    // Used only for the label. TakeHolder asks for the selected patient again on OK, so the search
    // follows the selection at that moment.
    if (GetSelectedPatient(m_busSend, &current, false))
        m_currentName->setText(current.name);
    HolderRadio(kEveryHolder)->setChecked(true);
    // setChecked does not emit clicked, so the patient search must be enabled or disabled by hand
    // this once.
    ChooseHolder();
}

// With a runner set, no modal loop starts: the runner receives the finished dialog and its return
// value becomes the result.
int CDlgQueryCondition::Run()
{
    return QueryConditionRunner() ? QueryConditionRunner()(*this) : exec();
}

void CDlgQueryCondition::BuildControls()
{
    setWindowTitle(QStringLiteral("查找会员卡"));
    auto *top = new QVBoxLayout(this);
    auto *holderBox = new QGroupBox(QStringLiteral("持卡人范围"), this);
    auto *holders = new QVBoxLayout(holderBox);
    auto *radios = new QHBoxLayout;
    const struct {
        int id;
        const char *text;
    } radioTexts[] = {{kEveryHolder, "全部"}, {kCurrentHolder, "当前患者"}, {kPickedHolder, "指定患者"}};
    // The three radios share holderBox as parent, which makes Qt keep them mutually exclusive
    // without a button group.
    for (const auto &r : radioTexts) {
        auto *radio = new QRadioButton(QString::fromUtf8(r.text), holderBox);
        // This name is the key HolderRadio searches for: id 2158 becomes "radio2158". Changing the
        // pattern here alone would make the lookup return null.
        radio->setObjectName(QStringLiteral("radio%1").arg(r.id));
        connect(radio, &QRadioButton::clicked, this, &CDlgQueryCondition::ChooseHolder);
        radios->addWidget(radio);
    }
    m_currentName = new QLabel(holderBox);
    m_currentName->setObjectName(QStringLiteral("static2161"));
    radios->addWidget(m_currentName);
    holders->addLayout(radios);
    auto *pickRow = new QHBoxLayout;
    pickRow->addWidget(new QLabel(QStringLiteral("快捷查找患者"), holderBox));
    m_patientSearch = new CPindlow;
    m_patientSearch->Create(QRect(0, 0, 100, 22), holderBox, kQueryPatientSearch);
    m_patientSearch->setObjectName(QStringLiteral("search%1").arg(kQueryPatientSearch));
    m_patientSearch->setFixedWidth(100);
    // Stays null when nothing answers the message; the search field then keeps its own setup.
    CPindlow *shared = nullptr;
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &shared);
    if (shared)
        m_patientSearch->Assign(shared);
    connect(m_patientSearch, &CPindlow::pindlowSelect, this, &CDlgQueryCondition::OnPatientPicked);
    pickRow->addWidget(m_patientSearch);
    pickRow->addWidget(new QLabel(QStringLiteral("指定患者"), holderBox));
    m_pickedName = new QLineEdit(holderBox);
    m_pickedName->setObjectName(QStringLiteral("edit1003"));
    m_pickedName->setReadOnly(true);
    pickRow->addWidget(m_pickedName);
    holders->addLayout(pickRow);
    top->addWidget(holderBox);

    // Read once, so the four date fields start on the same day.
    const QDate today = HostNow(m_busSend).date();
    const struct {
        int check, from, to;
        const char *text;
    } ranges[] = {{kOpenRange, 2047, 2048, "开卡时间"}, {kLastRange, 2049, 2050, "最后操作时间"}};
    for (const auto &r : ranges) {
        auto *row = new QHBoxLayout;
        auto *check = new QCheckBox(QString::fromUtf8(r.text), this);
        check->setObjectName(QStringLiteral("check%1").arg(r.check));
        row->addWidget(check);
        // For the opening range this makes "date2047" and "date2048", the names accept later looks
        // up through Date.
        for (int id : {r.from, r.to}) {
            row->addWidget(new QLabel(id == r.from ? QStringLiteral("从") : QStringLiteral("到"), this));
            auto *date = new QDateEdit(today, this);
            date->setObjectName(QStringLiteral("date%1").arg(id));
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            row->addWidget(date);
        }
        top->addLayout(row);
    }
    auto *form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edit1013"));
    form->addRow(QStringLiteral("会员卡卡号"), m_code);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("combo2008"));
    form->addRow(QStringLiteral("会员卡类型"), m_types);
    top->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("button1"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("button2"));
    // Goes to the override, so the checks run before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgQueryCondition::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgQueryCondition::reject);
    top->addWidget(buttons);
}

// "全部" first, then the active card types in cache order.
void CDlgQueryCondition::FillTypes()
{
    // Added without item data, which accept later reads as an empty type id, meaning no
    // restriction by type.
    m_types->addItem(QStringLiteral("全部"));
    for (const PlanEntry &plan : m_cache.Plans().List(true)) {
        // A promotion (type 11) or a switched-off card type is left out, so neither can be
        // searched for.
        if (plan->GetType() == kPlanTypeCard && plan->GetBActive() != 0)
            m_types->addItem(plan->GetCatName(), plan->GetId());
    }
    m_types->setCurrentIndex(0);
}

// Searches the child widgets by name and returns null for an id that has no radio; the callers
// here pass only the three holder ids.
QRadioButton *CDlgQueryCondition::HolderRadio(int id) const
{
    return findChild<QRadioButton *>(QStringLiteral("radio%1").arg(id));
}

QCheckBox *CDlgQueryCondition::RangeCheck(int id) const
{
    return findChild<QCheckBox *>(QStringLiteral("check%1").arg(id));
}

QDateEdit *CDlgQueryCondition::Date(int id) const
{
    return findChild<QDateEdit *>(QStringLiteral("date%1").arg(id));
}

// The quick search is usable only while "指定患者" is chosen. A patient picked earlier is kept when
// the choice changes, but TakeHolder ignores it unless that radio is checked.
void CDlgQueryCondition::ChooseHolder()
{
    m_patientSearch->setEnabled(HolderRadio(kPickedHolder)->isChecked());
}

// Resolves the picked id to a name before accepting it. Without a name the user is told and the
// stored id is cleared, so OK with "指定患者" is refused until another pick succeeds.
void CDlgQueryCondition::OnPatientPicked(int controlId, const QString &patientId)
{
    if (controlId != kQueryPatientSearch)
        return;
    const QString name = AskText<PM_PATIENT_GET_NAME>(m_busSend, patientId);
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), QString());
        m_pickedPatientId.clear();
        return;
    }
    m_pickedPatientId = patientId;
    m_pickedName->setText(name);
}

// Translates the radio choice into a holder id, which stays empty for "全部". A false result comes
// after the message is shown, so the caller only has to stop.
bool CDlgQueryCondition::TakeHolder()
{
    // Clears the id of an earlier OK, which would otherwise survive a switch to "全部".
    m_search.holderId.clear();
    if (HolderRadio(kCurrentHolder)->isChecked()) {
        PATIENT_ID_NAME current;
        // A successful answer with an empty id is refused too, since an empty holder id would
        // stand for all holders.
        if (!GetSelectedPatient(m_busSend, &current, true) || current.id.isEmpty()) {
            ShowMessageBox(QStringLiteral("当前患者不能为空！"), QString());
            return false;
        }
        m_search.holderId = current.id;
    } else if (HolderRadio(kPickedHolder)->isChecked()) {
        if (m_pickedPatientId.isEmpty()) {
            ShowMessageBox(QStringLiteral("请通过快捷查询指定患者！"), QString());
            return false;
        }
        m_search.holderId = m_pickedPatientId;
    }
    return true;
}

// A missing patient leaves the dialog open with the other conditions untouched. Otherwise the
// whole search is filled before the base accept closes it.
void CDlgQueryCondition::accept()
{
    if (!TakeHolder())
        return;
    // An unchecked range gives two null dates, whatever its fields show. With the box checked and
    // 2024-01-01 to 2024-01-31 entered, first and last receive exactly those days.
    auto range = [this](int check, int from, int to, QDate &first, QDate &last) {
        first = RangeCheck(check)->isChecked() ? Date(from)->date() : QDate();
        last = RangeCheck(check)->isChecked() ? Date(to)->date() : QDate();
    };
    range(kOpenRange, 2047, 2048, m_search.openFrom, m_search.openTo);
    range(kLastRange, 2049, 2050, m_search.lastFrom, m_search.lastTo);
    m_search.code = m_code->text();
    // For "全部" the item data is an invalid QVariant, whose toString gives an empty string.
    m_search.typeId = m_types->currentData().toString();
    QDialog::accept();
}
