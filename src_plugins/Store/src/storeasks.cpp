// Bus questions of the stock query windows.
#include "storeasks.h"

namespace StoreAsks {

namespace {

// The answer is written through the last argument. An empty id gives an empty text without asking
// the bus.
QString AskById(PFN_BUS_SEND busSend, int message, const QString &id)
{
    QString answer;
    if (id.isEmpty())
        return answer;
    const QByteArray text = id.toUtf8();
    busSend(message, reinterpret_cast<intptr_t>(text.constData()), reinterpret_cast<intptr_t>(&answer));
    return answer;
}

} // namespace

QString Parameter(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

bool BatchMode(PFN_BUS_SEND busSend)
{
    // toInt() gives 0 for empty or non-numeric text, so batch mode is on only for a non-zero whole
    // number.
    return Parameter(busSend, "StoreBatchMode").toInt() != 0;
}

QString UserId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_USER_GET_ID>(busSend, 0, &id);
    return id;
}

QDateTime ServerNow(PFN_BUS_SEND busSend)
{
    // Preset to this workstation's clock, which stays the result if nothing on the bus overwrites
    // it.
    QDateTime now = QDateTime::currentDateTime();
    busSend(PM_HOST_NOW, reinterpret_cast<intptr_t>(&now), 0);
    return now;
}

QString PatientName(PFN_BUS_SEND busSend, const QString &patientId)
{
    return AskById(busSend, PM_PATIENT_GET_NAME, patientId);
}

QString PatientNumber(PFN_BUS_SEND busSend, const QString &patientId)
{
    return AskById(busSend, PM_PATIENT_GET_NUMBER, patientId);
}

QString OrgName(PFN_BUS_SEND busSend, const QString &nodeId)
{
    QString name;
    // Unlike AskById(), an empty id is sent as well. The bytes are held in a local so the pointer
    // stays valid through the call.
    const QByteArray text = nodeId.toUtf8();
    BusSend<PM_ORG_GET_NAME>(busSend, text.constData(), &name);
    return name;
}

} // namespace StoreAsks
