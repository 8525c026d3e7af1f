/*
 * Puts the lists on tabs and keeps them in step with the database, the current patient and other
 * workstations. A full Refresh loads the rows and starts the timers; after that OnNetRecord
 * changes single rows as events arrive. A row the user picks goes through OnRowChosen to
 * SelectPatient, which checks access, loads CurrentPatient, announces it and then lights the
 * patient's row elsewhere. Row 0 is a header, so a search result counts as found only above 0.
 * Direct work on quick buffer records happens under QuickBufferLock.
 */
#include "cworkspace.h"

#include "cdlg_newpatient.h"
#include "ckvbasicinfoform.h"

#include "bufferfunctions.h"
#include "ccallerlist.h"
#include "ctodaywork.h"
#include "patientbus.h"
#include "patientfile.h"
#include "patientmenu.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "patientservices.h"
#include "patlogrecord.h"
#include "registrationactions.h"
#include "registrationevent.h"
#include "worklistgrid.h"
#include "worklistqueries.h"

#include "checkright.h"
#include "gridcell.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"
#include "trace.h"
#include "waitgate.h"
#include "workername.h"

#include <QMutexLocker>
#include <QTabBar>
#include "recordsetlease.h"

namespace {

constexpr int kRightOwnPatients = 1861;
constexpr int kRightTriageAccepted = 217;
constexpr int kIdLength = 32;
// The lists take consecutive control ids from here: 30043 for patients, 30044 for today's work and
// 30045 for calls.
constexpr int kFirstListId = 30043;

QString Today()
{
    return HostNow(PatientBus()).toString(QStringLiteral("yyyy-MM-dd"));
}

const char kSwitchRefused[] = "因为权限原因，您无法切换到该患者！";
// Said where a registration without a doctor is refused, so the user knows what would let him in.
const char kNoDoctorYet[] = "\n该挂号还没有就诊医生，您只能查看初、复诊医生或最希望就诊医生是自己的患者：请先为该挂号指定医生。";

// This right narrows what its holder sees: a non-zero answer limits the user to his own patients.
bool OwnPatientsOnly()
{
    return CheckRight(PatientBus(), kRightOwnPatients, false) != 0;
}

// The row focused and highlighted whole: a fixed first column (today's work)
// takes no selection, so focusing it alone would leave the old row lit.
void HighlightWorkListRow(CGridCtrl *grid, int row)
{
    const int first = grid->GetFixedColumnCount();
    grid->SetFocusCell(row, first);
    grid->SetSelectedRange(row, first, row, grid->GetColumnCount() - 1);
}

} // namespace

CWorkSpace::CWorkSpace(QWidget *parent)
    : QWidget(parent)
{
    RefreshQuickBuffer();
    CreateLists();
    // The timers are only connected here; StartTimers sets them running at the end of a full
    // Refresh.
    CWaitGate::OnTimeout(&m_waitTimer, this, [this] { UpdateWaitingTimes(); });
    CWaitGate::OnTimeout(&m_keepAliveTimer, this, [this] { CheckConnection(); });
}

CWorkSpace::~CWorkSpace()
{
    m_keepAliveTimer.stop();
    m_waitTimer.stop();
    // Null when the options had the caller list switched off as the window was built.
    if (m_calls)
        m_calls->Close();
}

// ---- window and lists ----------------------------------------------------------

CGridCtrl *CWorkSpace::CreateList(int index, int id)
{
    auto *grid = new CGridCtrl;
    grid->Create(QRect(0, 25, width(), height()), this, id, false);
    // The window keeps the manager alive, since the grid's look is given a bare pointer to it.
    m_mgrs[index] = std::make_unique<CGridMgr>();
    // Each list fills in its own header.
    ListGrid::SetLook(grid, m_mgrs[index].get());
    grid->SetSingleRowSelection(true);
    // The index is captured so that one handler can tell which list a notification came from.
    connect(grid, &CGridCtrl::notify, this, [this, index](const NM_GRIDVIEW &nm) { OnGridNotify(index, nm); });
    m_lists[index] = grid;
    return grid;
}

