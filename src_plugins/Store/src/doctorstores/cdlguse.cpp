// Set-up, patient choice and save of the use form.
#include "cdlguse.h"

#include "doctorstoredata.h"
#include "hostnow.h"
#include "messagebox.h"
#include "patientlock.h"
#include "pindlow.h"
#include "savepass.h"
#include "savewait.h"
#include "selectedpatient.h"
#include "storeasks.h"
#include "storecache.h"
#include "storeformat.h"
#include "systemtexts.h"
#include "workername.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Passed to the search box in BuildLayout and compared in its pindlowSelect handler; the two uses
// must agree, or a pick is dropped.
constexpr int kUseSearchId = 4000;
// The least quantity accept() takes: 1 passes, while 0 and negative numbers fall below it.
constexpr double kLeastQuantity = 0.00001;
const char kNoQuantity[] = "请填写使用数量！";

} // namespace

// Fills the row with what the caller knows of the item and the receiver; the operator follows in
// Setup, and patient, quantity, date, type and id in accept(). The cache is held by reference, so
// it must outlive the dialog.
CDlgUse::CDlgUse(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId, const QString &receiverId,
                 const QString &name, const QString &size, const QString &unit, const QString &batch,
                 const QString &validdate, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_cache(cache)
{
    m_row.SetRes(itemId);
    m_row.SetReceiver(receiverId);
    m_row.SetName(name);
    m_row.SetSize(size);
    m_row.SetUnit(unit);
    m_row.SetBatch(batch);
    m_row.SetValiddate(validdate);
    setWindowTitle(QStringLiteral("使用情况"));
    // The order matters: Setup writes into the widgets that BuildLayout creates and looks up the
    // item by the id already set in the row.
    BuildLayout(name, size, unit, batch);
    Setup();
}

// Creates the controls and their connections but fills in only the item texts it is given. The
// widgets belong to the dialog or to the group box through their Qt parent, so nothing here is
// deleted by hand.
void CDlgUse::BuildLayout(const QString &name, const QString &size, const QString &unit, const QString &batch)
{
    auto *layout = new QVBoxLayout(this);
    auto *item = new QGridLayout;
    m_category = new QLabel(this);
    const struct {
        const char *label;
        QWidget *value;
    } rows[] = {
        {"物品名称：", new QLabel(name, this)}, {"类别：", m_category},          {"规格：", new QLabel(size, this)},
        {"批次：", new QLabel(batch, this)},    {"单位：", new QLabel(unit, this)},
    };
    int at = 0;
    for (const auto &row : rows) {
        // Two label and value pairs share a grid row. Entry 3 (batch) gives row 3 / 2 = 1 and
        // columns 2 and 3; entry 4 (unit) gives row 2 and columns 0 and 1.
        item->addWidget(new QLabel(QString::fromUtf8(row.label), this), at / 2, (at % 2) * 2);
        item->addWidget(row.value, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    StoreFormat::AcceptNumbers(m_quantity, 0);
    // Row 3 is the first one free below the five entries, which end in row 2. A seventh entry
    // would collide with the quantity.
    item->addWidget(new QLabel(QStringLiteral("使用数量"), this), 3, 0);
    item->addWidget(m_quantity, 3, 1);
    layout->addLayout(item);

    auto *group = new QGroupBox(QStringLiteral(" 用于患者 "), this);
    auto *patient = new QGridLayout(group);
    auto *modes = new QButtonGroup(this);
    // The order must follow the PatientMode enum, because m_modes is indexed with its values
    // everywhere else.
    const char *modeTexts[] = {"当前患者", "已有患者", "无患者"};
    for (int mode = 0; mode < 3; ++mode) {
        m_modes[mode] = new QRadioButton(QString::fromUtf8(modeTexts[mode]), group);
        modes->addButton(m_modes[mode], mode);
        patient->addWidget(m_modes[mode], 0, mode);
        // clicked comes from the user and not from setChecked, so code that checks a button has to
        // call OnPatientMode itself, as Setup does.
        connect(m_modes[mode], &QRadioButton::clicked, this, &CDlgUse::OnPatientMode);
    }
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("快捷查询患者"), group));
    m_search = new CPindlow(group);
    m_search->Create(QRect(0, 0, 100, 22), group, kUseSearchId);
    m_search->setFixedWidth(100);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    patient->addLayout(searchRow, 1, 0, 1, 3);
    // Name and number are display only. The patient that gets saved is m_patientId, so these
    // fields cannot be typed into.
    m_patientName = new QLineEdit(group);
    m_patientNumber = new QLineEdit(group);
    m_patientName->setReadOnly(true);
    m_patientNumber->setReadOnly(true);
    patient->addWidget(new QLabel(QStringLiteral("患者姓名"), group), 2, 0);
    patient->addWidget(m_patientName, 2, 1, 1, 2);
    patient->addWidget(new QLabel(QStringLiteral("病历号"), group), 3, 0);
    patient->addWidget(m_patientNumber, 3, 1, 1, 2);
    layout->addWidget(group);
    connect(m_search, &CPindlow::pindlowSelect, this, [this](int id, const QString &value) {
        if (id == kUseSearchId)
            OnPatientPicked(value);
    });

    auto *operatorRow = new QHBoxLayout;
    m_operator = new QLabel(this);
    operatorRow->addWidget(new QLabel(QStringLiteral("操作人："), this));
    operatorRow->addWidget(m_operator, 1);
    layout->addLayout(operatorRow);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // The confirm button leads to the overridden accept(), which closes the dialog only after a
    // successful save.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgUse::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgUse::reject);
    layout->addWidget(buttons);
}

void CDlgUse::Setup()
{
    // An item that the cache does not know leaves the category label empty; the form still works.
    if (m_cache.FindItem(m_row.GetRes()))
        m_category->setText(m_cache.GetItemCategoryName(m_row.GetRes()));
    m_quantity->setText(QStringLiteral("1"));
    // Starts as null so that the search box is assigned only when the bus call has filled the
    // pointer in.
    CPindlow *shared = nullptr;
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &shared);
    if (shared)
        m_search->Assign(shared);
    // This first query only picks the starting mode. OnPatientMode asks again and fills the
    // patient fields.
    PATIENT_ID_NAME current;
    const bool hasPatient = GetSelectedPatient(m_busSend, &current, false);
    m_modes[hasPatient ? kCurrentPatient : kNoPatient]->setChecked(true);
    OnPatientMode();
    const QString user = StoreAsks::UserId(m_busSend);
    m_operator->setText(GetWorkerName(m_busSend, user));
    m_row.SetOperator(user);
}

