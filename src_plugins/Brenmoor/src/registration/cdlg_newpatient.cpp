#include "cdlg_newpatient.h"

#include "cdlg_card.h"
#include "checkright.h"
#include "dialogparts.h"
#include "editdate.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listdate.h"
#include "listgrid.h"
#include "birthdate.h"
#include "messagebox.h"
#include "columnlimits.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "netslots.h"
#include "olbrecht.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "patientlock.h"
#include "patientnotice.h"
#include "queueticketlink.h"
#include "registrationevent.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "workername.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include "recordsetlease.h"

namespace {

const char *const kAgeRange = "年龄范围只允许在0-120岁之间！";
const char *const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
const QString kFirstExamDepartment = QStringLiteral("首诊科");

constexpr int kRightNewPatient = 170;
constexpr int kRightRecordNumber = 174;
constexpr int kRightRegister = 175;
constexpr int kPurposeRowWidth = 280;

CDlg_NewPatient::DoctorListPicker &Picker()
{
    static CDlg_NewPatient::DoctorListPicker picker;
    return picker;
}

QVariant WorkerData(WORKER_ITEM *worker)
{
    return QVariant::fromValue(static_cast<void *>(worker));
}

TERM_LIST Terms(int termClass)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), termClass, &terms);
    return terms;
}

void AddTermNames(QComboBox *combo, int termClass)
{
    for (const TERM_ITEM *term : Terms(termClass))
        combo->addItem(term->name);
}

QLineEdit *NewEdit(const char *objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    return edit;
}

QComboBox *NewCombo(const char *objectName, bool editable)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QLatin1String(objectName));
    combo->setEditable(editable);
    return combo;
}

QPushButton *NewButton(const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    return button;
}

// Chat notice: addressee, sender (34 each), text; empty when it would not fit 256 bytes.
QByteArray DoctorNotice(const QString &addressee, const QString &sender, const QString &text)
{
    if (2 * NET_ID_FIELD_SIZE + text.toUtf8().size() >= 256)
        return QByteArray();
    return NetSlotRecord({addressee, sender, text});
}

} // namespace

// ---- construction --------------------------------------------------------------

CDlg_NewPatient::CDlg_NewPatient(bool newPatient_, bool registerVisit, QWidget *parent)
    : QDialog(parent)
    , newPatient(newPatient_)
    , registerToo(registerVisit)
{
    BuildLayout();
    OnInitDialog();
}

CDlg_NewPatient::CDlg_NewPatient(bool newPatient_, const QString &preferredDoctor, QWidget *parent)
    : QDialog(parent)
    , newPatient(newPatient_)
    , registerToo(true)
    , preferredDoctorId(preferredDoctor)
    , hasPreferredDoctor(true)
{
    BuildLayout();
    OnInitDialog();
}

CDlg_NewPatient::CDlg_NewPatient(const QString &registrationId, QWidget *parent)
    : QDialog(parent)
    , newPatient(false)
    , registerToo(true)
    , triageMode(true)
{
    registration.SetId(registrationId);
    BuildLayout();
    OnInitDialog();
}

CDlg_NewPatient::CDlg_NewPatient(const NEW_PATIENT_SEED *seed_, const QString &preferredDoctor, QWidget *parent)
    : QDialog(parent)
    , newPatient(seed_ != nullptr)
    , registerToo(true)
    , seed(seed_)
    , preferredDoctorId(preferredDoctor)
    , hasPreferredDoctor(true)
{
    BuildLayout();
    OnInitDialog();
}

CDlg_NewPatient::~CDlg_NewPatient() = default;

void CDlg_NewPatient::SetDoctorListPicker(DoctorListPicker picker)
{
    Picker() = std::move(picker);
}

// ---- layout ----------------------------------------------------------------------

