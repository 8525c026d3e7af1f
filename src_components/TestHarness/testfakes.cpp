// The common fakes' handlers.
#include "testfakes.h"

#include "testbus.h"

void CTestFakes::Install(CTestBus &bus, int which)
{
    if (which & Rights)
        bus.AddHandler(PM_RIGHT_CHECK, [this](intptr_t a, intptr_t b) {
            const int right = static_cast<int>(a);
            askedRights.append(right);
            *reinterpret_cast<int32_t *>(b) =
                !deniedRights.contains(right) && (holdsEveryRight || heldRights.contains(right)) ? 1 : 0;
        });
    if (which & StaffNames)
        bus.AddHandler(PM_STAFF_GET_NAME, [this](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            *reinterpret_cast<QString *>(b) =
                staffNamePrefix.isEmpty() || staffNames.contains(id) ? staffNames.value(id) : staffNamePrefix + id;
        });
    if (which & SmsTasks)
        bus.AddHandler(PM_SMS_SAVE_TASK, [this](intptr_t a, intptr_t b) {
            auto *task = reinterpret_cast<SMS_TASK *>(a);
            savedTasks.append(*task);
            savedTaskNewFlags.append(b);
            if (b)
                delete task;
        });
    if (!(which & NetSend))
        return;
    bus.AddHandler(PM_NET_SEND, [this, &bus](intptr_t a, intptr_t) {
        const auto *record = reinterpret_cast<const NET_RECORD *>(a);
        const QByteArray data = record->data ? QByteArray(static_cast<const char *>(record->data), int(record->len))
                                             : QByteArray();
        sent.append({NetEventCode(record->flags), record->flags, data});
        if (echoSent)
            bus.Send(PM_NET_RECEIVED, a, 1);
    });
}

QStringList CTestFakes::SentTexts() const
{
    QStringList texts;
    for (const SentRecord &record : sent)
        texts << QStringLiteral("%1 %2").arg(record.flags).arg(QString::fromUtf8(record.data));
    return texts;
}
