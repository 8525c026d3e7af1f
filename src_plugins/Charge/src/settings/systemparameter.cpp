/*
 * Passes parameter reads and writes on to the settings service over the bus, one message per call.
 */
#include "systemparameter.h"

#include <QByteArray>

namespace SystemParameter {

QString Read(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

void Write(PFN_BUS_SEND busSend, const char *name, const QString &value)
{
    // Kept in a named local so that the constData() pointer stays valid during the send.
    const QByteArray text = value.toUtf8();
    BusSend<PM_SETTING_SET>(busSend, name, text.constData());
}

void WriteChanged(PFN_BUS_SEND busSend, const char *name, const QString &value)
{
    if (Read(busSend, name) != value)
        Write(busSend, name, value);
}

} // namespace SystemParameter
