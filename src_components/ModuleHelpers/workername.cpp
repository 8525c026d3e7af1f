#include "workername.h"

QString GetWorkerName(PFN_BUS_SEND busSend, const char *workerId)
{
    QString name;
    if (workerId && busSend)
        busSend(PM_STAFF_GET_NAME, reinterpret_cast<intptr_t>(workerId), reinterpret_cast<intptr_t>(&name));
    return name;
}

QString GetWorkerName(PFN_BUS_SEND busSend, const QString &workerId)
{
    const QByteArray id = workerId.toUtf8();
    return GetWorkerName(busSend, id.constData());
}