// Tabs must be added in the order of the list indexes, because ShowList uses the tab number
// directly as an index into m_lists. The calls tab comes last, so leaving it out does not shift
// the others; its slot then stays empty, and loops over m_lists must test for null.
void CWorkSpace::CreateLists()
{
    m_tab = new QTabBar(this);
    m_tab->setExpanding(false);
    m_tab->setFont(QFont());
    m_tab->setStyleSheet(QStringLiteral("QTabBar::tab { width: 70px; height: 18px; }"));
    m_patients = std::make_unique<CPatientList>(CreateList(kPatientList, kFirstListId));
    m_patients->Setup();
    m_today = std::make_unique<CTodayWork>(CreateList(kTodayWork, kFirstListId + 1));
    m_today->Setup(PatientParameters.transLog != 0);
    m_tab->addTab(QStringLiteral("患者列表"));
    m_tab->addTab(QStringLiteral("今日工作"));
    if (PatientOptions.bCaller) {
        m_calls = std::make_unique<CCallerList>(CreateList(kCalls, kFirstListId + 2));
        m_calls->Setup();
        m_tab->addTab(QStringLiteral("来电显示"));
    }
    // The signal is connected only after this, so the first list has to be shown by hand.
    m_tab->setCurrentIndex(kTodayWork);
    ShowList(kTodayWork);
    connect(m_tab, &QTabBar::currentChanged, this, &CWorkSpace::ShowList);
}

void CWorkSpace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tab->setGeometry(0, 0, width(), 26);
    for (CGridCtrl *grid : m_lists)
        if (grid) {
            // The height is kept from going negative: a window 300 high gives the list 275, one
            // only 20 high gives it 0.
            grid->setGeometry(0, 25, width(), qMax(0, height() - 25));
            grid->Refresh();
        }
}

void CWorkSpace::ShowList(int tab)
{
    for (CGridCtrl *grid : m_lists)
        if (grid)
            grid->hide();
    // A tab index of -1 or one without a list leaves everything hidden.
    if (tab >= 0 && tab < int(m_lists.size()) && m_lists[tab])
        m_lists[tab]->show();
}

int CWorkSpace::CurrentTab() const
{
    return m_tab->currentIndex();
}

void CWorkSpace::SetCurrentTab(int index)
{
    m_tab->setCurrentIndex(index);
}

// ---- refresh -------------------------------------------------------------------

void CWorkSpace::Refresh(bool todayOnly)
{
    // The box belongs to the window the first login shows, not to an early
    // patient switch that made the object.
    if (!todayOnly && m_calls && !m_phoneBoxOpened) {
        // Set before Open, which may show a message box; a Refresh arriving while that is up must
        // not open the box again.
        m_phoneBoxOpened = true;
        m_calls->Open();
    }
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    // Both lists work from this one clock reading, so they agree on the day even when the refresh
    // runs across midnight.
    const QDateTime now = HostNow(PatientBus());
    RefreshToday(rs, now.toString(QStringLiteral("yyyy-MM-dd")));
    // The short form reloads today's rows and the quick buffer, leaving the patient list with its
    // ticks and the timers as they are.
    if (todayOnly) {
        RefreshQuickBuffer();
        return;
    }
    RefreshPatients(rs, now);
    StartTimers();
}

void CWorkSpace::RefreshToday(IDbRecordset *rs, const QString &today)
{
    const bool ownOnly = OwnPatientsOnly();
    const int count = WorkListQueries::TodayRegistrations(rs, today, ownOnly, ownOnly ? CurrentUserId() : QString());
    CGridCtrl *grid = m_today->Grid();
    // Shrinking to the header first drops the old rows with their colours and hidden names. The
    // new size is set in one go: 12 registrations make 13 rows, and a failed query with a negative
    // count leaves the header alone.
    grid->SetRowCount(1);
    grid->SetRowCount(qMax(count, 0) + 1);
    QStringList ids;
    CPatlogRecord rec(rs);
    for (int row = 1; count > 0 && !rs->IsEOF(); ++row, rs->MoveNext()) {
        // Extras are left out here because they would cost several queries per row. MarkToday
        // fetches them afterwards with one query per kind for all the patients collected in ids.
        m_today->FillRow(rec, row, false, today);
        ids.append(rec.GetPatient());
    }
    // MarkToday queries on the same recordset, so it can run only after the loop has read the last
    // registration.
    if (!ids.isEmpty())
        MarkToday(rs, ids, today);
    grid->Refresh();
}

