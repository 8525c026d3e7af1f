/*
 * The id comes back through the pointer and stays empty if nothing fills it.
 */
#include "newrowid.h"

QString NewRowId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}
