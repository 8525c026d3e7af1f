// The appointment search dialog; see cdlgsearch.h.
#include "cdlgsearch.h"

#include "bookingbus.h"
#include "bookingmodule.h"
#include "bookingqueries.h"

#include "checkright.h"
#include "messagebox.h"
#include "pindlow.h"
#include "systemtexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Collects the patient, doctor and date scope of a search and turns it into a statement. The radio
// buttons decide through OnScopeChanged which inputs are enabled, and accept reads the inputs that
// belong to the checked buttons. A patient picked by quick search is kept as an id beside the name
// shown. accept either refuses with a message and leaves the dialog open, or stores statement and
// scope for the caller to read after closing.
constexpr int kSearchRightOwnOnly = 807;
constexpr int kSearchEditId = 2007;
} // namespace

CDlgSearch::CDlgSearch(QWidget *parent)
    : QDialog(parent)
    , m_busSend(CBookingModule::Instance()->BusSend())
{
    setWindowTitle(QStringLiteral("预约查询"));
    auto radio = [this](const char *text, const char *name) {
        auto *button = new QRadioButton(QString::fromUtf8(text));
        button->setObjectName(QString::fromUtf8(name));
        // Connected from the start, so checking a button runs OnScopeChanged at once; no button
        // may be checked before the widgets that method touches exist.
        connect(button, &QRadioButton::toggled, this, &CDlgSearch::OnScopeChanged);
        return button;
    };
    m_allPatients = radio("全部", "allPatients");
    m_currentPatient = radio("当前患者", "currentPatient");
    m_knownPatient = radio("已有患者", "knownPatient");
    m_temporary = radio("临时患者", "temporary");
    m_allDoctors = radio("全部", "allDoctors");
    m_oneDoctor = radio("指定医生", "oneDoctor");
    m_allDates = radio("全部", "allDates");
    m_someDates = radio("指定日期   从", "someDates");
    // One group for each of the three questions, so that a choice of doctor leaves the patient and
    // date choices as they are.
    for (auto group : {std::initializer_list<QRadioButton *>{m_allPatients, m_currentPatient, m_knownPatient, m_temporary},
                       std::initializer_list<QRadioButton *>{m_allDoctors, m_oneDoctor},
                       std::initializer_list<QRadioButton *>{m_allDates, m_someDates}}) {
        auto *buttons = new QButtonGroup(this);
        for (QRadioButton *button : group)
            buttons->addButton(button);
    }
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_mobile = new QLineEdit;
    m_mobile->setObjectName(QStringLiteral("mobile"));
    m_doctor = new QComboBox;
    m_doctor->setObjectName(QStringLiteral("doctor"));
    m_from = new QDateEdit(QDate::currentDate());
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(QDate::currentDate());
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_search = new CPindlow;
    // The id comes back with a pick; OnPatientPicked ignores picks that carry another one.
    m_search->Create(QRect(0, 0, 100, 22), this, kSearchEditId);
    m_search->setObjectName(QStringLiteral("search"));
    m_pickedName = new QLineEdit;
    m_pickedName->setReadOnly(true);
    m_pickedName->setObjectName(QStringLiteral("pickedName"));
    // Read once while the dialog is built: accept searches for this patient, the one whose name is
    // shown, even if the current patient changes meanwhile.
    BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &m_current);

    auto *patients = new QGroupBox(QStringLiteral("患者范围"));
    auto *p = new QGridLayout(patients);
    p->addWidget(m_allPatients, 0, 0);
    p->addWidget(m_currentPatient, 1, 0);
    p->addWidget(new QLabel(m_current.name), 1, 1);
    p->addWidget(m_knownPatient, 2, 0);
    p->addWidget(new QLabel(QStringLiteral("快捷查询患者")), 2, 1);
    p->addWidget(m_search, 2, 2);
    p->addWidget(m_pickedName, 2, 3);
    p->addWidget(m_temporary, 3, 0);
    p->addWidget(new QLabel(QStringLiteral("患者姓名")), 3, 1);
    p->addWidget(m_name, 3, 2);
    p->addWidget(new QLabel(QStringLiteral("或者  患者手机")), 3, 3);
    p->addWidget(m_mobile, 3, 4);
    auto *doctors = new QGroupBox(QStringLiteral("医生范围"));
    auto *d = new QGridLayout(doctors);
    d->addWidget(m_allDoctors, 0, 0);
    d->addWidget(m_oneDoctor, 1, 0);
    d->addWidget(m_doctor, 1, 1);
    auto *dates = new QGroupBox(QStringLiteral("日期范围"));
    auto *t = new QGridLayout(dates);
    t->addWidget(m_allDates, 0, 0);
    t->addWidget(m_someDates, 1, 0);
    t->addWidget(m_from, 1, 1);
    t->addWidget(new QLabel(QStringLiteral("到")), 1, 2);
    t->addWidget(m_to, 1, 3);
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(patients);
    layout->addWidget(doctors);
    layout->addWidget(dates);
    layout->addLayout(buttons);

    CPindlow *shared = nullptr;
    // Stays null when no shared quick search is handed out; the dialog's own one is then used as
    // created.
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &shared);
    if (shared)
        m_search->Assign(shared);
    connect(m_search, &CPindlow::pindlowSelect, this, &CDlgSearch::OnPatientPicked);
    connect(ok, &QPushButton::clicked, this, &CDlgSearch::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSearch::reject);
    // The starting choice is the current patient with all doctors and all dates. It is made last
    // because each check runs OnScopeChanged.
    m_currentPatient->setChecked(true);
    m_allDoctors->setChecked(true);
    m_allDates->setChecked(true);
    OnScopeChanged();
}

