/*
 * Switches the current patient after a permission check. SelectPatient asks MayOpen,
 * LoadCurrentPatient then fills the shared CurrentPatient from the patient table, and
 * PM_PATIENT_CHANGED is sent last, so receivers find the new data in place.
 */
#include "cworkspace.h"

#include "bufferfunctions.h"
#include "patientbus.h"
#include "patientglobals.h"

#include "checkright.h"
#include "messagebox.h"
#include "sqlquote.h"

namespace {

constexpr int kRightOwnPatients = 1861;
constexpr int kIdLength = 32;

} // namespace

CWorkSpace::CWorkSpace(QWidget *parent)
    : QWidget(parent)
{
}

void CWorkSpace::Refresh(bool todayOnly)
{
    if (todayOnly)
        RefreshQuickBuffer();
}

// A doctor limited to his own patients may open those he is first or
// return-visit doctor of, or has a registration with.
bool CWorkSpace::MayOpen(const char *patientId)
{
    // Holding this right narrows access: a user without it passes at once.
    if (!CheckRight(PatientBus(), kRightOwnPatients, false))
        return true;
    const QString user = CurrentUserId();
    QString firstDoctor;
    QString lastDoctor;
    // Without the first doctor the patient is refused; the second read may fail, since the
    // registration query can still decide.
    if (!GetCachedPatientField(patientId, 7, firstDoctor))
        return false;
    GetCachedPatientField(patientId, 8, lastDoctor);
    // An empty user id would otherwise match a patient whose doctor field is empty.
    if (!user.isEmpty() && (firstDoctor == user || lastDoctor.trimmed() == user))
        return true;
    IDbRecordset *rs = GetRecordset();
    if (!rs)
        return false;
    const QString sql = QStringLiteral("select id from patlog where doctor=%1 and patient=%2")
                            .arg(SqlQuote(user), SqlQuote(QString::fromUtf8(patientId)));
    const bool found = rs->Query(sql.toUtf8().constData()) > 0;
    rs->Release();
    return found;
}

void CWorkSpace::SelectPatient(const char *patientId, int)
{
    if (!patientId)
        return;
    if (!MayOpen(patientId)) {
        ShowMessageBox(QStringLiteral("因为权限原因，您无法切换到该患者！"), QString());
        return;
    }
    if (!LoadCurrentPatient(patientId))
        return;
    BusSend(PM_PATIENT_CHANGED);
}

bool CWorkSpace::LoadCurrentPatient(const char *patientId)
{
    if (!patientId)
        return false;
    const QString id = QString::fromUtf8(patientId);
    // The patient is already current, ignoring case: the row is not read again, yet SelectPatient
    // still sends its message.
    if (id.compare(CurrentPatient.GetId(), Qt::CaseInsensitive) == 0 && !id.isEmpty())
        return true;
    if (id.size() > kIdLength)
        return false;
    IDbRecordset *rs = GetRecordset();
    if (!rs)
        return false;
    const bool found =
        rs->Query(QStringLiteral("select * from patient where id=%1").arg(SqlQuote(id)).toUtf8().constData()) > 0;
    if (found) {
        CurrentPatient.Clear();
        // The recordset is lent only while CopyRow reads it and detached before Release, so
        // CurrentPatient keeps no released pointer.
        CurrentPatient.m_pRecordset = rs;
        CurrentPatient.CopyRow();
        CurrentPatient.m_pRecordset = nullptr;
    } else {
        // With the id emptied, asking for the former patient again reads the table instead of
        // taking the shortcut above.
        CurrentPatient.SetId(QString());
    }
    rs->Release();
    return found;
}

void CWorkSpace::DoRegistrationAction(int) {}

void CWorkSpace::SendSmsToMarked() {}

void CWorkSpace::NewBooking() {}

void CWorkSpace::Triage() {}

void CWorkSpace::Dial(const char *) {}

void CWorkSpace::OnNetRecord(const NET_RECORD *, bool) {}
