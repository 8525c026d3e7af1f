/*
 * Asks over the bus for the current patient or that patient's last doctor; an empty id means there
 * is none.
 */
#include "selectedpatient.h"

#include "messagebox.h"

bool GetSelectedPatient(PFN_BUS_SEND busSend, PATIENT_ID_NAME *out, bool prompt, const char *promptText)
{
    if (!out)
        return false;
    if (busSend)
        BusSend<PM_PATIENT_GET_CURRENT>(busSend, 0, out);
    if (!out->id.isEmpty())
        return true;
    if (prompt)
        ShowMessageBox(QString::fromUtf8(promptText), QString());
    return false;
}

QString SelectedPatientLastDoctor(PFN_BUS_SEND busSend)
{
    // Both strings start empty, so without a bus the result is empty.
    QString idAndName[2];
    if (busSend)
        BusSend<PM_PATIENT_GET_LAST_DOCTOR>(busSend, 0, idAndName);
    return idAndName[0];
}
