/*
 * Keeps the bus function and the module handle for the whole module and wraps common bus and
 * recordset calls in Qt types. BindTreatmentBus has to run first, as the other bus calls send
 * through the stored pointer. Text crosses the recordset and bus interfaces as UTF-8.
 */
#include "treatmentbus.h"

namespace {

PFN_BUS_SEND g_busSend = nullptr;
MODULE_HANDLE g_self = nullptr;

} // namespace

void BindTreatmentBus(PFN_BUS_SEND busSend, MODULE_HANDLE self)
{
    g_busSend = busSend;
    g_self = self;
}

PFN_BUS_SEND TreatmentBus()
{
    return g_busSend;
}

MODULE_HANDLE TreatmentModule()
{
    return g_self;
}

// Copies the column's text into a QString, so the result stays valid after the recordset moves on.
QString Field(IDbRecordset *rs, const char *column)
{
    return QString::fromUtf8(rs->GetField(column));
}

bool Execute(IDbRecordset *rs, const QString &sql)
{
    return rs->Execute(sql.toUtf8().constData());
}

int32_t Query(IDbRecordset *rs, const QString &sql)
{
    return rs->Query(sql.toUtf8().constData());
}

QString GetParameter(const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(TreatmentBus(), name, &value);
    return value;
}

void SetParameter(const char *name, const QString &value)
{
    // Named so that the bytes live until the send has returned.
    const QByteArray text = value.toUtf8();
    BusSend<PM_SETTING_SET>(TreatmentBus(), name, text.constData());
}

bool IsHeadOffice()
{
    // Starts at 0, so an unanswered question counts as no.
    int32_t answer = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(TreatmentBus(), 0, &answer);
    return answer != 0;
}

QString CurrentUserId()
{
    QString id;
    BusSend<PM_USER_GET_ID>(TreatmentBus(), 0, &id);
    return id;
}

QString NewRowId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(TreatmentBus(), 0, &id);
    return id;
}

QString PatientName(const QString &patientId)
{
    return AskText<PM_PATIENT_GET_NAME>(g_busSend, patientId);
}

void SendNetRecord(uint32_t flags, const QByteArray &data)
{
    // constData of an empty QByteArray is not null, hence the explicit nullptr. The record points
    // into data and is valid only during the send.
    NET_RECORD record{flags, data.isEmpty() ? nullptr : data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(TreatmentBus(), &record, 0);
}

template <int Id>
bool StaffMay(const QString &owner, const QString &date)
{
    const QByteArray ownerBytes = owner.toUtf8();
    const QByteArray dateBytes = date.toUtf8();
    // The stamp only borrows both byte arrays, which must therefore outlive the send.
    const RECORD_STAMP stamp{ownerBytes.constData(), dateBytes.constData()};
    int32_t answer = 0;
    BusSend<Id>(TreatmentBus(), &stamp, &answer);
    return answer != 0;
}

// The template's body is visible only here, so these two instantiations are the ones other sources
// can link to; a further Id needs its own line.
template bool StaffMay<PM_STAFF_CAN_MODIFY>(const QString &owner, const QString &date);
template bool StaffMay<PM_STAFF_CAN_DELETE>(const QString &owner, const QString &date);