// Owing patients, reminders and today's first examinations of the rows just loaded.
void CWorkSpace::MarkToday(IDbRecordset *rs, const QStringList &patients, const QString &today)
{
    // The query runs while the arguments are evaluated, so rs already holds its result when the
    // loop starts. The next query replaces that result, which is why the calls must stay one after
    // another. Patients without a row in the list are passed over.
    const auto forEach = [&](int count, const char *idColumn, const std::function<void(int)> &mark) {
        if (count <= 0)
            return;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const int row = m_today->FindRow(kHidPatient, Field(rs, idColumn));
            if (row > 0)
                mark(row);
        }
    };
    forEach(WorkListQueries::OwingPatients(rs, patients), "client", [&](int row) { m_today->MarkOwing(row, true); });
    // The mark reads the reminder from the record rs stands on, which works because it is called
    // before MoveNext.
    forEach(WorkListQueries::PatientReminders(rs, patients), "id",
            [&](int row) { m_today->SetReminder(row, Field(rs, "remind")); });
    if (PatientParameters.firstExam != 0)
        forEach(WorkListQueries::FirstExamsOn(rs, today, patients), "patient",
                [&](int row) { m_today->MarkFirstExam(row, true); });
}

void CWorkSpace::RefreshPatients(IDbRecordset *rs, const QDateTime &now)
{
    // An empty date asks for all patients. Otherwise the date is counted back from the host's day:
    // with nRecentDate at 7, a refresh on the 10th asks from the 3rd.
    const QString since = PatientOptions.bAllPatient
                              ? QString()
                              : now.date().addDays(-PatientOptions.nRecentDate).toString(QStringLiteral("yyyyMMdd"));
    m_patients->Clear();
    if (WorkListQueries::RecentPatients(rs, since, PatientOptions.bOrderByBLH) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            AddPatientRow({Field(rs, "id"), Field(rs, "name"), Field(rs, "str1"), Field(rs, "first_date"),
                           Field(rs, "first_doctor"), Field(rs, "last_doctor"), Field(rs, "note")});
    m_patients->Grid()->Refresh();
}

void CWorkSpace::StartTimers()
{
    // The connection is tested every 20 seconds if the option is on; waiting times move once a
    // minute.
    if (PatientOptions.bKeepAlive)
        m_keepAliveTimer.start(20000);
    m_waitTimer.start(60000);
}

int CWorkSpace::AddPatientRow(const PATIENT_LIST_ROW &row)
{
    return m_patients->AddRow(row);
}

int CWorkSpace::FillRegistrationRow(CPatlogRecord *rec, int row, bool withExtras)
{
    // Without a record nothing is written and -1 comes back; a row of -1 with a record appends.
    return rec ? m_today->FillRow(*rec, row, withExtras, Today()) : -1;
}

// Decides whether a workstation event concerns this user. A registration without a doctor is
// visible to everybody, one with a doctor to that doctor and to users who are not limited to their
// own patients.
bool CWorkSpace::IsDoctorVisible(const QString &doctorId)
{
    return doctorId.isEmpty() || !OwnPatientsOnly() || doctorId == CurrentUserId();
}

// ---- timers --------------------------------------------------------------------

void CWorkSpace::UpdateWaitingTimes()
{
    // The local clock is the fallback that stays in place if nobody answers the request, and
    // trusted starts at 1 for the same reason.
    QDateTime now = QDateTime::currentDateTime();
    char trusted = 1;
    BusSend<PM_HOST_NOW>(PatientBus(), &now, &trusted);
    // An untrusted time is asked for again after 20 seconds instead of 60, until StartTimers sets
    // the longer interval again. The isActive test keeps a direct call from starting a stopped
    // timer.
    if (trusted == 0 && m_waitTimer.isActive())
        m_waitTimer.start(20000);
    m_today->UpdateWaitingTimes(now, PatientParameters.patlogMode != 0);
}

void CWorkSpace::CheckConnection()
{
    if (CurrentUserId().isEmpty() || !m_checkConnection)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    m_connected = WorkListQueries::Answers(rs);
    if (m_connected)
        return;
    // Switched off while the message box is open, because the timer goes on ticking behind it and
    // would stack up further boxes. OK switches the check on again for the next tick; Cancel
    // leaves it off.
    m_checkConnection = false;
    m_checkConnection =
        ShowMessageBox(QStringLiteral("数据库连接失败！请检查数据库服务器以及网络连接状态,然后按【确定】，进行重试；"
                                      "取消重试请按【取消】"),
                       QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) == QMessageBox::Ok;
}

// ---- current patient -----------------------------------------------------------

// A doctor limited to his own patients may open those he is first or
// return-visit doctor of, or has a registration with.
bool CWorkSpace::MayOpen(const char *patientId)
{
    if (!OwnPatientsOnly())
        return true;
    const QString user = CurrentUserId();
    QString firstDoctor;
    QString lastDoctor;
    // Fields 7 and 8 of the cached record are the first and the return-visit doctor. A limited
    // user is refused a patient who is not in the cache, without asking the database.
    if (!GetCachedPatientField(patientId, 7, firstDoctor))
        return false;
    GetCachedPatientField(patientId, 8, lastDoctor);
    // The test for an empty user matters: an empty id would equal the empty doctor field of a
    // patient without a doctor.
    if (!user.isEmpty() && (firstDoctor.trimmed() == user || lastDoctor.trimmed() == user))
        return true;
    // Off the interface thread, as the patient's own read below.
    const QString patient = QString::fromUtf8(patientId);
    bool registered = false;
    CSaveWait wait(this, PatientBus());
    // The lease is taken inside the worker's function, and a read that fails counts as a refusal.
    if (!wait.Run([&] {
            CRecordsetLease lease(PatientBus());
            if (!lease)
                return false;
            registered = WorkListQueries::HasRegistration(lease.Get(), user, patient);
            return true;
        }))
        return false;
    return registered;
}

// The source is the list the choice was made in, which needs no focusing. A value that is no list
// index, such as the 99 Triage passes, has both lists focused.
void CWorkSpace::SelectPatient(const char *patientId, int source)
{
    if (!patientId)
        return;
    if (!MayOpen(patientId)) {
        ShowMessageBox(QString::fromUtf8(kSwitchRefused), QString());
        return;
    }
    if (!LoadCurrentPatient(patientId))
        return;
    // Sent after CurrentPatient has been replaced, so receivers that look at it find the new
    // patient. It also goes out when the patient was already current, since LoadCurrentPatient
    // then succeeds without reading.
    BusSend<PM_PATIENT_CHANGED>(PatientBus(), 0, 0);
    if (IsSelfMode())
        return;
    FocusPatient(QString::fromUtf8(patientId), source);
}

// Today's work and then the patient list show the patient's row; a patient
// missing from the patient list is added to it.
void CWorkSpace::FocusPatient(const QString &id, int source)
{
    // The order matters: finding the patient in the patient list ends the method, so today's work
    // has to be dealt with before it.
    for (int list : {kTodayWork, kPatientList}) {
        if (list == source)
            continue;
        CGridCtrl *grid = m_lists[list];
        const int row = list == kPatientList ? m_patients->FindRow(id) : m_today->FindRow(kHidPatient, id);
        if (row > 0) {
            HighlightWorkListRow(grid, row);
            if (list == kPatientList) {
                grid->Refresh();
                return;
            }
        } else if (grid->GetRowCount() > 1) {
            // A list without the patient loses its focus, so that the previous patient's row does
            // not pass for the current one.
            grid->SetFocusCell(-1, -1);
        }
        grid->Refresh();
    }
    if (source == kPatientList)
        return;
    // The new row is filled from CurrentPatient and not from id, so a caller with another source
    // must have loaded that patient first.
    const int row = AddPatientRow({CurrentPatient.GetId(), CurrentPatient.GetName(), CurrentPatient.GetStr1(),
                                   CurrentPatient.GetFirstDate(), CurrentPatient.GetFirstDoctor(),
                                   CurrentPatient.GetLastDoctor(), CurrentPatient.GetNote()});
    HighlightWorkListRow(m_lists[kPatientList], row);
    m_lists[kPatientList]->Refresh();
}

bool CWorkSpace::LoadCurrentPatient(const char *patientId)
{
    if (!patientId)
        return false;
    const QString id = QString::fromUtf8(patientId);
    // Ids are compared without regard to case, and a patient already loaded is not read again. The
    // test for an empty id keeps an empty request from matching an empty current patient.
    if (id.compare(CurrentPatient.GetId(), Qt::CaseInsensitive) == 0 && !id.isEmpty())
        return true;
    if (id.size() > kIdLength)
        return false;
    // Read on a worker while the window waits with the reading notice: a
    // patient row another client holds must not stop the program. The
    // current patient changes only here, on the interface thread.
    CPatientRecord loaded;
    // Three results are told apart: a failed read gives a message and keeps the current patient, 0
    // rows clears the current id without a message, and a found row replaces the current patient.
    int rows = -1;
    CSaveWait wait(this, PatientBus());
    wait.SetReading();
    const bool read = wait.Run([&] {
        CRecordsetLease lease(PatientBus());
        if (!lease)
            return false;
        rows = PatientFile::Read(lease.Get(), loaded, id);
        return rows >= 0;
    });
    if (!read) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    if (rows == 0) {
        CurrentPatient.SetId(QString());
        return false;
    }
    // Copied only after a complete read, so a failure halfway never leaves CurrentPatient mixed
    // from two patients.
    CurrentPatient = loaded;
    return true;
}

bool CWorkSpace::ReadCurrentPatient(IDbRecordset *rs, const QString &id)
{
    return PatientFile::Reload(rs, CurrentPatient, id, true);
}

// Another workstation saved the current patient. Without taking its row, the
// next save here would write the old values back over that change; an open
// form with edits of its own keeps them.
void CWorkSpace::RereadCurrentPatient()
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    const bool found = ReadCurrentPatient(rs, CurrentPatient.GetId());
    if (!found)
        return;
    if (CKvBasicInfoForm *form = CPatientServices::BasicInfoForm(); form && !form->IsModified())
        form->ShowPatient();
}

