#include "patientbus.h"

namespace {

PFN_BUS_SEND g_busSend = nullptr;
MODULE_HANDLE g_self = nullptr;

} // namespace

void BindPatientBus(PFN_BUS_SEND busSend, MODULE_HANDLE self)
{
    g_busSend = busSend;
    g_self = self;
}

PFN_BUS_SEND PatientBus()
{
    return g_busSend;
}

MODULE_HANDLE PatientModule()
{
    return g_self;
}

void BusSend(int id, intptr_t a, intptr_t b)
{
    if (g_busSend)
        g_busSend(id, a, b);
}

QString GetParameter(const char *name)
{
    QString value;
    BusSend(PM_SETTING_GET, reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(&value));
    return value;
}

void SetParameter(const char *name, const QString &value)
{
    const QByteArray text = value.toUtf8();
    BusSend(PM_SETTING_SET, reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(text.constData()));
}

bool IsSelfMode()
{
    int32_t selfMode = 0;
    BusSend(PM_HOST_GET_SELFMODE, 0, reinterpret_cast<intptr_t>(&selfMode));
    return selfMode != 0;
}

QString CurrentUserId()
{
    QString id;
    BusSend(PM_USER_GET_ID, 0, reinterpret_cast<intptr_t>(&id));
    return id;
}

void SendNetRecord(uint32_t flags, const QByteArray &data)
{
    NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
    BusSend(PM_NET_SEND, reinterpret_cast<intptr_t>(&record), 0);
}

void WriteOperationLog(const char *oper, const char *object, const QString &objectId, const QString &note,
                       uint16_t token)
{
    const QByteArray id = objectId.toUtf8();
    const QByteArray text = note.toUtf8();
    LOG_RECORD log{oper, object, id.constData(), text.constData(), token};
    BusSend(PM_LOG_WRITE, reinterpret_cast<intptr_t>(&log), 0);
}

QString NewRowId()
{
    QString id;
    BusSend(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
    return id;
}

QString PatientName(const QString &patientId)
{
    return AskText(g_busSend, PM_PATIENT_GET_NAME, patientId);
}
