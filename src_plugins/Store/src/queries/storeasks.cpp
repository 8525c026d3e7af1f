// Bus questions of the stock query windows.
#include "storeasks.h"

#include "asktext.h"

namespace StoreAsks {

// Asks at most one bus question per call and hands back the answer as text. The local string
// starts empty, so it comes back empty when nothing fills it.
QString Parameter(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

bool BatchMode(PFN_BUS_SEND busSend)
{
    // Text that is no integer converts to 0, so a missing or malformed setting leaves batch mode
    // off.
    return Parameter(busSend, "StoreBatchMode").toInt() != 0;
}

QString UserId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_USER_GET_ID>(busSend, 0, &id);
    return id;
}

QString PatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    return patientId.isEmpty() ? QString() : AskText<PM_PATIENT_GET_NAME>(busSend, patientId);
}

QString PatientNumber(PFN_BUS_SEND busSend, const QString &patientId)
{
    return patientId.isEmpty() ? QString() : AskText<PM_PATIENT_GET_NUMBER>(busSend, patientId);
}

QString OrgName(PFN_BUS_SEND busSend, const QString &nodeId)
{
    // An empty id is sent as well, unlike in the patient questions, because it stands for this
    // branch.
    return AskText<PM_ORG_GET_NAME>(busSend, nodeId);
}

} // namespace StoreAsks
