/*
 * Copies a record into a closure that owns its bytes, then defers it on the context's own thread
 * or posts it from another.
 */
#include "netrecordhop.h"

#include "waitgate.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

void DeliverOnUiThread(QObject *context, const NET_RECORD &record, std::function<void(const NET_RECORD &)> deliver)
{
    // A copy even here: the gate may hold it past the sender's buffer.
    const uint32_t flags = record.flags;
    const QByteArray data = record.data ? QByteArray(static_cast<const char *>(record.data), int(record.len)) : QByteArray();
    auto handOn = [flags, data, deliver = std::move(deliver)] {
        // Null data stays null instead of pointing at an empty string. The record points into the
        // closure's bytes, so deliver must not keep it.
        const NET_RECORD copy{flags, data.isNull() ? nullptr : data.constData(), uint32_t(data.size())};
        deliver(copy);
    };
    if (QThread::currentThread() == context->thread())
        CWaitGate::Defer(context, std::move(handOn));
    else
        CWaitGate::Post(context, std::move(handOn));
}
