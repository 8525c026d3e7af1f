/*
 * Holds the module's bus function and handle and wraps the bus messages in plain calls.
 * BindPatientBus has to run first, since the other functions send through the stored pointer.
 * Answers are written into locals that start empty or 0, so a request nobody answers yields an
 * empty text or false.
 */
#include "patientbus.h"

#include "logline.h"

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

QString GetParameter(const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(PatientBus(), name, &value);
    return value;
}

void SetParameter(const char *name, const QString &value)
{
    const QByteArray text = value.toUtf8();
    BusSend<PM_SETTING_SET>(PatientBus(), name, text.constData());
}

bool IsSelfMode()
{
    int32_t selfMode = 0;
    BusSend<PM_HOST_GET_SELFMODE>(PatientBus(), 0, &selfMode);
    return selfMode != 0;
}

QString CurrentUserId()
{
    QString id;
    BusSend<PM_USER_GET_ID>(PatientBus(), 0, &id);
    return id;
}

void SendNetRecord(uint32_t flags, const QByteArray &data)
{
    // No bytes means a null pointer, which receivers can test. The record borrows the caller's
    // bytes for the length of the send.
    NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(PatientBus(), &record, 0);
}

void WriteOperationLog(const char *oper, const char *object, const QString &objectId, const QString &note,
                       uint16_t token)
{
    // Named variables keep the UTF-8 bytes alive until the send returns; the log record holds bare
    // pointers to them.
    const QByteArray id = objectId.toUtf8();
    const QByteArray text = note.toUtf8();
    LOG_RECORD log{oper, object, id.constData(), text.constData(), token};
    BusSend<PM_LOG_WRITE>(PatientBus(), &log, 0);
}

bool WriteOperationLogOn(IDbRecordset *connection, const char *oper, const char *object, const QString &objectId,
                         const QString &note, uint16_t token)
{
    // The line goes through the connection the caller passes in, not as a log message over the
    // bus.
    return WriteLogLine(PatientBus(), connection, oper, object, objectId, note, token);
}

QString NewRowId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(PatientBus(), 0, &id);
    return id;
}

QString PatientName(const QString &patientId)
{
    return AskText<PM_PATIENT_GET_NAME>(g_busSend, patientId);
}