void CDlg_NewPatient::BuildLayout()
{
    setWindowTitle(QStringLiteral("新增患者"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    registerCheck = new QCheckBox(QStringLiteral("同时进行挂号"));
    registerCheck->setObjectName(QStringLiteral("registerToo"));
    firstVisitRadio = new QRadioButton(QStringLiteral("初诊"));
    firstVisitRadio->setObjectName(QStringLiteral("firstVisit"));
    returnVisitRadio = new QRadioButton(QStringLiteral("复诊"));
    returnVisitRadio->setObjectName(QStringLiteral("returnVisit"));
    queueCheck = new QCheckBox(QStringLiteral("进入排队\n叫号系统"));
    queueCheck->setObjectName(QStringLiteral("queueTicket"));
    queueCheck->hide();
    businessLabel = new QLabel(QStringLiteral("业务分类"));
    businessLabel->hide();
    businessCombo = NewCombo("business", false);
    businessCombo->hide();
    auto *between = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *>{registerCheck, firstVisitRadio, returnVisitRadio,
                                                            queueCheck, businessLabel, businessCombo})
        between->addWidget(widget);
    between->addStretch();

    notifyCheck = new QCheckBox(QStringLiteral("给医生发提示信息"));
    notifyCheck->setObjectName(QStringLiteral("notifyDoctor"));
    confirmButton = NewButton(QStringLiteral("确定"), "confirm");
    cancelButton = NewButton(QStringLiteral("取消"), "cancel");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(notifyCheck);
    bottom->addStretch();
    bottom->addWidget(confirmButton);
    bottom->addWidget(cancelButton);

    auto *left = new QVBoxLayout;
    left->addWidget(BuildPatientBox());
    left->addLayout(between);
    left->addWidget(BuildRegistrationBox());
    left->addLayout(bottom);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(BuildSameNamePanel());

    connect(confirmButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnConfirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(registerCheck, &QCheckBox::clicked, this, &CDlg_NewPatient::OnRegisterToggled);
    connect(notifyCheck, &QCheckBox::clicked, this, &CDlg_NewPatient::OnNotifyDoctorToggled);
    connect(firstVisitRadio, &QRadioButton::clicked, this, &CDlg_NewPatient::OnFirstVisit);
    connect(returnVisitRadio, &QRadioButton::clicked, this, &CDlg_NewPatient::OnReturnVisit);
}

QWidget *CDlg_NewPatient::BuildPatientBox()
{
    numberEdit = NewEdit("recordNumber");
    cardEdit = NewEdit("card");
    nameEdit = NewEdit("name");
    spellEdit = NewEdit("spell");
    sameNameButton = NewButton(QStringLiteral("检查同名患者"), "checkSameName");
    sexCombo = NewCombo("sex", true);
    sexCombo->addItems({QStringLiteral("男"), QStringLiteral("女")});
    sexCombo->setCurrentIndex(-1);
    birthdayEdit = new CEditDate;
    birthdayEdit->setObjectName(QStringLiteral("birthday"));
    ageEdit = NewEdit("age");
    ageEdit->setMinimumWidth(50);
    mobileEdit = NewEdit("mobile");
    phoneEdit = NewEdit("phone");
    addressEdit = NewEdit("address");
    howKnowCombo = NewCombo("howKnow", true);
    occupationCombo = NewCombo("occupation", true);

    auto *box = new QGroupBox(QStringLiteral(" 患者基本信息 "));
    auto *grid = new QGridLayout(box);
    auto add = [grid](int row, int col, const QString &label, QWidget *field, int span = 1) {
        grid->addWidget(new QLabel(label), row, col);
        grid->addWidget(field, row, col + 1, 1, span);
    };
    add(0, 0, QStringLiteral("病历号"), numberEdit);
    add(0, 2, QStringLiteral("磁卡"), cardEdit);
    add(1, 0, QStringLiteral("患者姓名"), nameEdit);
    add(1, 2, QStringLiteral("拼音码"), spellEdit);
    grid->addWidget(sameNameButton, 1, 4);
    add(2, 0, QStringLiteral("性  别"), sexCombo);
    add(2, 2, QStringLiteral("生日"), birthdayEdit);
    add(2, 4, QStringLiteral("年龄"), ageEdit);
    add(3, 0, QStringLiteral("手  机"), mobileEdit);
    add(3, 2, QStringLiteral("联系电话"), phoneEdit);
    add(4, 0, QStringLiteral("地  址"), addressEdit, 5);
    add(5, 0, QStringLiteral("知晓方式"), howKnowCombo);
    add(5, 2, QStringLiteral("职业"), occupationCombo);

    connect(sameNameButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnCheckSameName);
    connect(nameEdit, &QLineEdit::textChanged, this, &CDlg_NewPatient::OnNameChanged);
    connect(ageEdit, &QLineEdit::textChanged, this, &CDlg_NewPatient::OnAgeChanged);
    connect(birthdayEdit, &QLineEdit::textChanged, this, &CDlg_NewPatient::OnBirthdayChanged);
    birthdayEdit->installEventFilter(this);
    return box;
}

QWidget *CDlg_NewPatient::BuildRegistrationBox()
{
    departmentCombo = NewCombo("department", false);
    doctorListButton = NewButton(QStringLiteral("医"), "doctorList");
    feeTypeLabel = new QLabel(QStringLiteral("收费类型"));
    feeTypeLabel->hide();
    feeTypeCombo = NewCombo("feeType", false);
    feeTypeCombo->hide();
    doctorLabel = new QLabel(QStringLiteral("分诊医生"));
    triageCombo = NewCombo("triageDoctor", false);
    pickTriageButton = NewButton(QStringLiteral("选"), "pickTriageDoctor");
    wishFollowsCheck = new QCheckBox(QStringLiteral("点诊"));
    wishFollowsCheck->setObjectName(QStringLiteral("wishFollows"));
    wishedCombo = NewCombo("wishedDoctor", false);
    pickWishedButton = NewButton(QStringLiteral("选"), "pickWishedDoctor");
    purposeLabel = new QLabel(QStringLiteral("就诊目的"));
    for (QPushButton *button : {doctorListButton, pickTriageButton, pickWishedButton})
        button->setFixedWidth(32);
    purposeRows = new QVBoxLayout;

    auto *box = new QGroupBox(QStringLiteral(" 挂号信息 "));
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("科室")), 0, 0);
    grid->addWidget(departmentCombo, 0, 1);
    grid->addWidget(doctorListButton, 0, 2);
    grid->addWidget(feeTypeLabel, 0, 3);
    grid->addWidget(feeTypeCombo, 0, 4);
    grid->addWidget(doctorLabel, 1, 0);
    grid->addWidget(triageCombo, 1, 1);
    grid->addWidget(pickTriageButton, 1, 2);
    grid->addWidget(wishFollowsCheck, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("希望服务医生")), 2, 0);
    grid->addWidget(wishedCombo, 2, 1);
    grid->addWidget(pickWishedButton, 2, 2);
    grid->addWidget(purposeLabel, 3, 0, Qt::AlignTop);
    grid->addLayout(purposeRows, 3, 1, 1, 4);

    connect(doctorListButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnPickDoctorFromList);
    connect(wishFollowsCheck, &QCheckBox::clicked, this, &CDlg_NewPatient::SyncWishedDoctor);
    connect(pickTriageButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnPickTriageDoctor);
    connect(pickWishedButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnPickWishedDoctor);
    connect(triageCombo, &QComboBox::currentIndexChanged, this, &CDlg_NewPatient::OnTriageDoctorChanged);
    connect(departmentCombo, &QComboBox::activated, this, &CDlg_NewPatient::FillDoctorCombos);
    return box;
}

