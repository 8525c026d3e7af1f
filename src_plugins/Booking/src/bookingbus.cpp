// Asking other modules for texts; see bookingbus.h.
#include "bookingbus.h"

namespace BookingBus {

QString AskText(PFN_BUS_SEND busSend, int message, const QString &argument)
{
    const QByteArray bytes = argument.toUtf8();
    QString out;
    busSend(message, reinterpret_cast<intptr_t>(bytes.constData()), reinterpret_cast<intptr_t>(&out));
    return out;
}

} // namespace BookingBus
