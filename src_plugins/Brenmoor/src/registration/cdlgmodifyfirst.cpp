// The date is stored as 8 digits, whatever the picker shows.
#include "cdlgmodifyfirst.h"

#include "checkright.h"
#include "dialogparts.h"
#include "messagebox.h"
#include "netslots.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patientnotice.h"
#include "sqlquote.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <vector>
#include "recordsetlease.h"

namespace {

// Changes the first-visit doctor and date of the current patient. The constructor builds the
// widgets before filling them, because the doctor list and the stored date are written straight
// into them. On OK the right, the doctor choice and the save must succeed in turn; only then are
// the new values copied into CurrentPatient, so a failed save leaves the patient in memory as it
// was.
constexpr int kModifyFirstRight = 173;

} // namespace

CDlgModifyFirst::CDlgModifyFirst(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改初诊医生、日期"));
    BuildControls();
    FillDoctors();
    ShowFirstDate();
}

void CDlgModifyFirst::BuildControls()
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("初诊医生"), this), 0, 0);
    m_doctor = new QComboBox(this);
    m_doctor->setObjectName(QStringLiteral("doctor"));
    m_doctor->setEditable(true);
    // Enter on a typed name must not add an entry, since it would carry no WORKER_ITEM pointer.
    m_doctor->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_doctor, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("初诊日期"), this), 1, 0);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    grid->addWidget(m_date, 1, 1);

    grid->addLayout(NewOkCancelRow(this), 2, 0, 1, 2);
}

void CDlgModifyFirst::FillDoctors()
{
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &m_doctors);
    // The combo keeps its entries sorted by name.
    std::vector<WORKER_ITEM *> sorted;
    for (WORKER_ITEM &doctor : m_doctors)
        sorted.push_back(&doctor);
    std::stable_sort(sorted.begin(), sorted.end(), [](const WORKER_ITEM *a, const WORKER_ITEM *b) {
        return QString::localeAwareCompare(a->name, b->name) < 0;
    });
    const QString first = CurrentPatient.GetFirstDoctor();
    int chosen = -1;
    for (WORKER_ITEM *doctor : sorted) {
        // Each entry points into m_doctors, so that list must stay unchanged while the combo is in
        // use.
        m_doctor->addItem(doctor->name, QVariant::fromValue(static_cast<void *>(doctor)));
        if (doctor->id == first)
            chosen = m_doctor->count() - 1;
    }
    // Qt selects the first entry added to an empty combo; -1 undoes that when the stored doctor is
    // not in the list, so nobody is preselected by accident.
    m_doctor->setCurrentIndex(chosen);
}

void CDlgModifyFirst::ShowFirstDate()
{
    // The host's date is the fallback and stays when the stored one is empty, not 8 characters
    // long or no real day, such as 20230230.
    m_date->setDate(HostNow(PatientBus()).date());
    const QString stored = CurrentPatient.GetFirstDate();
    if (stored.size() != 8)
        return;
    const QDate date = QDate::fromString(stored, QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        m_date->setDate(date);
}

const WORKER_ITEM *CDlgModifyFirst::SelectedDoctor() const
{
    // What the edit shows decides: a typed name that names no entry is no choice.
    int index = m_doctor->currentIndex();
    // The current index is kept while its text still matches, so of two doctors with the same name
    // the one picked is returned; a text search would find the first.
    if (index < 0 || m_doctor->itemText(index) != m_doctor->currentText())
        index = m_doctor->findText(m_doctor->currentText(), Qt::MatchExactly);
    if (index < 0)
        return nullptr;
    return static_cast<const WORKER_ITEM *>(m_doctor->itemData(index).value<void *>());
}

void CDlgModifyFirst::accept()
{
    // The form hides its button without the right; the right still decides here.
    if (!CheckRight(PatientBus(), kModifyFirstRight, true))
        return;
    const WORKER_ITEM *doctor = SelectedDoctor();
    if (!doctor) {
        ShowMessageBox(QStringLiteral("请选择初诊医生!"), QString());
        return;
    }
    const QString date = m_date->date().toString(QStringLiteral("yyyyMMdd"));
    const QString patient = CurrentPatient.GetId(), doctorId = doctor->id;
    // Kept open after a failure, so the next try needs no new choice.
    if (!SaveWaiting(this, nullptr, [&] {
            CRecordsetLease lease(PatientBus());
            // Getting no recordset counts as a failed save.
            return lease.Get() && PatientFile::SetFirstVisit(lease.Get(), patient, doctorId, date);
        }))
        return;
    CurrentPatient.SetStoredValue(QStringLiteral("first_doctor"), doctorId);
    CurrentPatient.SetStoredValue(QStringLiteral("first_date"), date);
    QDialog::accept();
}