// Runs twice when a choice moves within a group, once for the button going off and once for the
// one going on. It derives the enabled states from the buttons alone, so the last run gives the
// right result.
void CDlgSearch::OnScopeChanged()
{
    m_name->setEnabled(m_temporary->isChecked());
    m_mobile->setEnabled(m_temporary->isChecked());
    m_search->setEnabled(m_knownPatient->isChecked());
    m_doctor->setEnabled(m_oneDoctor->isChecked());
    // The doctors are fetched when they are first needed and then kept. A list that came back
    // empty is asked for again at the next toggle.
    if (m_oneDoctor->isChecked() && m_doctor->count() == 0) {
        m_workers.clear();
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_workers);
        for (const WORKER_ITEM &worker : m_workers)
            m_doctor->addItem(worker.name, worker.id);
        m_doctor->setCurrentIndex(-1);
    }
    m_from->setEnabled(m_someDates->isChecked());
    m_to->setEnabled(m_someDates->isChecked());
}

void CDlgSearch::OnPatientPicked(int controlId, const QString &patientId)
{
    if (controlId != kSearchEditId)
        return;
    m_pickedId = patientId;
    const QString name = AskText<PM_PATIENT_GET_NAME>(m_busSend, patientId);
    // An id without a name is dropped again, so accept asks for a patient instead of searching
    // with it.
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), windowTitle());
        m_pickedId.clear();
        return;
    }
    m_pickedName->setText(name);
}

// Shows why the search can't start. The callers in accept return right after it, before
// QDialog::accept, and that keeps the dialog open.
bool CDlgSearch::Refuse(const char *text)
{
    ShowMessageBox(QString::fromUtf8(text), windowTitle());
    return false;
}

// There is no branch for "all patients", "all doctors" or "all dates": the scope's default values
// already mean these.
void CDlgSearch::accept()
{
    BookingQueries::SearchScope scope;
    if (m_currentPatient->isChecked()) {
        if (m_current.id.isEmpty())
            return void(Refuse("当前患者不能为空！"));
        scope.patientKind = BookingQueries::SearchScope::OnePatient;
        scope.patient = m_current.id;
    } else if (m_knownPatient->isChecked()) {
        if (m_pickedId.isEmpty())
            return void(Refuse("请通过快捷查询指定患者！"));
        scope.patientKind = BookingQueries::SearchScope::OnePatient;
        scope.patient = m_pickedId;
    } else if (m_temporary->isChecked()) {
        // One of the two is enough. With both given the statement joins them by "or", so a row
        // matching just the name or just the mobile is found too.
        if (m_name->text().isEmpty() && m_mobile->text().isEmpty())
            return void(Refuse("患者姓名和患者手机不能同时为空！"));
        scope.patientKind = BookingQueries::SearchScope::Temporary;
        scope.name = m_name->text();
        scope.mobile = m_mobile->text();
    }
    if (m_oneDoctor->isChecked()) {
        if (m_doctor->currentIndex() < 0)
            return void(Refuse("请选择医生！"));
        scope.doctor = m_doctor->currentData().toString();
    }
    if (m_someDates->isChecked()) {
        // Both days are included, so the same day in both fields searches that one day.
        scope.from = m_from->date();
        scope.to = m_to->date();
    }
    // This right narrows the search instead of allowing something: its holder's id goes into the
    // scope beside the doctor chosen above.
    if (CheckRight(m_busSend, kSearchRightOwnOnly, false))
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &scope.ownDoctor);
    // Stored before the dialog closes, since the caller reads both once exec has returned.
    m_sql = BookingQueries::SearchStatement(scope);
    m_scope = scope;
    QDialog::accept();
}
