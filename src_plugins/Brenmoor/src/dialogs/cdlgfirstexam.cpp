// The dialog works on a detached copy of the row; nothing reaches the table
// before "保 存" or "删 除".
#include "cdlgfirstexam.h"

#include "checkright.h"
#include "columnfit.h"
#include "messagebox.h"
#include "netslots.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientlock.h"
#include "patientnotice.h"
#include "sqlquote.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include "recordsetlease.h"
#include "transactionguard.h"

namespace {

// The class of dictionary terms that FillDepartments asks for over the bus.
constexpr int kDepartmentClass = 45;
// Checked twice: when an existing examination opens, to show the delete button, and again in
// OnDelete.
constexpr int kDeleteRight = 220;
const char kFirstDepartment[] = "首诊科";
const char kObject[] = "首诊检查";

// The item behind the combo's current entry, or null when nothing is selected or the entry carries
// no data, as with "全部". The pointer passes through void*, so T must be the very type stored when
// the combo was filled.
template <typename T> T *ItemOf(const QComboBox *combo)
{
    if (combo->currentIndex() < 0)
        return nullptr;
    return static_cast<T *>(combo->currentData().value<void *>());
}

// An empty id, such as that of a nurse not chosen, gives an empty name without a question over the
// bus.
QString WorkerName(const QString &id)
{
    return id.isEmpty() ? QString() : GetWorkerName(PatientBus(), id);
}

QComboBox *NewCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

} // namespace

CDlgFirstExam::CDlgFirstExam(QWidget *parent)
    : QDialog(parent)
    , m_new(true)
{
    // The time is taken once, at opening, and OnSave writes it back from the read-only field: an
    // examination opened at 09:00 and saved at 09:20 is dated 09:00.
    m_record.SetDate(HostNow(PatientBus()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_record.SetPatient(CurrentPatient.GetId());
    Initialise();
}

CDlgFirstExam::CDlgFirstExam(const QString &recordId, QWidget *parent)
    : QDialog(parent)
    , m_new(false)
{
    // Loading comes before Initialise, which copies the record into the controls; the delete
    // button exists only after Initialise, so it is shown last.
    LoadRecord(recordId);
    Initialise();
    if (CheckRight(PatientBus(), kDeleteRight, false))
        m_delete->show();
}

void CDlgFirstExam::LoadRecord(const QString &recordId)
{
    m_record.SetId(recordId);
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    // Bound only for the load, and unbound before the lease ends, so the record does not keep a
    // pointer to a recordset it no longer holds.
    m_record.m_pRecordset = rs;
    m_record.Load(recordId);
    m_record.m_pRecordset = nullptr;
}

void CDlgFirstExam::Initialise()
{
    setWindowTitle(QStringLiteral("首诊检查"));
    BuildControls();
    m_date->setText(m_record.GetDate());
    m_patient->setText(CurrentPatient.GetName());
    m_note->setPlainText(m_record.GetNote());
    FillDepartments();
    // The combos store pointers into these two lists, so the lists must stay unchanged as long as
    // the entries exist.
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &m_doctors);
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_NURSE, &m_nurses);
    FillStaffCombos();
    // Connected last: FillDepartments changes the selection while the staff lists are still empty,
    // and an earlier connection would fill the staff combos too soon.
    connect(m_department, &QComboBox::currentIndexChanged, this, &CDlgFirstExam::FillStaffCombos);
}

void CDlgFirstExam::BuildControls()
{
    auto *grid = new QGridLayout(this);
    const char *labels[] = {"患者", "科室", "首诊医生", "首诊助理", "首诊时间", "检查结果"};
    for (int row = 0; row < 6; ++row)
        grid->addWidget(new QLabel(QString::fromUtf8(labels[row]), this), row, 0,
                        row == 5 ? Qt::AlignTop : Qt::Alignment());
    m_patient = new QLineEdit(this);
    m_patient->setObjectName(QStringLiteral("patient"));
    m_patient->setReadOnly(true);
    grid->addWidget(m_patient, 0, 1);
    m_department = NewCombo(this, "department");
    grid->addWidget(m_department, 1, 1);
    m_doctor = NewCombo(this, "doctor");
    grid->addWidget(m_doctor, 2, 1);
    m_nurse = NewCombo(this, "nurse");
    grid->addWidget(m_nurse, 3, 1);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setReadOnly(true);
    grid->addWidget(m_date, 4, 1, 1, 2);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("note"));
    grid->addWidget(m_note, 5, 1, 1, 2);
    // The date and the note span columns 1 and 2, so they take the extra width while the patient
    // and the combos keep to column 1.
    grid->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    m_delete = new QPushButton(QStringLiteral("删 除"), this);
    m_delete->setObjectName(QStringLiteral("delete"));
    // Stays hidden for a new examination; the constructor for an existing one shows it to users
    // with the right.
    m_delete->hide();
    auto *save = new QPushButton(QStringLiteral("保 存"), this);
    save->setObjectName(QStringLiteral("save"));
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could press one
    // of them.
    for (QPushButton *button : {m_delete, save, cancel})
        button->setAutoDefault(false);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 3);
    connect(m_delete, &QPushButton::clicked, this, &CDlgFirstExam::OnDelete);
    connect(save, &QPushButton::clicked, this, &CDlgFirstExam::OnSave);
    connect(cancel, &QPushButton::clicked, this, &CDlgFirstExam::reject);
}

