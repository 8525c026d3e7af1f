/*
 * Runs a database write through a wait object and reports a failure in one message box.
 * SaveWaiting turns a yes-or-no save into a write result and hands it to WriteWaiting, which picks
 * the message and returns the result so that the caller can act on it.
 */
#include "patientnotice.h"

#include "messagebox.h"
#include "patientbus.h"
#include "patientlock.h"
#include "savewait.h"
#include "systemtexts.h"

QString OperationFailedText()
{
    return QString::fromUtf8(SystemText::kOperationFailed);
}

bool SaveWaiting(QWidget *window, CTableRecord *record, const std::function<bool()> &save, const QString &otherwise)
{
    using Result = CTableRecord::WriteResult;
    return WriteWaiting(window, record, [&] { return save() ? Result::Done : Result::Failed; }, otherwise) == Result::Done;
}

CTableRecord::WriteResult WriteWaiting(QWidget *window, CTableRecord *record,
                                       const std::function<CTableRecord::WriteResult()> &write, const QString &otherwise,
                                       const bool *patientGone)
{
    CSaveWait wait(window, PatientBus(), record);
    const CTableRecord::WriteResult written = wait.RunWrite(write);
    // The flag is read only after RunWrite returns, because write may set it while running. It
    // outranks the other causes; results other than Failed are returned without a message.
    if (written == CTableRecord::WriteResult::Failed && patientGone && *patientGone) {
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), QString());
    } else if (written == CTableRecord::WriteResult::Failed) {
        const QString text = wait.FailureText();
        const bool ownCause = wait.ServerTrouble() || text.startsWith(QString::fromUtf8(SystemText::kTooLong));
        ShowMessageBox(ownCause ? text : otherwise, QString());
    }
    return written;
}