void CWorkSpace::OnGridNotify(int list, const NM_GRIDVIEW &nm)
{
    // Row 0 is the header and negative rows are no row at all; neither opens a patient.
    if (nm.iRow < 1)
        return;
    if (nm.code == GVN_SELCHANGED)
        OnRowChosen(list, nm.iRow);
    else if (nm.code == NM_DBLCLK)
        BusSend<PM_HOST_COMMAND>(PatientBus(), PatientMenu::kBasicInfo, PatientModule());
}

void CWorkSpace::OnRowChosen(int list, int row)
{
    CGridCtrl *grid = m_lists[list];
    const QString id = grid->GetCellName(row, 1);
    if (id.isEmpty())
        return;
    // Limited users may take a registration without a doctor only if they are its wished-for
    // doctor. Passing kPatientList as the source below confines FocusPatient to today's work and
    // keeps it from adding a row.
    if (list == kTodayWork && OwnPatientsOnly() && m_today->Hidden(row, kHidDoctor).isEmpty() &&
        m_today->Hidden(row, kHidFavorit) != CurrentUserId()) {
        // The row chosen stays no one's: the current patient's row is lit again.
        FocusPatient(CurrentPatient.GetId(), kPatientList);
        ShowMessageBox(QString::fromUtf8(kSwitchRefused) + QString::fromUtf8(kNoDoctorYet), QString());
        return;
    }
    // The current patient is tested first, so choosing his row again does not ask whether the open
    // form may be left.
    if (id == CurrentPatient.GetId() || !CPatientServices::BasicInfoFormMayBeLeft())
        return;
    SelectPatient(id.toUtf8().constData(), list);
}

