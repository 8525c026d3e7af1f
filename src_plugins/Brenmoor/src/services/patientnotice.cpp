#include "patientnotice.h"

#include "messagebox.h"
#include "systemtexts.h"

QString OperationFailedText()
{
    return QString::fromUtf8(SystemText::kOperationFailed);
}

void ShowOperationFailed()
{
    ShowMessageBox(OperationFailedText(), QString());
}
