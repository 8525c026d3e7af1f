#include "asktext.h"

QString AskTextDetail::Ask(PFN_BUS_SEND busSend, int message, const QString &key)
{
    // A fresh text per question: a service that knows nothing leaves it alone.
    QString text;
    if (busSend) {
        const QByteArray raw = key.toUtf8();
        busSend(message, reinterpret_cast<intptr_t>(raw.constData()), reinterpret_cast<intptr_t>(&text));
    }
    return text;
}
