/*
 * Answers questions about patients and carries out patient actions, mostly by filling a variable
 * the caller passes in; a missing output pointer makes the call do nothing. Answers come from the
 * current patient, the quick-lookup cache or a query for a single patient, usually through
 * QueryOne. Selecting a patient and registering a visit first ask BasicInfoFormMayBeLeft, so that
 * an edited form is not left against the user's wish. Open views are looked up over the bus at
 * each use, so no pointer to a view is kept here.
 */
#include "patientservices.h"

#include "bufferfunctions.h"
#include "cdlg_newpatient.h"
#include "cformcheck.h"
#include "ckvbasicinfoform.h"
#include "cquicksearchwnd.h"
#include "cworkspace.h"
#include "patientbus.h"
#include "patientglobals.h"
#include "patientmodule.h"
#include "registrationchecks.h"

#include "checkright.h"
#include "messagebox.h"
#include "sqlquote.h"
#include "trace.h"
#include "workername.h"

#include <cstring>
#include "recordsetlease.h"

namespace {

constexpr int kFieldName = 4;
constexpr int kServicesRightNewPatient = 170;
constexpr int kServicesRightRegister = 175;
// The limit is inclusive: 14 still counts as a child in both age calculations of OnGetSalutation.
constexpr int kChildAge = 14;

// Asks over the bus for the open view of this class. The result is null when nobody fills in the
// pointer or the widget is of another class, so callers must test it.
template <class View>
View *FindView()
{
    QWidget *view = nullptr;
    BusSend<PM_VIEW_FIND>(PatientBus(), &View::staticMetaObject, &view);
    return qobject_cast<View *>(view);
}

QString Quoted(const char *id)
{
    return SqlQuote(QString::fromUtf8(id));
}

} // namespace

CPatientServices::CPatientServices(CPatientModule *module)
    : m_module(module)
{
}

CKvBasicInfoForm *CPatientServices::BasicInfoForm()
{
    return FindView<CKvBasicInfoForm>();
}

bool CPatientServices::BasicInfoFormMayBeLeft()
{
    CKvBasicInfoForm *form = FindView<CKvBasicInfoForm>();
    return !form || form->AskSaveChanges();
}

// The return value alone cannot tell a missing row from a missing connection, so connected reports
// the latter. value is written only when a row was found, and column must be named in the
// statement's select list.
bool CPatientServices::QueryOne(const QString &sql, const char *column, QString &value, bool &connected)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    connected = rs != nullptr;
    if (!rs)
        return false;
    const bool found = rs->Query(sql.toUtf8().constData()) > 0;
    if (found)
        value = Field(rs, column);
    return found;
}

// Refreshes only the views that are open; a closed one is skipped, not created.
void CPatientServices::OnPatientChanged()
{
    if (CKvBasicInfoForm *form = FindView<CKvBasicInfoForm>())
        form->ShowPatient();
    if (CFormCheck *check = FindView<CFormCheck>())
        check->LoadCheck();
}

void CPatientServices::OnSelect(const char *id)
{
    if (!id || !BasicInfoFormMayBeLeft())
        return;
    m_module->WorkSpace()->SelectPatient(id, 99);
}

void CPatientServices::OnGetCurrent(PATIENT_ID_NAME *out)
{
    if (!out)
        return;
    out->id = CurrentPatient.GetId();
    out->name = CurrentPatient.GetName();
}

void CPatientServices::OnGetCurrentNumber(QString *out)
{
    if (out)
        *out = CurrentPatient.GetStr1();
}

void CPatientServices::OnGetName(const char *id, QString *out)
{
    if (!id || !out)
        return;
    // Cleared before any lookup, so an empty id or an unknown patient does not leave the caller's
    // old text standing as a name.
    out->clear();
    if (!*id)
        return;
    // The cache is asked first and the database only when it has no answer, which saves a query
    // for each cached patient.
    if (GetCachedPatientField(id, kFieldName, *out))
        return;
    bool connected = false;
    QueryOne(QStringLiteral("select name from patient where id=%1").arg(Quoted(id)), "name", *out, connected);
}

