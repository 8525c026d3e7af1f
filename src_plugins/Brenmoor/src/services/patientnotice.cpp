#include "patientnotice.h"

#include "messagebox.h"
#include "patientbus.h"
#include "savefailure.h"
#include "systemtexts.h"

QString OperationFailedText()
{
    return QString::fromUtf8(SystemText::kOperationFailed);
}

void ShowOperationFailed()
{
    ShowMessageBox(OperationFailedText(), QString());
}

QString SaveFailedText(CTableRecord *record, const QString &otherwise)
{
    const QString text = SaveFailureText(PatientBus(), record);
    return text.startsWith(QString::fromUtf8(SystemText::kTooLong)) ? text : otherwise;
}

void ShowSaveFailed(CTableRecord *record, const QString &otherwise)
{
    ShowMessageBox(SaveFailedText(record, otherwise), QString());
}