// ---- commands ------------------------------------------------------------------

void CWorkSpace::DoRegistrationAction(int action)
{
    const int row = m_today->Grid()->GetFocusCell().row;
    if (row < 1) {
        // Only deleting reports a missing selection; the other actions simply do nothing.
        if (action == kActionDelete)
            ShowMessageBox(QStringLiteral("请选择要删除的候诊记录！"), QString());
        return;
    }
    CGridCtrl *grid = m_today->Grid();
    // The action gets the registration as this list shows it, not as the database now has it. If
    // it comes back as Overtaken, today's rows are loaded again.
    REGISTRATION_ROW shown;
    shown.patient = m_today->Hidden(row, kHidPatient);
    shown.registration = m_today->Hidden(row, kHidRegistration);
    shown.doctor = m_today->Hidden(row, kHidDoctor);
    shown.startPatient = m_today->Hidden(row, kHidStartPatient);
    shown.endPatient = m_today->Hidden(row, kHidEndPatient);
    shown.startDoctor = m_today->Hidden(row, kHidStartDoctor);
    shown.finished = !grid->GetItemText(row, m_today->FinishColumn()).isEmpty();
    // Column 5 is the referral mark only when transLog is on; without it the doctor's name stands
    // there, hence the first test.
    shown.referred = PatientParameters.transLog != 0 && grid->GetItemText(row, 5) == QStringLiteral("转");
    if (RunRegistrationAction(action, shown, this) == RegistrationOutcome::Overtaken)
        Refresh(true);
}

