#include "netrecordhop.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QThread>

void DeliverOnUiThread(QObject *context, const NET_RECORD &record, std::function<void(const NET_RECORD &)> deliver)
{
    if (QThread::currentThread() == context->thread()) {
        deliver(record);
        return;
    }
    const uint32_t flags = record.flags;
    const QByteArray data = record.data ? QByteArray(static_cast<const char *>(record.data), int(record.len)) : QByteArray();
    QMetaObject::invokeMethod(
        context,
        [flags, data, deliver = std::move(deliver)] {
            const NET_RECORD copy{flags, data.isNull() ? nullptr : data.constData(), uint32_t(data.size())};
            deliver(copy);
        },
        Qt::QueuedConnection);
}
