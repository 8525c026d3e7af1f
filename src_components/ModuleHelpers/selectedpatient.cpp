#include "selectedpatient.h"

#include "messagebox.h"

bool GetSelectedPatient(PFN_BUS_SEND busSend, PATIENT_ID_NAME *out, bool prompt)
{
    if (!out)
        return false;
    if (busSend)
        busSend(PM_PATIENT_GET_CURRENT, 0, reinterpret_cast<intptr_t>(out));
    if (!out->id.isEmpty())
        return true;
    if (prompt)
        ShowMessageBox(QStringLiteral("请选择一个患者！"), QString());
    return false;
}

QString SelectedPatientLastDoctor(PFN_BUS_SEND busSend)
{
    QString idAndName[2];
    if (busSend)
        busSend(PM_PATIENT_GET_LAST_DOCTOR, 0, reinterpret_cast<intptr_t>(idAndName));
    return idAndName[0];
}