void CDlgFirstExam::FillDepartments()
{
    // "全部" must stay at index 0 and without data: FillStaffCombos reads index 0 as no filter.
    m_department->addItem(QStringLiteral("全部"));
    m_department->setCurrentIndex(0);
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), kDepartmentClass, &terms);
    for (const TERM_ITEM *term : terms) {
        if (!term)
            continue;
        m_departments.push_back(*term);
        // The combo keeps this address. A std::list leaves its elements in place as it grows; a
        // vector could move them and leave earlier entries dangling.
        TERM_ITEM *kept = &m_departments.back();
        m_department->addItem(kept->name, QVariant::fromValue(static_cast<void *>(kept)));
        // Only a new examination starts in this department, if the dictionary has it. An existing
        // one stays on "全部", so the filter cannot hide its doctor or nurse at opening.
        if (m_new && kept->name == QString::fromUtf8(kFirstDepartment))
            m_department->setCurrentIndex(m_department->count() - 1);
    }
}

// Rebuilds both staff combos, at opening and after each change of department. A pick made by hand
// is not kept: the doctor goes back to the user or the stored doctor, the nurse to the stored one
// or to none.
void CDlgFirstExam::FillStaffCombos()
{
    const TERM_ITEM *department = m_department->currentIndex() > 0 ? ItemOf<TERM_ITEM>(m_department) : nullptr;
    m_doctor->clear();
    m_nurse->clear();
    const QString user = CurrentUserId();
    // With a department chosen, this asks the bus once per worker and compares the branch with the
    // department by name, not by id.
    const auto inDepartment = [department](const WORKER_ITEM &worker) {
        if (!department)
            return true;
        QString branch;
        // The UTF-8 copy needs a name of its own, so that the pointer passed on stays valid during
        // the call.
        const QByteArray id = worker.id.toUtf8();
        BusSend<PM_STAFF_GET_BRANCH>(PatientBus(), id.constData(), &branch);
        return branch == department->name;
    };
    // Adding to an empty combo selects the first entry: the choice is set at the end.
    const QString chosenDoctor = m_new ? user : m_record.GetDoctor();
    // Stays -1 when the chosen doctor is not among the entries, which leaves the combo blank and
    // makes OnSave ask for one. If he is the second entry added, the count is 2 and the index 1.
    int doctorIndex = -1;
    // Taken by reference because the entry stores the address of the list's own element; the
    // address of a copy would dangle.
    for (WORKER_ITEM &doctor : m_doctors) {
        if (!inDepartment(doctor))
            continue;
        m_doctor->addItem(doctor.name, QVariant::fromValue(static_cast<void *>(&doctor)));
        if (doctor.id == chosenDoctor)
            doctorIndex = m_doctor->count() - 1;
    }
    m_doctor->setCurrentIndex(doctorIndex);
    int nurseIndex = -1;
    for (WORKER_ITEM &nurse : m_nurses) {
        if (!inDepartment(nurse))
            continue;
        m_nurse->addItem(nurse.name, QVariant::fromValue(static_cast<void *>(&nurse)));
        if (!m_new && nurse.id == m_record.GetNurse())
            nurseIndex = m_nurse->count() - 1;
    }
    m_nurse->setCurrentIndex(nurseIndex);
}

