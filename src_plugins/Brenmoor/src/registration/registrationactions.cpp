#include "registrationactions.h"

#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "registrationevent.h"

#include "messagebox.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "recordsetlease.h"

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The refusal for the user and the row, or empty when the action may go on.
QString Refusal(int action, const REGISTRATION_ROW &row, const QString &user)
{
    const bool own = row.doctor == user;
    switch (action) {
    case kActionAccept:
        if (!row.doctor.isEmpty() && !own)
            return QStringLiteral("该患者不能被您接诊！");
        return row.finished ? QStringLiteral("已完成治疗的患者不允许被接诊！") : QString();
    case kActionReturn:
        if (!own)
            return QStringLiteral("不是自己的患者不允许被退诊！");
        return row.finished ? QStringLiteral("已完成治疗的患者不允许被退诊！") : QString();
    case kActionReferral:
        if (!own)
            return QStringLiteral("不是自己的患者不允许被转诊！");
        return row.finished ? QStringLiteral("已完成治疗的患者不允许被转诊！") : QString();
    case kActionFinish:
        if (!own)
            return QStringLiteral("不是自己的患者不允许被标记为完成！");
        return row.finished ? QStringLiteral("该患者已完成治疗！") : QString();
    case kActionDelete:
        return row.doctor.isEmpty() ? QString() : QStringLiteral("已接诊患者不允许删除挂号记录！");
    default:
        return QString();
    }
}

// The statement of accept and finish; empty when the registration time does not parse.
QString TimedStatement(int action, const REGISTRATION_ROW &row, const QDateTime &now, const QString &user)
{
    const QDateTime start = QDateTime::fromString(row.startPatient, kTimeFormat);
    if (!start.isValid())
        return QString();
    const QString at = SqlQuote(now.toString(kTimeFormat));
    const QString minutes = QString::number(double(start.secsTo(now)) / 60.0, 'f', 1);
    const QString reg = SqlQuote(row.registration);
    if (action == kActionAccept) {
        const QString extra = row.endPatient.isEmpty()
                                  ? QStringLiteral(", end_patient=%1, time_wait=%2").arg(at, minutes)
                                  : QString();
        return QStringLiteral("update patlog set start_doctor=%1,time_waitcure=%2,doctor=%3 %4 where id=%5")
            .arg(at, minutes, SqlQuote(user), extra, reg);
    }
    const QString extra =
        row.startDoctor.isEmpty() ? QStringLiteral(", start_doctor=end_patient, time_waitcure=time_wait") : QString();
    return QStringLiteral("update patlog set end_doctor=%1,time_cure=%2 %3 where id=%4").arg(at, minutes, extra, reg);
}

QString Statement(int action, const REGISTRATION_ROW &row, const QDateTime &now, const QString &user)
{
    const QString reg = SqlQuote(row.registration);
    switch (action) {
    case kActionReturn:
        return PatientParameters.patlogMode == 0
                   ? QStringLiteral("update patlog set start_doctor='',doctor='', end_patient='' where id=%1").arg(reg)
                   : QStringLiteral("update patlog set start_doctor='' where id=%1").arg(reg);
    case kActionReferral:
        return QStringLiteral("update patlog set start_doctor='',doctor='',state=state|%1 where id=%2").arg(8).arg(reg);
    case kActionDelete:
        return QStringLiteral("delete from patlog where id=%1").arg(reg);
    default:
        return TimedStatement(action, row, now, user);
    }
}

// The referral record goes with the registration's change, or neither stays.
bool Refer(IDbRecordset *rs, const QString &update, const REGISTRATION_ROW &row, const QString &now)
{
    const QString id = NewRowId();
    const QString insert = QStringLiteral("insert into patlog (id, patient, out_doctor, out_time, type) values "
                                          "(%1, %2, %3, %4, 1)")
                               .arg(SqlQuote(id), SqlQuote(row.patient), SqlQuote(row.doctor), SqlQuote(now));
    return CTransactionGuard::RunAll(rs, {update, insert});
}