// Same-name patients, shown beside the form when there are any.
QWidget *CDlg_NewPatient::BuildSameNamePanel()
{
    sameNamePanel = new QWidget;
    sameNamePanel->setObjectName(QStringLiteral("sameNamePanel"));
    sameNamePanel->setFixedWidth(390);
    sameNameLayout = new QVBoxLayout(sameNamePanel);
    registerReturnButton = NewButton(QStringLiteral("为选中患者复诊挂号"), "registerSelectedReturn");
    registerFirstButton = NewButton(QStringLiteral("为选中患者初诊挂号"), "registerSelectedFirst");
    for (QPushButton *button : {registerReturnButton, registerFirstButton}) {
        button->setEnabled(false);
        button->hide();
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(registerFirstButton);
    buttons->addWidget(registerReturnButton);
    sameNameLayout->addLayout(buttons);
    sameNamePanel->hide();
    connect(registerFirstButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnRegisterSelectedFirst);
    connect(registerReturnButton, &QPushButton::clicked, this, &CDlg_NewPatient::OnRegisterSelectedReturn);
    return sameNamePanel;
}

// Enter moves on to the next field; only the confirm button saves.
void CDlg_NewPatient::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- initialisation -----------------------------------------------------------------

void CDlg_NewPatient::OnInitDialog()
{
    if (triageMode)
        LoadRegistration(registration.GetId());
    birthdayEdit->Init(QLatin1String(CEditDate::DateMask), QString());
    CColumnLimits::Apply<QLineEdit>(PatientBus(), QStringLiteral("patient"),
                                    {{numberEdit, "str1"}, {cardEdit, "card"}, {nameEdit, "name"}, {spellEdit, "spell"},
                                     {mobileEdit, "mobile"}, {phoneEdit, "phone"}, {addressEdit, "address"},
                                     {sexCombo->lineEdit(), "sex"}, {howKnowCombo->lineEdit(), "howKnow"},
                                     {occupationCombo->lineEdit(), "occupation"}});
    purposeFont = QFont(QStringLiteral("宋体"), 9);
    BuildPurposeBoxes();
    FillDepartments();
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &doctors);
    FillDoctorCombos();
    FillPriceLevels();
    if (newPatient)
        InitNewPatientFields();
    else
        ShowCurrentPatient();
    registerCheck->setChecked(registerToo);
    OnRegisterToggled();
    notifyCheck->setChecked(PatientOptions.bNotifyDoc);
    InitQueueTicket();
}

void CDlg_NewPatient::LoadRegistration(const QString &id)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    registration.m_pRecordset = rs;
    if (registration.QueryById(id))
        registration.CopyRow();
    registration.m_pRecordset = nullptr;
}

// One check box per visit purpose, in rows that wrap like the form's own.
void CDlg_NewPatient::BuildPurposeBoxes()
{
    const QFontMetrics metrics(purposeFont);
    const QString aim = registration.GetAim();
    QHBoxLayout *row = nullptr;
    int used = 0;
    for (const TERM_ITEM *term : Terms(9)) {
        const int width = metrics.horizontalAdvance(term->name) + 20;
        if (!row || (used > 0 && used + width > kPurposeRowWidth)) {
            row = new QHBoxLayout;
            row->setSpacing(5);
            row->addStretch();
            purposeRows->addLayout(row);
            used = 0;
        }
        auto *box = new QCheckBox(term->name);
        box->setFont(purposeFont);
        const int id = NextControlId();
        box->setObjectName(QStringLiteral("purpose%1").arg(id));
        row->insertWidget(row->count() - 1, box);
        used += width + 5;
        if (triageMode && aim.contains(term->name))
            box->setChecked(true);
        purposes.append({term->name, id, box});
    }
}

int CDlg_NewPatient::NextControlId()
{
    return ++lastControlId;
}

void CDlg_NewPatient::FillDepartments()
{
    departmentCombo->addItem(QStringLiteral("全部"));
    for (TERM_ITEM *term : Terms(45)) {
        if (term->name != kFirstExamDepartment)
            departmentCombo->addItem(term->name, QVariant::fromValue(static_cast<void *>(term)));
    }
    departmentCombo->setCurrentIndex(0);
}

void CDlg_NewPatient::FillPriceLevels()
{
    bool hasLevels = false;
    BusSend<PM_CHARGE_HAS_PRICE_LEVELS>(PatientBus(), 0, &hasLevels);
    if (!hasLevels)
        return;
    feeTypeCombo->show();
    feeTypeLabel->show();
    feeTypeCombo->clear();
    PRICE_LEVEL_LIST levels;
    BusSend<PM_CHARGE_LIST_PRICE_LEVELS>(PatientBus(), 0, &levels);
    for (const PRICE_LEVEL &level : levels)
        feeTypeCombo->addItem(level.name, level.level);
    feeTypeCombo->setCurrentIndex(newPatient ? -1 : feeTypeCombo->findData(CurrentPatient.GetFeeType()));
}

void CDlg_NewPatient::InitNewPatientFields()
{
    const QString mode = GetParameter("PatNumberMode");
    proposedNumber = MakePatientNumber(mode);
    numberEdit->setText(proposedNumber);
    if (!CheckRight(PatientBus(), kRightRecordNumber, false) && mode != QLatin1String("0")) {
        numberEdit->setReadOnly(true);
        recordNumberLocked = true;
    }
    if (seed) {
        nameEdit->setText(seed->name);
        mobileEdit->setText(seed->mobile);
    }
    AddTermNames(howKnowCombo, 11);
    AddTermNames(occupationCombo, 51);
    howKnowCombo->setCurrentIndex(-1);
    occupationCombo->setCurrentIndex(-1);
}