void CWorkSpace::Triage()
{
    const int row = m_today->Grid()->GetFocusCell().row;
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选择要分诊的挂号记录！"), QString());
        return;
    }
    // Both ids are copied before SelectPatient, which can move the focus to another row of the
    // same patient.
    const QString patient = m_today->Hidden(row, kHidPatient);
    const QString registration = m_today->Hidden(row, kHidRegistration);
    // A registration that already has a doctor can be triaged again only with this right.
    if (!CheckRight(PatientBus(), kRightTriageAccepted, false) && !m_today->Hidden(row, kHidDoctor).isEmpty()) {
        ShowMessageBox(QStringLiteral("该挂号已有接诊医生！"), QString());
        return;
    }
    if (patient != CurrentPatient.GetId())
        SelectPatient(patient.toUtf8().constData(), 99);
    CDlg_NewPatient dialog(registration, nullptr);
    dialog.exec();
}

void CWorkSpace::SendSmsToMarked()
{
    for (int row = 1; row < m_patients->Grid()->GetRowCount(); ++row) {
        if (!m_patients->IsMarked(row))
            continue;
        // The byte arrays are named variables because the messages carry bare pointers into them;
        // they have to live until the sends below return.
        const QByteArray id = m_patients->PatientId(row).toUtf8();
        QString mobile;
        BusSend<PM_PATIENT_GET_MOBILE>(PatientBus(), id.constData(), &mobile);
        if (mobile.trimmed().isEmpty())
            continue;
        // Starts as false, so a request that nobody answers does not hold back the message.
        bool refuses = false;
        BusSend<PM_PATIENT_REFUSES_SMS>(PatientBus(), id.constData(), &refuses);
        if (refuses)
            continue;
        QString salutation;
        BusSend<PM_PATIENT_GET_SALUTATION>(PatientBus(), id.constData(), &salutation);
        const QByteArray name = m_patients->Grid()->GetItemText(row, 2).toUtf8();
        const QByteArray number = mobile.trimmed().toUtf8();
        const QByteArray text = salutation.toUtf8();
        SMS_RECIPIENT to{name.constData(), number.constData()};
        BusSend<PM_SMS_COMPOSE>(PatientBus(), &to, text.constData());
    }
}

void CWorkSpace::NewBooking()
{
    // With the calls tab in front, the booking is for the focused caller; on the other tabs it is
    // a general one.
    if (m_calls && CurrentTab() == kCalls) {
        m_calls->BookFocusedCall();
        return;
    }
    QString booked;
    BusSend<PM_BOOKING_NEW>(PatientBus(), 0, &booked);
}

void CWorkSpace::Dial(const char *number)
{
    if (m_calls)
        m_calls->Dial(QString::fromUtf8(number ? number : ""));
    else
        ShowMessageBox(QStringLiteral("请拿起电话/免提，再拨号!"), QString());
}

// ---- workstation records -------------------------------------------------------

