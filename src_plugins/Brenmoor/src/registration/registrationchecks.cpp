/*
 * Answers whether a patient may be registered, or examined for the first time, today. Both checks
 * share one query for an unfinished registration of the day and differ in what they make of its
 * result. They show their own message when a rule forbids the step, but return false silently
 * without a patient id or a database connection.
 */
#include "registrationchecks.h"

#include "patientbus.h"

#include "messagebox.h"
#include "sqlquote.h"
#include "recordsetlease.h"

namespace {

// The first unfinished registration of today, columns as asked; false without a row.
bool TodaysOpenRegistration(const char *patientId, const char *columns, const char *extra, QString &doctor,
                            bool &connected)
{
    // Kept apart from the result so that callers do not mistake a failed connection for "no
    // registration found".
    connected = false;
    if (!patientId)
        return false;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return false;
    connected = true;
    // The bare date is the lower bound and the same date with 23:59:59 the upper one, so the whole
    // day is covered.
    const QString today = HostNow(PatientBus()).toString(QStringLiteral("yyyy-MM-dd"));
    const QString sql = QStringLiteral("select %1 from patlog where start_patient>=%2 %3 and start_patient<=%4 "
                                       "and patient=%5 and end_doctor='' and type=0 limit 1")
                            .arg(QLatin1String(columns), SqlQuote(today), QLatin1String(extra),
                                 SqlQuote(today + QStringLiteral(" 23:59:59")),
                                 SqlQuote(QString::fromUtf8(patientId)));
    const bool found = rs->Query(sql.toUtf8().constData()) > 0;
    if (found)
        doctor = Field(rs, "doctor");
    return found;
}

} // namespace

bool CanRegisterToday(const char *patientId)
{
    QString doctor;
    bool connected = false;
    // Only a registration with an empty section blocks a new one.
    const bool open = TodaysOpenRegistration(patientId, "id,start_doctor", "and section=''", doctor, connected);
    if (!connected)
        return false;
    if (open)
        ShowMessageBox(QStringLiteral("该患者今日存在未完成的挂号，不能再次挂号！"), QString());
    return !open;
}

bool CanStartFirstExam(const char *patientId)
{
    QString doctor;
    bool connected = false;
    const bool open = TodaysOpenRegistration(patientId, "id, doctor", "", doctor, connected);
    if (!connected)
        return false;
    if (!open) {
        ShowMessageBox(QStringLiteral("该患者今日未挂号，不能进行首诊检查！"), QString());
        return false;
    }
    // A doctor on the row means it was already assigned.
    if (!doctor.isEmpty()) {
        ShowMessageBox(QStringLiteral("该患者挂号已分诊，不能进行首诊检查！"), QString());
        return false;
    }
    return true;
}
