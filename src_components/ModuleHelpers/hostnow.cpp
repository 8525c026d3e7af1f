/*
 * Takes the local clock first and lets the host overwrite it over the bus.
 */
#include "hostnow.h"

QDateTime HostNow(PFN_BUS_SEND busSend)
{
    QDateTime now = QDateTime::currentDateTime();
    if (busSend)
        BusSend<PM_HOST_NOW>(busSend, &now, nullptr);
    return now;
}