void CDlg_NewPatient::ShowCurrentPatient()
{
    setWindowTitle(triageMode ? QStringLiteral("分诊") : QStringLiteral("复诊挂号"));
    sameNameButton->setEnabled(false);
    registerCheck->setEnabled(false);
    numberEdit->setText(CurrentPatient.GetStr1());
    nameEdit->setText(CurrentPatient.GetName());
    sexCombo->setEditText(CurrentPatient.GetSex());
    ageEdit->setText(CurrentPatient.GetAge(HostNow(PatientBus()).date().year()));
    mobileEdit->setText(CurrentPatient.GetMobile());
    phoneEdit->setText(CurrentPatient.GetPhone());
    addressEdit->setText(CurrentPatient.GetAddress());
    howKnowCombo->setEditText(CurrentPatient.GetHowKnow());
    occupationCombo->setEditText(CurrentPatient.GetOccupation());
    cardEdit->setText(CurrentPatient.GetValue(QStringLiteral("card")));
    birthday = CurrentPatient.GetBirthdaydate();
    DDX_CmEdit(false, *birthdayEdit, birthday);
    doctorLabel->setText(QStringLiteral("就诊医生"));
    for (QLineEdit *edit : {numberEdit, nameEdit, ageEdit, spellEdit, mobileEdit, phoneEdit, addressEdit, cardEdit})
        edit->setReadOnly(true);
    birthdayEdit->setReadOnly(true);
    for (QComboBox *combo : {sexCombo, howKnowCombo, occupationCombo})
        combo->setEnabled(false);
}

void CDlg_NewPatient::InitQueueTicket()
{
    if (!QueueTicket::IsLoaded())
        return;
    queueCheck->setChecked(!(QueueTicket::OnlyFirst() && returnVisitRadio->isChecked()));
    queueCheck->show();
    businessLabel->show();
    businessCombo->show();
    AddTermNames(businessCombo, 60);
    businessCombo->setCurrentIndex(businessCombo->count() > 0 ? 0 : -1);
}

// ---- doctors -----------------------------------------------------------------------

void CDlg_NewPatient::FillDoctorCombos()
{
    const QString filter = departmentCombo->currentIndex() > 0 ? departmentCombo->currentText() : QString();
    triageCombo->clear();
    wishedCombo->clear();
    triageCombo->addItem(QStringLiteral("未分诊"), WorkerData(&EmptyWorkerItem));
    wishedCombo->addItem(QStringLiteral("无"), WorkerData(&EmptyWorkerItem));
    triageCombo->setCurrentIndex(0);
    wishedCombo->setCurrentIndex(0);
    for (WORKER_ITEM &doctor : doctors) {
        QString department;
        const QByteArray id = doctor.id.toUtf8();
        BusSend<PM_STAFF_GET_BRANCH>(PatientBus(), id.constData(), &department);
        if (department == kFirstExamDepartment)
            continue;
        if (filter.isEmpty() || department == filter)
            AddDoctorItem(&doctor);
    }
}

void CDlg_NewPatient::AddDoctorItem(WORKER_ITEM *worker)
{
    triageCombo->addItem(worker->name, WorkerData(worker));
    wishedCombo->addItem(worker->name, WorkerData(worker));
    const int index = triageCombo->count() - 1;
    const bool lastDoctorShown = !PatientOptions.bLastDocEmpty;
    if (newPatient) {
        if (!hasPreferredDoctor)
            return;
        if (lastDoctorShown && worker->id == preferredDoctorId)
            triageCombo->setCurrentIndex(index);
        if (worker->id == preferredDoctorId)
            wishedCombo->setCurrentIndex(index);
        return;
    }
    const QString triageId = hasPreferredDoctor ? preferredDoctorId : CurrentPatient.GetLastDoctor();
    if (lastDoctorShown && worker->id == triageId)
        triageCombo->setCurrentIndex(index);
    if (worker->id == CurrentPatient.GetFavorit())
        wishedCombo->setCurrentIndex(index);
}

WORKER_ITEM *CDlg_NewPatient::SelectedWorker(QComboBox *combo) const
{
    if (combo->currentIndex() < 0)
        return nullptr;
    return static_cast<WORKER_ITEM *>(combo->currentData().value<void *>());
}

void CDlg_NewPatient::OnTriageDoctorChanged()
{
    if (wishFollowsCheck->isChecked())
        SyncWishedDoctor();
}

void CDlg_NewPatient::SyncWishedDoctor()
{
    if (!wishFollowsCheck->isChecked()) {
        wishedCombo->setCurrentIndex(0);
        return;
    }
    if (triageCombo->currentIndex() < 0) {
        wishedCombo->setCurrentIndex(0);
        return;
    }
    const int found = wishedCombo->findText(triageCombo->currentText(), Qt::MatchExactly);
    if (found >= 0)
        wishedCombo->setCurrentIndex(found);
}

void CDlg_NewPatient::OnPickTriageDoctor()
{
    BusSend<PM_STAFF_PICK_IN_COMBO>(PatientBus(), 1, triageCombo);
}

void CDlg_NewPatient::OnPickWishedDoctor()
{
    BusSend<PM_STAFF_PICK_IN_COMBO>(PatientBus(), 1, wishedCombo);
}

void CDlg_NewPatient::OnPickDoctorFromList()
{
    QString name;
    if (!Picker() || !Picker()(this, &name))
        return;
    const int found = triageCombo->findText(name, Qt::MatchExactly);
    if (found >= 0)
        triageCombo->setCurrentIndex(found);
}

// ---- registration controls -------------------------------------------------------

void CDlg_NewPatient::SetRegistrationEnabled(bool enabled)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{firstVisitRadio, returnVisitRadio, departmentCombo,
                                                            feeTypeCombo, triageCombo, wishedCombo, notifyCheck,
                                                            wishFollowsCheck})
        widget->setEnabled(enabled);
    for (const PURPOSE_ITEM &purpose : purposes)
        purpose.box->setEnabled(enabled);
}