void CWorkSpace::OnNetRecord(const NET_RECORD *record, bool localEcho)
{
    if (!record || !record->data)
        return;
    // Records begin with an id field of NET_ID_FIELD_SIZE bytes, and further fields follow at
    // multiples of that size. What the first id names depends on the event: a patient in some, a
    // registration in others.
    const QString first = ReadNetText(*record, 0, NET_ID_FIELD_SIZE);
    switch (NetEventCode(record->flags)) {
    case NET_PATIENT_DELETED:
        OnPatientDeleted(first);
        break;
    case NET_PATIENT_CHANGED:
        OnPatientChanged(first);
        // An echo of this workstation's own save needs no reread, since the values came from here.
        if (!localEcho && !first.isEmpty() && first.compare(CurrentPatient.GetId(), Qt::CaseInsensitive) == 0)
            RereadCurrentPatient();
        break;
    case NET_PATIENT_FIRST_VISIT_CHANGED:
        OnFirstVisitChanged(record);
        break;
    case NET_PATIENT_ADDED:
        OnPatientAdded(record, localEcho);
        break;
    case NET_PATIENT_REGISTRATION_DELETED:
        // FindRow gives -1 for a registration not listed; this relies on DeleteRow answering false
        // for it.
        if (m_today->Grid()->DeleteRow(m_today->FindRow(kHidRegistration, first)))
            m_today->Grid()->Refresh();
        break;
    case NET_PATIENT_REGISTRATION_CHANGED:
        OnRegistrationChanged(record);
        break;
    case NET_PATIENT_REGISTRATION_FINISHED:
        // A finished registration is reloaded only if it is listed. Without the test, the -1 would
        // make FillRow append it.
        if (const int row = m_today->FindRow(kHidRegistration, first); row > 0)
            ReloadRegistration(first, row);
        break;
    case NET_PATIENT_FIRST_EXAM_ADDED:
    case NET_PATIENT_FIRST_EXAM_CHANGED:
        // For first examinations the patient is the second id field, not the first.
        OnFirstExam(ReadNetText(*record, NET_ID_FIELD_SIZE, NET_ID_FIELD_SIZE), true);
        break;
    case NET_PATIENT_FIRST_EXAM_DELETED:
        OnFirstExam(ReadNetText(*record, NET_ID_FIELD_SIZE, NET_ID_FIELD_SIZE), false);
        break;
    default:
        break;
    }
}

void CWorkSpace::OnPatientDeleted(const QString &id)
{
    bool cached = false;
    QString name;
    {
        // The name is copied before the record is cleared, and the lock ends with this block so
        // that the notice below is not sent while holding it.
        QMutexLocker lock(&QuickBufferLock());
        if (char *record = LookupQuickRecord(id.toUtf8().constData())) {
            cached = true;
            GetQuickField(record, name, 4);
            ClearQuickRecord(record);
        }
    }
    if (cached) {
        const QByteArray title = QStringLiteral("操作结果提示").toUtf8();
        const QByteArray text = (QStringLiteral("患者:") + name.trimmed() + QStringLiteral("已被删除!")).toUtf8();
        BusSend<PM_UI_NOTIFY>(PatientBus(), title.constData(), text.constData());
    }
    // This also runs for a patient who was not cached; such a deletion just brings no notice.
    for (CGridCtrl *grid : m_lists)
        if (grid && grid->DeleteRow(FindNamedRow(grid, 1, id)))
            grid->Refresh();
}

void CWorkSpace::OnPatientChanged(const QString &id)
{
    QString cachedName;
    // The name itself is not needed: the read only tests whether the patient is cached, and a
    // change to any other is ignored.
    if (!GetCachedPatientField(id.toUtf8().constData(), 4, cachedName))
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (WorkListQueries::PatientListRow(rs, id) > 0) {
        if (const int row = m_patients->FindRow(id); row > 0) {
            m_patients->Grid()->SetItemText(row, 1, Field(rs, "str1"));
            m_patients->Grid()->SetItemText(row, 2, Field(rs, "name"));
            m_patients->Grid()->SetItemText(row, 6, Field(rs, "note"));
            m_patients->Grid()->Refresh();
        }
        // Name and number stand the other way round here: today's work has the name in column 1,
        // the patient list has the number there.
        if (const int row = m_today->FindRow(kHidPatient, id); row > 0) {
            m_today->Grid()->SetItemText(row, 1, Field(rs, "name"));
            m_today->Grid()->SetItemText(row, 2, Field(rs, "str1"));
            m_today->SetReminder(row, Field(rs, "remind"));
            m_today->Grid()->Refresh();
        }
    }
}

