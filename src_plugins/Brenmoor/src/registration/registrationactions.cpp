/*
 * Carries out accept, return, referral, finish and delete on a patlog row. RunRegistrationAction
 * reads the stored row, lets Refusal judge it, builds one conditional statement and runs it with
 * its log line inside a transaction guard. The where clause repeats the state that was judged, so
 * a row changed in between matches nothing and is reported as overtaken. Only after the write
 * succeeds are messages sent and the doctor's busy count adjusted. ChargeMarkStatement stands
 * apart and only builds SQL for the caller to run.
 */
#include "registrationactions.h"

#include "patientbus.h"
#include "patientfile.h"
#include "patientglobals.h"
#include "patienthelpers.h"
#include "patientnotice.h"
#include "savewait.h"
#include "registrationevent.h"

#include "messagebox.h"
#include "systemtexts.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "recordsetlease.h"

namespace {

// Used both to parse start_patient and to write new times, so a stored time in another form makes
// accept and finish fail.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The refusal for the user and the row, or empty when the action may go on.
QString Refusal(int action, const REGISTRATION_ROW &row, const QString &user)
{
    const bool own = row.doctor == user;
    switch (action) {
    case kActionAccept:
        // An unassigned registration may be accepted by anyone, an assigned one only by its own
        // doctor.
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
        // Deleting depends on the doctor field alone: once a doctor is set, even the user's own
        // registration is refused.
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
    // Minutes from registration to now with one decimal: registered at 09:00:00 and now 09:12:30
    // gives 750 seconds, written as 12.5.
    const QString minutes = QString::number(double(start.secsTo(now)) / 60.0, 'f', 1);
    const QString reg = SqlQuote(row.registration);
    if (action == kActionAccept) {
        // An empty end_patient means the waiting time was not closed yet, so accept closes it with
        // the same moment and minutes. A filled one is kept.
        const QString extra = row.endPatient.isEmpty()
                                  ? QStringLiteral(", end_patient=%1, time_wait=%2").arg(at, minutes)
                                  : QString();
        // The values go in through one arg call, which replaces all markers in a single pass; a
        // percent sign followed by a digit inside a value is therefore not taken for a marker.
        return QStringLiteral("update patlog set start_doctor=%1,time_waitcure=%2,doctor=%3 %4 where id=%5")
            .arg(at, minutes, SqlQuote(user), extra, reg);
    }
    // Finishing a registration that has no start_doctor fills it from end_patient, and
    // time_waitcure from time_wait, so the treatment start is not left blank.
    const QString extra =
        row.startDoctor.isEmpty() ? QStringLiteral(", start_doctor=end_patient, time_waitcure=time_wait") : QString();
    return QStringLiteral("update patlog set end_doctor=%1,time_cure=%2 %3 where id=%4").arg(at, minutes, extra, reg);
}

// What the row must still hold for the action: the state it was judged by
// (accepted or not decides the busy count) and the doctor the action needs.
QString StillCondition(int action, const REGISTRATION_ROW &row, const QString &user)
{
    // Delete asks for both fields to be empty, so a registration that another desk accepts while
    // the question is on screen is not removed.
    if (action == kActionDelete)
        return QStringLiteral(" and doctor='' and start_doctor=''");
    const QString doctor = action == kActionAccept ? QStringLiteral("(doctor='' or doctor=%1)").arg(SqlQuote(user))
                                                   : QStringLiteral("doctor=%1").arg(SqlQuote(user));
    // Comparing start_doctor with the value read earlier catches a change made in between. If two
    // desks read an unaccepted row and one accepts it, the other's condition start_doctor='' no
    // longer matches.
    return QStringLiteral(" and %1 and end_doctor='' and start_doctor=%2").arg(doctor, SqlQuote(row.startDoctor));
}

// Builds the action's change and appends StillCondition to it. The condition is added with "and",
// so each statement built here must end in its own where clause.
QString Statement(int action, const REGISTRATION_ROW &row, const QDateTime &now, const QString &user)
{
    const QString reg = SqlQuote(row.registration);
    QString sql;
    switch (action) {
    case kActionReturn:
        // In mode 0 a return also clears the doctor and end_patient, so the row is unassigned
        // again. In other modes it keeps both and only takes back the treatment start.
        sql = PatientParameters.patlogMode == 0
                  ? QStringLiteral("update patlog set start_doctor='',doctor='', end_patient='' where id=%1").arg(reg)
                  : QStringLiteral("update patlog set start_doctor='' where id=%1").arg(reg);
        break;
    case kActionReferral:
        // Or-ing in 8 sets the referral bit and keeps the rest: state 2 becomes 10, and 10 stays
        // 10.
        sql = QStringLiteral("update patlog set start_doctor='',doctor='',state=state|%1 where id=%2").arg(8).arg(reg);
        break;
    case kActionDelete:
        sql = QStringLiteral("delete from patlog where id=%1").arg(reg);
        break;
    default:
        sql = TimedStatement(action, row, now, user);
    }
    // An empty statement is passed on as it is, so that the caller can stop instead of running a
    // bare condition.
    return sql.isEmpty() ? sql : sql + StillCondition(action, row, user);
}

// The registration as stored; false when it is gone or cannot be read.
bool ReadStored(IDbRecordset *rs, const QString &registration, REGISTRATION_ROW &row)
{
    const QString sql = QStringLiteral("select patient,doctor,start_patient,end_patient,start_doctor,end_doctor,state "
                                       "from patlog where id=%1")
                            .arg(SqlQuote(registration));
    if (rs->Query(sql.toUtf8().constData()) <= 0)
        return false;
    // The id comes from the argument because the query does not select it.
    row.registration = registration;
    row.patient = Field(rs, "patient");
    row.doctor = Field(rs, "doctor");
    row.startPatient = Field(rs, "start_patient");
    row.endPatient = Field(rs, "end_patient");
    row.startDoctor = Field(rs, "start_doctor");
    row.finished = !Field(rs, "end_doctor").isEmpty();
    // The referral bit counts only while transLog is switched on; with it, state 10 gives 10 & 8 =
    // 8, so the row is referred.
    row.referred = PatientParameters.transLog != 0 && (Field(rs, "state").toInt() & 8);
    return true;
}

// The row moved on at another desk: its own refusal where the stored row
// gives one, else the shared text.
void TellOvertaken(IDbRecordset *rs, int action, const REGISTRATION_ROW &row, const QString &user)
{
    REGISTRATION_ROW stored;
    QString text;
    // The text stays empty when the row is gone or when its stored state would now pass Refusal;
    // both cases fall back to the shared message.
    if (ReadStored(rs, row.registration, stored))
        text = Refusal(action, stored, user);
    ShowMessageBox(text.isEmpty() ? QString::fromUtf8(SystemText::kChangedElsewhere) : text, QString());
}

QString ActionName(int action)
{
    // Delete has no name here because ActionLogNote handles it first; the default stands for
    // referral.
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

// The action's log line: what was done, to whose registration.
QString ActionLogNote(int action, const QString &patientName)
{
    if (action == kActionDelete)
        return QStringLiteral("患者姓名：%1").arg(patientName);
    return QStringLiteral("【%1】，患者姓名：%2").arg(ActionName(action), patientName);
}

// The statement, the referral record and the log line together: false when
// one failed or the row had moved on.
bool RunAction(IDbRecordset *rs, int action, const QString &statement, const REGISTRATION_ROW &row, const QString &now,
               const QString &logNote, bool &overtaken)
{
    return CTransactionGuard::Run(rs, [&] {
        // Cleared on entry, so that after a false result the caller can tell a row that no longer
        // matched from a statement that failed.
        overtaken = false;
        if (!rs->Execute(statement.toUtf8().constData()))
            return false;
        // An update or delete that matches no row is no database error, so the count has to be
        // checked separately. Returning false here also keeps the referral record and the log line
        // from being written.
        if (rs->GetAffectedRows() == 0) {
            overtaken = true;
            return false;
        }
        if (action == kActionReferral) {
            // The referring doctor is taken from the row read beforehand, since the update above
            // has just emptied the column. Type 1 keeps this record out of the checks for an open
            // registration, which look for type 0.
            const QString insert = QStringLiteral("insert into patlog (id, patient, out_doctor, out_time, type) values "
                                                  "(%1, %2, %3, %4, 1)")
                                       .arg(SqlQuote(NewRowId()), SqlQuote(row.patient), SqlQuote(row.doctor), SqlQuote(now));
            if (!rs->Execute(insert.toUtf8().constData()))
                return false;
        }
        const bool deleting = action == kActionDelete;
        // The log line is written inside the guarded block, so its failure makes the whole action
        // fail.
        return WriteOperationLogOn(rs, deleting ? "删除" : "修改", "挂号", row.registration, logNote,
                                   deleting ? NET_PATIENT_REGISTRATION_DELETED : NET_PATIENT_REGISTRATION_CHANGED);
    });
}

// Return and referral announce the registration as it now waits; false without its row.
bool AnnounceWaiting(IDbRecordset *rs, const REGISTRATION_ROW &row)
{
    // Aim and favorit are not part of REGISTRATION_ROW, so they are read here after the change.
    // The event's doctor is left empty, which marks the registration as waiting.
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

// Steps after the statement: referral record, announcement, busy count.
void Complete(int action, IDbRecordset *rs, const REGISTRATION_ROW &row, const QString &now, const QString &user)
{
    // Judged by the row as it was before the write; only a referred registration has a transfer to
    // take over.
    if (action == kActionAccept && row.referred)
        PatientFile::TakeOverTransfer(rs, row.patient, now, user);
    if (action == kActionFinish) {
        SendNetRecord(NET_PATIENT_REGISTRATION_FINISHED, NetSlotRecord({row.registration, now}));
    } else if (action == kActionAccept) {
        REGISTRATION_EVENT event;
        event.registration = row.registration;
        event.doctor = user;
        event.patient = row.patient;
        // Accept sends the moment of acceptance as the time, while AnnounceWaiting sends the
        // registration time.
        event.time = now;
        AnnounceRegistrationChanged(event, RegEventLength::NoAim);
    } else if (!AnnounceWaiting(rs, row)) {
        // Without the row there is nothing to announce, and the busy count is left alone too.
        return;
    }
    // The count follows the accepted state: a second accept adds nothing, and
    // only a registration that was accepted gives its count back.
    const bool accepted = !row.startDoctor.isEmpty();
    // Accepting an unaccepted row compares true with false and counts; accepting it again compares
    // true with true and does not. Return, referral and finish compare false with the accepted
    // state, so they count only for an accepted row.
    if ((action == kActionAccept) != accepted)
        UpdateDoctorBusyCount(user.toUtf8().constData(), now.toUtf8().constData(), action == kActionAccept);
}

} // namespace

RegistrationOutcome RunRegistrationAction(int action, const REGISTRATION_ROW &shown, QWidget *window)
{
    // Actions other than accept work on the patient who is open; a row of another patient is
    // refused without a message.
    if (action != kActionAccept && shown.patient != CurrentPatient.GetId())
        return RegistrationOutcome::Refused;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return RegistrationOutcome::Failed;
    const QString user = CurrentUserId();
    // Judged by the row as stored, not as the list last showed it.
    REGISTRATION_ROW row;
    if (!ReadStored(rs, shown.registration, row)) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        return RegistrationOutcome::Overtaken;
    }
    const QString refusal = Refusal(action, row, user);
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, QString());
        // When the list already showed the same doctor and finish state, the refusal is plain and
        // the list is still right. If it showed no doctor but the stored row has one, the result
        // is Overtaken, so the caller knows the list is stale.
        return row.doctor == shown.doctor && row.finished == shown.finished ? RegistrationOutcome::Refused
                                                                              : RegistrationOutcome::Overtaken;
    }
    if (action == kActionDelete &&
        ShowMessageBox(QStringLiteral("的确要删除选中的候诊记录吗？"), QString(), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) != QMessageBox::Ok)
        return RegistrationOutcome::Refused;
    // One moment is taken for the whole action, so the statement, the referral record and the
    // messages carry the same time.
    const QDateTime nowTime = HostNow(PatientBus());
    const QString now = nowTime.toString(kTimeFormat);
    const QString statement = Statement(action, row, nowTime, user);
    if (statement.isEmpty())
        return RegistrationOutcome::Failed;
    const QString logNote = ActionLogNote(action, CurrentPatient.GetName());
    bool overtaken = false;
    // The list stays painted while the registration waits for the server.
    CSaveWait wait(window, PatientBus());
    if (!wait.Run([&] { return RunAction(rs, action, statement, row, now, logNote, overtaken); })) {
        // A false result has two causes: overtaken means the row no longer matched, otherwise the
        // write itself failed and the server or general failure text is shown.
        if (!overtaken) {
            ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : OperationFailedText(), QString());
            return RegistrationOutcome::Failed;
        }
        TellOvertaken(rs, action, row, user);
        return RegistrationOutcome::Overtaken;
    }
    // After a delete there is no row left to read, so the message carries just the id and Complete
    // is skipped.
    if (action == kActionDelete)
        SendNetRecord(NET_PATIENT_REGISTRATION_DELETED, row.registration.toUtf8());
    else
        Complete(action, rs, row, now, user);
    return RegistrationOutcome::Done;
}

QString ChargeMarkStatement(const QString &registration, int mark)
{
    // Clears bits 2 and 4, then sets those of mark: state 10 with mark 4 gives 8, then 12. Masking
    // mark with 6 keeps it from touching other bits, and a mark of 0 clears both.
    return QStringLiteral("update patlog set state=(state & ~6) | %1 where id=%2")
        .arg(mark & 6)
        .arg(SqlQuote(registration));
}