// Return and referral announce the registration as it now waits; false without its row.
bool AnnounceWaiting(IDbRecordset *rs, const REGISTRATION_ROW &row)
{
    const QString sql =
        QStringLiteral("select aim,start_patient,favorit from patlog where id=%1").arg(SqlQuote(row.registration));
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return false;
    REGISTRATION_EVENT event;
    event.registration = row.registration;
    event.patient = row.patient;
    event.favorit = Field(rs, "favorit");
    event.time = Field(rs, "start_patient");
    event.aim = Field(rs, "aim");
    AnnounceRegistrationChanged(event);
    return true;
}

QString ActionName(int action)
{
    switch (action) {
    case kActionAccept:
        return QStringLiteral("接诊");
    case kActionReturn:
        return QStringLiteral("退诊");
    case kActionFinish:
        return QStringLiteral("治疗完成");
    default:
        return QStringLiteral("转诊");
    }
}

void Delete(IDbRecordset *rs, const REGISTRATION_ROW &row)
{
    SendNetRecord(NET_PATIENT_REGISTRATION_DELETED, row.registration.toUtf8());
    WriteOperationLog("删除", "挂号", row.registration, QStringLiteral("患者姓名：%1").arg(CurrentPatient.GetName()),
                      NET_PATIENT_REGISTRATION_DELETED);
}

// Steps after the statement: referral record, announcement, log, busy count.
void Complete(int action, IDbRecordset *rs, const REGISTRATION_ROW &row, const QString &now, const QString &user)
{
    if (action == kActionAccept && row.referred)
        PatientFile::TakeOverTransfer(rs, row.patient, now, user);
    if (action == kActionFinish) {
        SendNetRecord(NET_PATIENT_REGISTRATION_FINISHED, NetSlotRecord({row.registration, now}));
    } else if (action == kActionAccept) {
        REGISTRATION_EVENT event;
        event.registration = row.registration;
        event.doctor = user;
        event.patient = row.patient;
        event.time = now;
        AnnounceRegistrationChanged(event, RegEventLength::NoAim);
    } else if (!AnnounceWaiting(rs, row)) {
        return;
    }
    WriteOperationLog("修改", "挂号", row.registration,
                      QStringLiteral("【%1】，患者姓名：%2").arg(ActionName(action), CurrentPatient.GetName()),
                      NET_PATIENT_REGISTRATION_CHANGED);
    // The count follows the accepted state: a second accept adds nothing, and
    // only a registration that was accepted gives its count back.
    const bool accepted = !row.startDoctor.isEmpty();
    if ((action == kActionAccept) != accepted)
        UpdateDoctorBusyCount(user.toUtf8().constData(), now.toUtf8().constData(), action == kActionAccept);
}

} // namespace

void RunRegistrationAction(int action, const REGISTRATION_ROW &row)
{
    if (action != kActionAccept && row.patient != CurrentPatient.GetId())
        return;
    const QString user = CurrentUserId();
    const QString refusal = Refusal(action, row, user);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, QString());
        return;
    }
    if (action == kActionDelete &&
        ShowMessageBox(QStringLiteral("的确要删除选中的候诊记录吗？"), QString(), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) != QMessageBox::Ok)
        return;
    const QDateTime nowTime = HostNow(PatientBus());
    const QString now = nowTime.toString(kTimeFormat);
    const QString statement = Statement(action, row, nowTime, user);
    if (statement.isEmpty())
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    const bool done = action == kActionReferral ? Refer(rs, statement, row, now)
                                                : rs->Execute(statement.toUtf8().constData());
    if (!done) {
        return;
    }
    if (action == kActionDelete)
        Delete(rs, row);
    else
        Complete(action, rs, row, now, user);
}

QString ChargeMarkStatement(const QString &registration, int mark)
{
    return QStringLiteral("update patlog set state=(state & ~6) | %1 where id=%2")
        .arg(mark & 6)
        .arg(SqlQuote(registration));
}