void CWorkSpace::OnFirstVisitChanged(const NET_RECORD *record)
{
    const QString patient = ReadNetText(*record, 0, NET_ID_FIELD_SIZE);
    const QString doctor = ReadNetText(*record, NET_ID_FIELD_SIZE, NET_ID_FIELD_SIZE);
    // The date follows the two id fields and takes up to 20 bytes.
    const QString date = ReadNetText(*record, 2 * NET_ID_FIELD_SIZE, 20);
    if (const int row = m_patients->FindRow(patient); row > 0) {
        m_patients->Grid()->SetItemText(row, 4, GetWorkerName(PatientBus(), doctor));
        m_patients->Grid()->SetItemText(row, 3, date);
        m_patients->Grid()->Refresh();
    }
    // The cached first doctor has to follow the event, because MayOpen decides from field 7. The
    // doctor's name is looked up above, before the lock is taken.
    QMutexLocker lock(&QuickBufferLock());
    if (char *cached = LookupQuickRecord(patient.toUtf8().constData()))
        UpdateBufColumn(cached, doctor.toUtf8().constData(), 7);
}

void CWorkSpace::OnPatientAdded(const NET_RECORD *record, bool localEcho)
{
    // The patient just added here is taken from CurrentPatient, so no query is needed, and the
    // change is announced once his row exists. Additions from elsewhere are read from the database
    // and leave the current patient alone.
    if (localEcho) {
        const int row = AddPatientRow({CurrentPatient.GetId(), CurrentPatient.GetName(), CurrentPatient.GetStr1(),
                                       CurrentPatient.GetFirstDate(), CurrentPatient.GetFirstDoctor(),
                                       CurrentPatient.GetLastDoctor(), CurrentPatient.GetNote()});
        m_patients->Grid()->SetFocusCell(row, 0);
        m_patients->Grid()->Refresh();
        BusSend<PM_PATIENT_CHANGED>(PatientBus(), 0, 0);
        return;
    }
    const QString patient = ReadNetText(*record, 0, NET_ID_FIELD_SIZE);
    const QString doctor = ReadNetText(*record, NET_ID_FIELD_SIZE, NET_ID_FIELD_SIZE);
    if (!IsDoctorVisible(doctor))
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (WorkListQueries::PatientListRow(rs, patient) > 0) {
        // The event names one doctor, who is shown as both first and return-visit doctor.
        AddPatientRow({Field(rs, "id"), Field(rs, "name"), Field(rs, "str1"), Field(rs, "first_date"), doctor, doctor,
                       Field(rs, "note")});
        m_patients->Grid()->Refresh();
    }
}

void CWorkSpace::OnRegistrationChanged(const NET_RECORD *record)
{
    const REGISTRATION_EVENT event = REGISTRATION_EVENT::Read(record->data, record->len);
    if (const int row = m_patients->FindRow(event.patient); row > 0) {
        m_patients->Grid()->SetItemText(row, 5, GetWorkerName(PatientBus(), event.doctor));
        m_patients->Grid()->Refresh();
    }
    // The patient's return-visit doctor is now the event's doctor; keep the
    // cached record in step so that the own-patients checks see it.
    if (!event.doctor.isEmpty()) {
        QMutexLocker lock(&QuickBufferLock());
        if (char *cached = LookupQuickRecord(event.patient.toUtf8().constData()))
            UpdateBufColumn(cached, event.doctor.toUtf8().constData(), 8);
    }
    const int row = m_today->FindRow(kHidRegistration, event.registration);
    // When a limited user's registration passes to another doctor, its row leaves his list. For a
    // visible doctor a missing row is no obstacle: the -1 goes on to ReloadRegistration, which
    // appends it.
    if (!IsDoctorVisible(event.doctor)) {
        if (m_today->Grid()->DeleteRow(row))
            m_today->Grid()->Refresh();
        return;
    }
    ReloadRegistration(event.registration, row);
}

void CWorkSpace::ReloadRegistration(const QString &registration, int row)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    // A registration the query does not find leaves the row as it was. Extras are read here
    // because a single row is written and no MarkToday follows.
    if (CPatlogRecord rec(rs); rec.QueryById(registration)) {
        FillRegistrationRow(&rec, row, true);
        m_today->Grid()->Refresh();
    }
}

void CWorkSpace::OnFirstExam(const QString &patient, bool today)
{
    if (const int row = m_today->FindRow(kHidPatient, patient); row > 0) {
        // A deleted examination passes false, which turns the mark back to black.
        m_today->MarkFirstExam(row, today);
        m_today->Grid()->Refresh();
    }
}
