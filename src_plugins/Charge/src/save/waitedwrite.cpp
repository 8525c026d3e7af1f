// See waitedwrite.h.
#include "waitedwrite.h"

#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QWidget>

namespace WaitedWrite {

bool RunBorrowing(QWidget *window, PFN_BUS_SEND busSend, const std::function<bool()> &write, CTableRecord *record,
                  const QString &ownText)
{
    CSaveWait wait(window, busSend, record);
    if (wait.Run(write))
        return true;
    QString text = wait.FailureText();
    // The wait's message for an overlong value is recognised by its kTooLong beginning, so that
    // text has to stay a prefix of it.
    if (!ownText.isEmpty() && !wait.ServerTrouble() && !text.startsWith(QString::fromUtf8(SystemText::kTooLong)))
        text = ownText;
    ShowMessageBox(text, window ? window->windowTitle() : QString());
    return false;
}

bool Run(QWidget *window, PFN_BUS_SEND busSend, const std::function<bool(IDbRecordset *)> &write,
         CTableRecord *record, const QString &ownText)
{
    return RunBorrowing(window, busSend, [&] {
        // Borrowed inside the callback, so the lease begins and ends within the wait's run.
        // Without a connection the write is not called and the user is told as for any failure.
        CRecordsetLease recordset(busSend);
        return recordset && write(recordset.Get());
    }, record, ownText);
}

} // namespace WaitedWrite