// Number, phone and mobile come from the cache only.
void CPatientServices::OnGetCachedField(const char *id, QString *out, int field)
{
    if (!id || !out)
        return;
    GetCachedPatientField(id, field, *out);
}

void CPatientServices::OnDial(const char *number)
{
    if (number)
        m_module->WorkSpace()->Dial(number);
}

// Reads the flag of the patient's newest registration of type 0. The order by start_patient with
// limit 1 matters, since an older row could carry a different flag.
void CPatientServices::OnIsFirstVisit(const char *id, bool *out)
{
    if (!id || !out)
        return;
    QString origin;
    bool connected = false;
    const bool found = QueryOne(QStringLiteral("select bOrigin from patlog where patient=%1 and type=0 order by "
                                               "start_patient desc limit 1")
                                    .arg(Quoted(id)),
                                "bOrigin", origin, connected);
    // A patient without such a registration counts as a first visit. Without a connection nothing
    // is known, so the caller's preset value stays.
    if (connected)
        *out = found ? origin.toInt() != 0 : true;
}

void CPatientServices::OnIsActive(const char *id, bool *out)
{
    if (!id || !out)
        return;
    // Without this parameter every patient counts as active and bStop is not read. With it the
    // answer starts as false, so a missing row or connection also gives false.
    if (!PatientParameters.IsBrisko()) {
        *out = true;
        return;
    }
    *out = false;
    QString stop;
    bool connected = false;
    if (QueryOne(QStringLiteral("select bStop from patient where id=%1").arg(Quoted(id)), "bStop", stop, connected))
        *out = stop.toInt() == 0;
}

void CPatientServices::OnVisitedToday(const char *id, bool *out)
{
    if (!id || !out)
        return;
    // The day comes from the host's clock and is compared as eight digits, for example 20240507
    // for 7 May 2024.
    const QString today = HostNow(PatientBus()).toString(QStringLiteral("yyyyMMdd"));
    QString found;
    bool connected = false;
    const bool visited =
        QueryOne(QStringLiteral("select id from patient where last_date=%1 and id=%2").arg(SqlQuote(today), Quoted(id)),
                 "id", found, connected);
    if (connected)
        *out = visited;
}

void CPatientServices::OnGetQuickSearch(CPindlow **out)
{
    if (out && m_module->QuickSearch())
        *out = m_module->QuickSearch()->SearchEdit();
}

// text works both ways: it goes into the dialog as a starting value and comes back as the
// patient's id after acceptance. A null newPatient means a visit for the current patient, which is
// why only that case needs one selected and passes CanRegisterToday.
void CPatientServices::OnRegisterVisit(const NEW_PATIENT_SEED *newPatient, QString *text)
{
    if (!text)
        return;
    if (!BasicInfoFormMayBeLeft()) {
        text->clear();
        return;
    }
    if (!newPatient && CurrentPatient.IsEmpty()) {
        ShowMessageBox(QStringLiteral("请先选择某个患者或者点击【新建患者】按钮。"), QString());
        text->clear();
        return;
    }
    if (!CheckRight(PatientBus(), newPatient ? kServicesRightNewPatient : kServicesRightRegister, true)) {
        text->clear();
        return;
    }
    if (!newPatient && !CanRegisterToday(CurrentPatient.GetId().toUtf8().constData()))
        return;
    // A new patient from an appointment starts with the appointment's name and mobile.
    CDlg_NewPatient dialog(newPatient, *text, nullptr);
    // The id is read from the current patient, so this relies on the accepted dialog having made
    // the registered patient the current one.
    if (dialog.exec() == QDialog::Accepted)
        *text = CurrentPatient.GetId();
    else
        text->clear();
}

