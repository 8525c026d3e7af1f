// See patientrowsdelete.h.
#include "patientrowsdelete.h"

#include "logline.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QApplication>
#include <QWidget>

// All three texts go in with one arg call, so a %2 inside a patient's name is not taken for a
// place marker.
QString PatientRowsNotDeletedText(const QString &patientName, const char *what, const QString &failure)
{
    return QStringLiteral("患者：%1 的%2没有删除，该患者暂未删除。\n%3\n是否重试？")
        .arg(patientName, QString::fromUtf8(what), failure);
}

namespace {

bool DeleteUntilDoneOrCancelled(PFN_BUS_SEND busSend, const QString &patientName, const char *what,
                                const std::function<bool()> &deleteRows)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return deleteRows();
    // Each round runs deleteRows anew under a wait of its own. Any answer but Retry counts as
    // giving up.
    for (;;) {
        // The window that deleted him is done with its own wait; another
        // window's wait would refuse this one, so the notice then stands alone.
        QWidget *window = QApplication::activeWindow();
        CSaveWait wait(CSaveWait::IsWaiting(window) ? nullptr : window, busSend);
        if (wait.Run(deleteRows))
            return true;
        if (ShowMessageBox(PatientRowsNotDeletedText(patientName, what, wait.FailureText()), QStringLiteral("提示"),
                           QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Warning) != QMessageBox::Retry)
            return false;
    }
}

} // namespace

bool DeletePatientRows(PFN_BUS_SEND busSend, const QString &patientName, const char *what,
                       const std::function<bool()> &deleteRows)
{
    if (DeleteUntilDoneOrCancelled(busSend, patientName, what, deleteRows))
        return true;
    // The patient's row keeps its mark, so the next start deletes what is left.
    BusSend<PM_PATIENT_ROWS_KEPT>(busSend, what, 0);
    return false;
}

bool DeleteRowsWithLines(PFN_BUS_SEND busSend, IDbRecordset *rs, const char *table, const char *object, uint16_t token,
                         const QList<LoggedRowDelete> &rows)
{
    for (const LoggedRowDelete &row : rows) {
        // The row goes before its line is written; if the line then fails, the caller's rollback
        // brings the row back.
        if (!Recordset::Execute(rs, QStringLiteral("delete from %1 where id=%2").arg(QLatin1String(table), SqlQuote(row.id))))
            return false;
        // A negative token means the row has none of its own: with a call token of 1, a row token
        // of -1 logs under 1 and one of 3 logs under 3.
        const uint16_t lineToken = row.token < 0 ? token : uint16_t(row.token);
        const char *domain = row.domain.isEmpty() ? nullptr : row.domain.constData();
        // Null and empty differ here: QString() writes no line, while an empty note that is not
        // null still writes one.
        if (!row.note.isNull() && !WriteLogLine(busSend, rs, "删除", object, row.id, row.note, lineToken, domain))
            return false;
    }
    return true;
}

bool InOneTransaction(PFN_BUS_SEND busSend, const std::function<bool(CRecordsetLease &)> &work)
{
    // The lease outlives the whole run, so the connection is not given back while the transaction
    // is open.
    CRecordsetLease rs(busSend);
    // False also covers having no connection, in which case work was not called and its outputs
    // are untouched.
    if (!rs)
        return false;
    return CTransactionGuard::Run(rs.Get(), [&] { return work(rs); });
}