// Starts every mode change from an empty patient, so that one chosen under the former mode can't
// be saved under the new one. Without a patient, or when the current one can't be had, m_patientId
// stays empty and the row names none.
void CDlgUse::OnPatientMode()
{
    m_patientId.clear();
    m_patientName->clear();
    m_patientNumber->clear();
    m_search->clear();
    m_search->setEnabled(m_modes[kPickedPatient]->isChecked());
    if (!m_modes[kCurrentPatient]->isChecked())
        return;
    PATIENT_ID_NAME current;
    if (!GetSelectedPatient(m_busSend, &current, true))
        return;
    m_patientId = current.id;
    m_patientName->setText(current.name);
    m_patientNumber->setText(StoreAsks::PatientNumber(m_busSend, current.id));
}

// An empty name counts as patient not found: the id is dropped again, so the save can't carry an
// id that no name was found for.
void CDlgUse::OnPatientPicked(const QString &patientId)
{
    m_patientId = patientId;
    const QString name = StoreAsks::PatientName(m_busSend, patientId);
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), windowTitle());
        m_patientId.clear();
        return;
    }
    m_patientName->setText(name);
    m_patientNumber->setText(StoreAsks::PatientNumber(m_busSend, patientId));
}

// Only a positive quantity is a use: a negative one would raise the holding.
void CDlgUse::accept()
{
    // Lives until accept() returns, so it spans the message boxes and the wait for the save. When
    // it tests false, the call ends before anything is read or written.
    const CSavePass pass(this);
    if (!pass)
        return;
    const double quantity = StoreFormat::TypedNumber(m_quantity->text());
    // Written as a negated comparison so that a NaN, for which every ordered comparison is false,
    // is refused as well.
    if (!(quantity >= kLeastQuantity)) {
        ShowMessageBox(QString::fromUtf8(kNoQuantity), windowTitle());
        return;
    }
    m_row.SetQuantity(quantity);
    if (ShowMessageBox(QStringLiteral("确实要保存使用记录吗?"), QStringLiteral("使用记录保存提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // Patient, time, type and id are set after the confirmation and afresh on each attempt, so a
    // retry after a failed save takes the patient then shown, the new time and a new id.
    m_row.SetPatient(m_patientId);
    m_row.SetDate(HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_row.SetType(DoctorStoreData::kUse);
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    m_row.SetId(id);
    // The dialog stays painted while the save waits for the server.
    using Result = DoctorStoreData::WriteResult;
    CSaveWait wait(this, m_busSend, &m_row);
    // The work handed over uses only the bus and the row and touches no widget.
    const Result saved = wait.RunFor<Result>([this] { return DoctorStoreData::SaveUse(m_busSend, m_row); },
                                             {Result::Failed, Result::NoConnection});
    // A patient or worker that is gone gets its own text; the other failures take theirs from the
    // wait. The dialog stays open with its entries, so the user can correct them and try again.
    if (saved != Result::Saved) {
        ShowMessageBox(saved == Result::PatientGone  ? QString::fromUtf8(kPatientGoneText)
                       : saved == Result::WorkerGone ? QString::fromUtf8(kWorkerGoneText)
                                                     : wait.FailureText(),
                       windowTitle());
        return;
    }
    // Announced only once the save has succeeded, so a desk that reads on the notice finds the
    // row. The base class call then closes the dialog; a plain accept() would start the save over.
    DoctorStoreData::AnnounceUse(m_busSend, m_row);
    QDialog::accept();
}