// Moves the entries into m_record, checks them, then writes row and log together. A missing
// doctor, an overlong text or a failed write leaves the dialog open with its entries.
void CDlgFirstExam::OnSave()
{
    const WORKER_ITEM *doctor = ItemOf<WORKER_ITEM>(m_doctor);
    if (!doctor) {
        ShowMessageBox(QStringLiteral("请选择首诊医生！"), QString());
        return;
    }
    m_record.SetDoctor(doctor->id);
    // With no nurse selected the record keeps the one it had, for instance when the department
    // filter leaves her out.
    if (const WORKER_ITEM *nurse = ItemOf<WORKER_ITEM>(m_nurse))
        m_record.SetNurse(nurse->id);
    m_record.SetNote(m_note->toPlainText());
    m_record.SetDate(m_date->text());
    m_record.SetPatient(CurrentPatient.GetId());
    // Checked before an id is made or a connection leased, so an overlong text costs no
    // transaction.
    if (!TextsFit(m_record))
        return;
    if (m_new) {
        // m_new stays true after a failed save, so each further try inserts under a fresh id.
        m_record.SetId(NewRowId());
    }
    const uint16_t code = m_new ? NET_PATIENT_FIRST_EXAM_ADDED : NET_PATIENT_FIRST_EXAM_CHANGED;
    // Must follow the setters above, because LogNote reads the record and not the combos.
    const QString note = LogNote();
    bool patientGone = false;
    // The patient lock, the row and the log entry share one connection and one transaction, and
    // the result is Done only when all three succeed.
    const CTableRecord::WriteResult written = WriteWaiting(
        this, &m_record,
        [&] {
            using Result = CTableRecord::WriteResult;
            CRecordsetLease lease(PatientBus());
            if (!lease)
                return Result::Failed;
            // A refused save leaves the examination as the form filled it, so the next one writes it again.
            return CTransactionGuard::RunForFrom<Result>(lease.Get(), Result::Done, Result::Failed, [&] {
                // His row shared until the commit: a deletion waits for this save or refuses it.
                if (!LockPatientForSave(lease.Get(), m_record.GetPatient(), patientGone))
                    return Result::Failed;
                m_record.m_pRecordset = lease.Get();
                const Result result = m_record.Write(m_new);
                m_record.m_pRecordset = nullptr;
                // Handed on unchanged, so that the code after the wait can tell ChangedElsewhere
                // from a plain failure.
                if (result != Result::Done)
                    return result;
                return WriteOperationLogOn(lease.Get(), m_new ? "新增" : "修改", kObject, m_record.GetId(), note, code)
                           ? Result::Done
                           : Result::Failed;
            }, m_record);
        },
        QStringLiteral("保存未成功！请联系客服人员解决问题。"), &patientGone);
    if (written == CTableRecord::WriteResult::ChangedElsewhere) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        reject();   // the list reloads the examination as another desk left it
        return;
    }
    if (written != CTableRecord::WriteResult::Done)
        return;
    // Sent only after Done, so other workstations do not hear of a row that was not stored.
    Announce(code);
    ShowMessageBox(QStringLiteral("保存成功！"), QString());
    done(QDialog::Accepted);
}

void CDlgFirstExam::OnDelete()
{
    // The button is hidden without the right; the right still decides here.
    if (m_new || !CheckRight(PatientBus(), kDeleteRight, true))
        return;
    if (!AskYesNo(QStringLiteral("确定要删除该条首诊检查记录吗 ？"), QStringLiteral("提示")))
        return;
    // Built before the removal, while the record still describes the row to be deleted.
    const QString note = LogNote();
    // Read while detached: a record bound to a connection reads its current row.
    const QString id = m_record.GetId();
    // The removal and its log entry form one transaction; without a connection, or when either
    // step fails, the result is false and the dialog stays open.
    const bool deleted = SaveWaiting(this, nullptr, [&] {
        CRecordsetLease lease(PatientBus());
        return lease && CTransactionGuard::Run(lease.Get(), [&] {
            m_record.m_pRecordset = lease.Get();
            const bool removed = m_record.Remove(id);
            m_record.m_pRecordset = nullptr;
            return removed && WriteOperationLogOn(lease.Get(), "删除", kObject, id, note, NET_PATIENT_FIRST_EXAM_DELETED);
        });
    });
    if (!deleted)
        return;
    Announce(NET_PATIENT_FIRST_EXAM_DELETED);
    ShowMessageBox(QStringLiteral("删除成功！"), QString());
    done(QDialog::Accepted);
}

void CDlgFirstExam::Announce(uint16_t code)
{
    // The examination's id comes first, then the patient's. A new row has its id by now, since
    // OnSave sets it before writing.
    SendNetRecord(code, NetSlotRecord({m_record.GetId(), m_record.GetPatient()}));
}

QString CDlgFirstExam::LogNote()
{
    // One arg() call fills all four places in a single pass, so a name that itself contains "%2"
    // is not taken for a placeholder.
    return QStringLiteral("患者：%1,首诊医生：%2,护士：%3,日期：%4")
        .arg(CurrentPatient.GetName(), WorkerName(m_record.GetDoctor()), WorkerName(m_record.GetNurse()),
             m_record.GetDate());
}
