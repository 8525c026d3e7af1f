/*
 * Asks the bus for a staff member's name, with the QString form converting to UTF-8 and calling
 * the pointer form.
 */
#include "workername.h"

QString GetWorkerName(PFN_BUS_SEND busSend, const char *workerId)
{
    QString name;
    if (workerId && busSend)
        BusSend<PM_STAFF_GET_NAME>(busSend, workerId, &name);
    return name;
}

QString GetWorkerName(PFN_BUS_SEND busSend, const QString &workerId)
{
    // Kept in a local so the bytes outlive the call; an empty QString gives an empty string, not
    // null, so it is still sent.
    const QByteArray id = workerId.toUtf8();
    return GetWorkerName(busSend, id.constData());
}