void CPatientServices::OnRefusesSms(const char *id, bool *out)
{
    if (!id || !out)
        return;
    QString refuse;
    bool connected = false;
    if (QueryOne(QStringLiteral("select bRefuse from patient where id=%1").arg(Quoted(id)), "bRefuse", refuse,
                 connected))
        *out = refuse.toInt() != 0;
}

void CPatientServices::OnGetSalutation(const char *id, QString *out)
{
    if (!id || !out)
        return;
    // Ids under ten bytes get an empty salutation without a query. Without a connection or a row,
    // further down, the caller's text stays as it was.
    if (strlen(id) < 10) {
        out->clear();
        return;
    }
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (rs->Query(QStringLiteral("select sex,birthday,birthdaydate from patient where id=%1")
                      .arg(Quoted(id))
                      .toUtf8()
                      .constData()) <= 0) {
        return;
    }
    const QString sex = Field(rs, "sex");
    const QString birthYear = Field(rs, "birthday");
    const QString birthdate = Field(rs, "birthdaydate");
    const QDate today = HostNow(PatientBus()).date();
    bool child = false;
    const QDate born = QDate::fromString(birthdate, QStringLiteral("yyyyMMdd"));
    // A full, valid birth date takes precedence over the year. Dividing by 365.0 ignores leap
    // days, so a child is at most 14 * 365 = 5110 days old: born on 10 May 2010, the last such day
    // is 6 May 2024.
    if (birthdate.size() == 8 && born.isValid()) {
        child = born.daysTo(today) / 365.0 <= kChildAge;
    } else if (!birthYear.isEmpty()) {
        // With only a year, the birth year counts as age 1. In 2024 someone born in 2011 is 14 and
        // a child, someone born in 2010 is 15 and not. Text that is no number becomes year 0 and
        // fails the upper limit.
        const int age = today.year() - birthYear.toInt() + 1;
        child = age >= 1 && age <= kChildAge;
    }
    // Being a child outweighs the sex; any stored sex other than 女, an empty one included, gets
    // 先生.
    if (child)
        *out = QStringLiteral("小朋友");
    else
        *out = sex == QStringLiteral("女") ? QStringLiteral("女士") : QStringLiteral("先生");
}

// out must point to two strings: the doctor's id goes into the first, the name looked up from it
// into the second.
void CPatientServices::OnGetLastDoctor(QString *out)
{
    if (!out)
        return;
    out[0] = CurrentPatient.GetLastDoctor();
    out[1] = out[0].isEmpty() ? QString() : GetWorkerName(PatientBus(), out[0]);
}

void CPatientServices::OnGetFeeType(int32_t *out)
{
    if (out)
        *out = CurrentPatient.GetFeeType();
}

void CPatientServices::OnImageAcquired(MODULE_HANDLE requester, const char *pictureId)
{
    Trace("TOLV.Debug : 1\n");
    // Only pictures this module itself requested are taken as patient photos.
    if (requester != PatientModule() || !pictureId)
        return;
    Trace("TOLV.Debug : 2\n");
    if (CurrentPatient.IsEmpty())
        return;
    Trace("TOLV.Debug : 3\n");
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    Trace("TOLV.Debug : 4\n");
    const QString picture = QString::fromUtf8(pictureId);
    const QString sql = QStringLiteral("Update patient set photo=%1 where id=%2")
                            .arg(SqlQuote(picture), SqlQuote(CurrentPatient.GetId()));
    // The patient in memory and the open form change only after the database accepted the photo,
    // so neither shows one that was not stored.
    if (rs->Execute(sql.toUtf8().constData())) {
        CurrentPatient.SetStoredValue(QStringLiteral("photo"), picture);
        if (CKvBasicInfoForm *form = FindView<CKvBasicInfoForm>())
            form->LoadPhoto();
    } else {
        Trace("TOLV.Debug : 5\n");
    }
}