void CDlg_NewPatient::OnRegisterToggled()
{
    const bool checked = registerCheck->isChecked();
    SetRegistrationEnabled(checked);
    if (!checked)
        return;
    const bool first = triageMode ? registration.GetBOrigin() != 0 : newPatient;
    firstVisitRadio->setChecked(first);
    returnVisitRadio->setChecked(!first);
    if (returnVisitRadio->isChecked())
        OnReturnVisit();
}

void CDlg_NewPatient::OnReturnVisit()
{
    wishFollowsCheck->setChecked(false);
    wishFollowsCheck->setEnabled(false);
    wishedCombo->setEnabled(false);
    wishedCombo->setCurrentIndex(0);
    if (!queueCheck->isHidden() && QueueTicket::OnlyFirst())
        queueCheck->setChecked(false);
}

void CDlg_NewPatient::OnFirstVisit()
{
    wishFollowsCheck->setEnabled(true);
    wishedCombo->setEnabled(true);
    SyncWishedDoctor();
}

void CDlg_NewPatient::OnNotifyDoctorToggled()
{
    PatientOptions.bNotifyDoc = notifyCheck->isChecked();
    SaveSysConfig();
}

// ---- patient fields -----------------------------------------------------------------

void CDlg_NewPatient::OnNameChanged()
{
    spellEdit->setText(COlbrecht::C2E(nameEdit->text()));
}

void CDlg_NewPatient::OnAgeChanged()
{
    if (!newPatient || ageGuard)
        return;
    ageGuard = true;
    const std::optional<int> age = BirthDate::ReadAge(ageEdit->text(), 120);
    if (!age) {
        ShowMessageBox(QString::fromUtf8(kAgeRange), QString());
        birthdayEdit->SetData(QString());
        ageEdit->clear();
    } else if (*age < 0) {
        birthdayEdit->SetData(QString());
    } else {
        // The year the nominal age gives (a newborn's 0 is this year too), on its first day.
        const int thisYear = HostNow(PatientBus()).date().year();
        const int year = std::min(thisYear, thisYear - *age + 1);
        birthdayEdit->SetData(QString::number(year) + QStringLiteral("0101"));
    }
    ageGuard = false;
}

// While the user types, digits typed over a date pass through dates out of
// range (1985 becomes 2985 on the way to 2001): those are judged only when the
// user leaves the field.
void CDlg_NewPatient::OnBirthdayChanged()
{
    TakeBirthday(!birthdayEdit->hasFocus());
}

bool CDlg_NewPatient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == birthdayEdit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TakeBirthday(true);
    }
    return QDialog::eventFilter(watched, event);
}

void CDlg_NewPatient::TakeBirthday(bool judge)
{
    if (!newPatient || ageGuard)
        return;
    ageGuard = true;
    const QDate today = HostNow(PatientBus()).date();
    const QString digits = birthdayEdit->GetData();
    const int year = BirthDate::YearOf(digits, today);
    const int age = BirthDate::NominalAge(year, today.year());
    if (year == 0 || year == BirthDate::kNotWhole) {
        ageEdit->clear();
        // Part of a date, or an impossible one, is refused when the user leaves it.
        if (judge && year != 0) {
            ShowMessageBox(QString::fromUtf8(BirthDate::kIncomplete), QString());
            birthdayEdit->SetData(QString());
        }
    } else if (year == BirthDate::kFuture || age > 120) {
        ageEdit->clear();
        if (judge) {
            ShowMessageBox(QString::fromUtf8(kAgeRange), QString());
            birthdayEdit->SetData(QString());
        }
    } else {
        ageEdit->setText(QString::number(age));
    }
    ageGuard = false;
}

// ---- same-name patients --------------------------------------------------------------

void CDlg_NewPatient::SetDialogWidth(int width)
{
    resize(width, height());
}

void CDlg_NewPatient::CreateSameNameGrid()
{
    sameNameGrid = new CGridCtrl;
    sameNameGrid->Create(QRect(0, 25, 380, 300), sameNamePanel, 2005);
    sameNameGrid->setObjectName(QStringLiteral("sameNameGrid"));
    sameNameLayout->insertWidget(0, sameNameGrid);
    sameNameMgr = std::make_unique<CGridMgr>();
    const ListGridColumn columns[] = {{"同名患者", 70}, {"病历号", 55}, {"初诊日期", 65}, {"初诊医生", 65}, {"手机", 65}};
    ListGrid::Setup(sameNameGrid, sameNameMgr.get(), columns);
    sameNameGrid->SetFixedColumnCount(0);
    connect(sameNameGrid, &CGridCtrl::notify, this, &CDlg_NewPatient::OnSameNameSelChanged);
}

bool CDlg_NewPatient::FindSameNamePatients()
{
    const QString name = nameEdit->text();
    if (name.isEmpty())
        return false;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    if (PatientFile::QuerySameName(rs, name) <= 0) {
        if (sameNameGrid) {
            if (width() > 600)
                SetDialogWidth(width() - 400);
            sameNamePanel->hide();
        }
        return false;
    }
    const bool narrow = width() < 600;
    sameNamePanel->show();
    registerFirstButton->show();
    registerReturnButton->show();
    if (narrow)
        SetDialogWidth(width() + 400);
    if (!sameNameGrid)
        CreateSameNameGrid();
    sameNameGrid->SetRowCount(1);
    for (; !rs->IsEOF(); rs->MoveNext()) {
        if (Field(rs, "name") != name)
            continue;
        const int row = sameNameGrid->InsertRow(Field(rs, "name"));
        sameNameGrid->SetItemText(row, 1, Field(rs, "str1"));
        sameNameGrid->SetItemText(row, 2, ListDate(Field(rs, "first_date")));
        sameNameGrid->SetItemText(row, 3, GetWorkerName(PatientBus(), Field(rs, "first_doctor")));
        sameNameGrid->SetItemText(row, 4, Field(rs, "mobile"));
        sameNameGrid->SetCellName(row, 0, Field(rs, "id"));
    }
    sameNameGrid->show();
    sameNameGrid->Refresh();
    return sameNameGrid->GetRowCount() > 1;
}

void CDlg_NewPatient::OnCheckSameName()
{
    if (!FindSameNamePatients())
        ShowMessageBox(QStringLiteral("不存在同名患者！"), QString());
}

void CDlg_NewPatient::OnSameNameSelChanged(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_SELCHANGED)
        return;
    const bool dataRow = nm.iRow >= 1;
    if (dataRow)
        SelectPatient(sameNameGrid->GetCellName(nm.iRow, 0));
    registerFirstButton->setEnabled(dataRow);
    registerReturnButton->setEnabled(dataRow);
}

void CDlg_NewPatient::RegisterSelected(bool firstVisit)
{
    const CSavePass pass(this);
    if (!pass)
        return;
    if (!sameNameGrid || sameNameGrid->GetFocusCell().row < 1) {
        ShowMessageBox(QStringLiteral("请选择要挂号的患者！"), QString());
        return;
    }
    // The patient service may have refused the switch (and said why): never
    // register whoever else is current, or a new patient not yet stored.
    if (CurrentPatient.GetId().isEmpty() ||
        CurrentPatient.GetId() != sameNameGrid->GetCellName(sameNameGrid->GetFocusCell().row, 0))
        return;
    registerCheck->setChecked(true);
    newPatient = firstVisit;
    OnRegisterToggled();
    RegisterVisit();
}

void CDlg_NewPatient::OnRegisterSelectedFirst()
{
    RegisterSelected(true);
}

void CDlg_NewPatient::OnRegisterSelectedReturn()
{
    RegisterSelected(false);
}

// ---- saving a new patient -------------------------------------------------------------

void CDlg_NewPatient::OnConfirm()
{
    // A click held during the wait must not register or store the patient again.
    const CSavePass pass(this);
    if (!pass)
        return;
    if (!newPatient) {
        RegisterVisit();
        return;
    }
    // The callers check it too; the save itself must not depend on that.
    if (!CheckRight(PatientBus(), kRightNewPatient, true))
        return;
    // The new patient is assembled in CurrentPatient; until he is stored a
    // refusal or a cancel leaves the current patient as he was.
    const CPatientRecord previous = CurrentPatient;
    const bool stored = ReadNewPatient() && (!registerCheck->isChecked() || AimsFit()) &&
                        !(FindSameNamePatients() &&
                          ShowMessageBox(QStringLiteral("存在同名患者，是否继续新增患者？"), QStringLiteral("提示"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes) &&
                        InsertNewPatient();
    if (!stored) {
        CurrentPatient = previous;
        return;
    }
    AnnounceNewPatient();
    // The dialog closes now the patient is stored: a registration that
    // fails says so and is offered again.
    patientJustStored = true;
    if (registerCheck->isChecked())
        RegisterVisit();
    accept();
}

// The dialog's fields into CurrentPatient; false (with the reason shown) when one is missing.
bool CDlg_NewPatient::ReadNewPatient()
{
    CurrentPatient.Clear();
    DDX_CmEdit(true, *birthdayEdit, birthday);
    const bool brisko = GetParameter("SPECIAL_USER") == QLatin1String("Brisko");
    auto refuse = [](const char *text) {
        ShowMessageBox(QString::fromUtf8(text), QString());
        return false;
    };
    if (nameEdit->text().isEmpty())
        return refuse("请填写病人名称!");
    CurrentPatient.SetName(nameEdit->text());
    if (sexCombo->currentText().isEmpty())
        return refuse("请填写病人性别!");
    CurrentPatient.SetSex(sexCombo->currentText());
    CurrentPatient.SetMobile(mobileEdit->text());
    CurrentPatient.SetPhone(phoneEdit->text());
    if (brisko && mobileEdit->text().isEmpty() && phoneEdit->text().isEmpty())
        return refuse("手机、电话必须至少填写一个!");
    if (triageCombo->currentIndex() > 0) {
        const WORKER_ITEM *doctor = SelectedWorker(triageCombo);
        CurrentPatient.SetLastDoctor(doctor->id);
        CurrentPatient.SetFirstDoctor(doctor->id);
    }
    CurrentPatient.SetSpell(spellEdit->text());
    if (GetParameter("MustBirthday") == QLatin1String("1") && birthday.size() < 8)
        return refuse("必须完整填写患者生日!");
    // The stored year follows a whole birth date; the typed age only without one.
    const QDate today = HostNow(PatientBus()).date();
    const int bornIn = BirthDate::YearOf(birthday, today);
    if (bornIn < 0)
        return refuse(BirthDate::kIncomplete);
    CurrentPatient.SetBirthdaydate(birthday);
    if (bornIn > 0) {
        CurrentPatient.SetValue(QStringLiteral("birthday"), QString::number(bornIn));
    } else {
        const std::optional<int> age = BirthDate::ReadAge(ageEdit->text(), 200);
        if (!age)
            return refuse("年龄请输入0到200的数字！");
        if (*age >= 0)
            CurrentPatient.SetAge(*age, today.year());
    }
    if (addressEdit->text().isEmpty() && brisko)
        return refuse("请填写地址!");
    CurrentPatient.SetAddress(addressEdit->text());
    if (howKnowCombo->currentText().isEmpty() && brisko)
        return refuse("请填写知晓方式!");
    CurrentPatient.SetHowKnow(howKnowCombo->currentText());
    CurrentPatient.SetOccupation(occupationCombo->currentText());
    CurrentPatient.SetValue(QStringLiteral("card"), CDlg_Card::NormaliseCard(cardEdit->text()));
    return true;
}

// Without the right to change record numbers the number offered is the one saved.
QString CDlg_NewPatient::RecordNumberText() const
{
    return recordNumberLocked ? proposedNumber.trimmed() : numberEdit->text().trimmed();
}

// False (and a new proposal in automatic numbering) when another local patient has the number.
bool CDlg_NewPatient::RecordNumberIsFree(const QString &number)
{
    const PatientFile::NumberCheck check = PatientFile::CheckNumber(number);
    if (check != PatientFile::NumberCheck::Taken)
        return check == PatientFile::NumberCheck::Free;
    if (GetParameter("PatNumberMode") == QLatin1String("0")) {
        ShowMessageBox(QStringLiteral("已存在相同病历号，请重新输入！"), QString());
    } else {
        ShowMessageBox(QStringLiteral("已存在相同病历号，点击确定后将自动重新计算病历号，然后重试或手动修改！"), QString());
        proposedNumber = MakePatientNumber(QString());
        numberEdit->setText(proposedNumber);
    }
    return false;
}

bool CDlg_NewPatient::InsertNewPatient()
{
    const QString number = RecordNumberText();
    if (!number.isEmpty() && !RecordNumberIsFree(number))
        return false;
    CPatientRecord record = CurrentPatient;
    record.SetStr1(number);
    record.SetBStop(QStringLiteral("0"));
    // The column's default is "治疗结束"; a patient just registered has not started.
    record.SetState(0);
    record.SetId(NewRowId());
    record.SetStartPatient(HostNow(PatientBus()).toString(QStringLiteral("yyyyMMdd")));
    // The dialog stays painted while the insert waits for the server.
    const QString note = QStringLiteral("姓名：%1,电话：%2,手机：%3,日期：%4")
                             .arg(record.GetName(), record.GetPhone(), record.GetMobile(), record.GetLastDate());
    CSaveWait wait(this, PatientBus(), &record);
    if (!wait.Run([&record, &note] { return PatientFile::InsertNew(record, note); })) {
        // A value too long is named; a server busy or gone is told as such.
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    CurrentPatient = record;
    return true;
}

void CDlg_NewPatient::AnnounceNewPatient()
{
    const QString id = CurrentPatient.GetId();
    SendNetRecord(NET_PATIENT_ADDED, NetSlotRecord({id, CurrentPatient.GetLastDoctor()}));
}

// ---- saving a registration ----------------------------------------------------------------

// The joined purposes must fit the registration's column before anything
// is stored: said with the field's name otherwise.
bool CDlg_NewPatient::AimsFit()
{
    const int length = CColumnLimits::MaxLengthOnBus(PatientBus(), QStringLiteral("patlog"), QStringLiteral("aim"));
    if (length <= 0 || CollectAims().size() <= length)
        return true;
    ShowMessageBox(QString::fromUtf8(SystemText::kTooLong) + purposeLabel->text(), QString());
    return false;
}

QString CDlg_NewPatient::CollectAims() const
{
    QString aim;
    for (const PURPOSE_ITEM &purpose : purposes) {
        if (purpose.box && purpose.box->isChecked())
            aim += purpose.name + QLatin1Char(';');
    }
    return aim;
}

bool CDlg_NewPatient::RegisterVisit()
{
    overtaken = false;
    patientGone = false;
    if (!CheckRight(PatientBus(), kRightRegister, false)) {
        ShowMessageBox(QStringLiteral("因为权限不足，您无法完成挂号操作!"), QString());
        return false;
    }
    if (triageCombo->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择就诊医生或未分诊!"), QString());
        return false;
    }
    if (!AimsFit())
        return false;
    const QDateTime now = HostNow(PatientBus());
    FillRegistration(now.toString(QLatin1String(kDateTimeFormat)));
    const QString doctor = CurrentPatient.GetLastDoctor();
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    const QString note = QStringLiteral("姓名：%1,开始时间：%2，接诊医生：%3")
                             .arg(CurrentPatient.GetName(), registration.GetStartPatient(),
                                  GetWorkerName(PatientBus(), registration.GetDoctor()));
    bool firstVisitSet = false;
    // The dialog stays painted while the registration waits for the server.
    CSaveWait wait(this, PatientBus(), &registration);
    if (!wait.Run([&] { return StoreRegistration(doctor, today, note, firstVisitSet); })) {
        const QString failure = patientGone ? QString::fromUtf8(kPatientGoneText)
                                : overtaken ? QString::fromUtf8(SystemText::kChangedElsewhere)
                                            : wait.FailureText();
        if (!patientJustStored) {
            ShowMessageBox(failure, QString());
            return false;
        }
        const QString text = QStringLiteral("患者已保存，挂号没有保存：%1\n\n是否重新挂号？")
                                 .arg(wait.ServerTrouble() ? QStringLiteral("数据库繁忙或无法连接") : failure);
        return ShowMessageBox(text, QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
                   == QMessageBox::Yes
               && RegisterVisit();
    }
    if (firstVisitSet) {
        CurrentPatient.SetStoredValue(QStringLiteral("first_doctor"), doctor);
        CurrentPatient.SetStoredValue(QStringLiteral("first_date"), today);
    }
    AnnounceRegistration();
    SendDoctorNotice();
    const QByteArray doctorId = registration.GetDoctor().toUtf8();
    if (!doctorId.isEmpty())
        UpdateDoctorBusyCount(doctorId.constData(), registration.GetStartPatient().toUtf8().constData(), true);
    if (!triageMode) {
        SendNetRecord(NET_PATIENT_REGISTRATION_CHARGE, registration.GetPatient().toUtf8());
        RequestQueueTicket();
    }
    accept();
    return true;
}

// Writes only what triage chooses: the doctor may have accepted the visit
// while the dialog was open, and his columns must survive. A registration
// deleted meanwhile is no success.
bool CDlg_NewPatient::UpdateTriagedRegistration(IDbRecordset *rs)
{
    static const char *const kChosen[] = {"id", "bOrigin", "doctor", "end_patient", "time_wait",
                                          "feeType", "aim", "favorit"};
    CPatlogRecord chosen(rs);
    for (const char *column : kChosen) {
        const QString name = QString::fromLatin1(column);
        // Guarded by the row as the dialog read it: a doctor chosen or a visit
        // accepted at another desk meanwhile is not overwritten.
        chosen.SetStoredValue(name, registration.LoadedValue(name));
        chosen.SetValue(name, registration.GetValueMap()->value(name));
    }
    const CTableRecord::WriteResult result = chosen.Update();
    overtaken = result == CTableRecord::WriteResult::ChangedElsewhere;
    return result == CTableRecord::WriteResult::Done;
}

// The dialog's choices into the registration record; now is the server time.
void CDlg_NewPatient::FillRegistration(const QString &now)
{
    if (!triageMode) {
        registration.SetId(NewRowId());
        registration.SetStartPatient(now);
        registration.SetPatient(CurrentPatient.GetId());
    }
    registration.SetBOrigin(firstVisitRadio->isChecked() ? 1 : 0);
    const WORKER_ITEM *doctor = SelectedWorker(triageCombo);
    if (!doctor || doctor->id.isEmpty()) {
        registration.SetDoctor(QString());
        registration.SetEndPatient(QString());
        registration.SetTimeWait(0);
    } else {
        registration.SetDoctor(doctor->id);
        registration.SetEndPatient(now);
        const QDateTime start = QDateTime::fromString(registration.GetStartPatient(), QLatin1String(kDateTimeFormat));
        if (start.isValid())
            registration.SetTimeWait(start.secsTo(QDateTime::fromString(now, QLatin1String(kDateTimeFormat))) / 60.0);
    }
    bool hasLevels = false;
    BusSend<PM_CHARGE_HAS_PRICE_LEVELS>(PatientBus(), 0, &hasLevels);
    if (hasLevels) {
        if (feeTypeCombo->currentIndex() >= 0)
            registration.SetFeeType(feeTypeCombo->currentData().toInt());
        // Later price look-ups for this patient use the level of this visit.
        CurrentPatient.SetFeeType(registration.GetFeeType());
    }
    registration.SetAim(CollectAims());
    if (wishedCombo->currentIndex() > 0)
        registration.SetFavorit(SelectedWorker(wishedCombo)->id);
    else if (wishedCombo->currentIndex() == 0)
        registration.SetFavorit(QString());
}

void CDlg_NewPatient::RequestQueueTicket()
{
    if (!QueueTicket::IsLoaded() || !queueCheck->isChecked())
        return;
    const int business = businessCombo->currentIndex();
    QueueTicket::RegisterPatient(CurrentPatient.GetName(), CurrentPatient.GetSex() == QStringLiteral("男"),
                                 business < 0 ? 1 : business + 1);
}

// The registration, the patient's first visit and a transfer taken over, on
// one connection; touches no widget (it runs while the dialog waits).
bool CDlg_NewPatient::StoreRegistration(const QString &doctor, const QString &today, const QString &logNote,
                                        bool &firstVisitSet)
{
    firstVisitSet = false;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    // The visit, the patient's first visit, the transfer and the log line
    // together; a second run after a deadlock writes them again as chosen.
    bool firstVisit = false;
    if (!CTransactionGuard::Run(rs, [&] {
            overtaken = false;
            // His row shared until the commit: a deletion waits for the visit or refuses it.
            if (!LockPatientForSave(rs, registration.GetPatient(), patientGone))
                return false;
            registration.m_pRecordset = rs;
            const bool saved = triageMode ? UpdateTriagedRegistration(rs) : registration.Insert();
            registration.m_pRecordset = nullptr;   // never left on a connection given back
            if (!saved)
                return false;
            firstVisit = registration.GetBOrigin() && PatientFile::SetFirstVisit(rs, registration.GetPatient(), doctor, today);
            FollowTransfer(rs);
            return WriteOperationLogOn(rs, triageMode ? "修改" : "新增", "挂号", registration.GetId(), logNote,
                                       NET_PATIENT_REGISTRATION_CHANGED);
        }))
        return false;
    firstVisitSet = firstVisit;
    return true;
}

// A visit handed back for transfer and accepted again: the latest transfer
// record of that day before the acceptance gets the doctor who took it.
void CDlg_NewPatient::FollowTransfer(IDbRecordset *rs)
{
    const QString doctor = registration.GetDoctor();
    if (doctor.isEmpty() || !(registration.GetState() & 8))
        return;
    PatientFile::TakeOverTransfer(rs, registration.GetPatient(), registration.GetStartDoctor(), doctor);
}

void CDlg_NewPatient::AnnounceRegistration()
{
    const QString id = registration.GetId();
    const QString start = registration.GetStartPatient();
    const QString doctor = registration.GetDoctor();
    REGISTRATION_EVENT event;
    event.registration = id;
    event.doctor = doctor;
    event.patient = registration.GetPatient();
    event.favorit = registration.GetFavorit();
    event.time = start;
    event.aim = registration.GetAim();
    // The length counts two bytes past the aim (its NUL and one more).
    AnnounceRegistrationChanged(event, RegEventLength::AimAndTwo);
}

// The local echo of the registration has made this visit's doctor the last doctor.
void CDlg_NewPatient::SendDoctorNotice()
{
    const QString doctor = CurrentPatient.GetLastDoctor();
    if (!notifyCheck->isChecked() || doctor.isEmpty())
        return;
    const QString text = QStringLiteral("请注意接诊患者：%1").arg(CurrentPatient.GetName());
    const QByteArray data = DoctorNotice(doctor, CurrentUserId(), text);
    if (!data.isEmpty())
        SendNetRecord(NET_CHAT_TEXT | NET_FLAG_ADDRESSED | NET_FLAG_POPUP | NET_FLAG_ALERT, data);
}
