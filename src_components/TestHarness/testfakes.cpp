// The common fakes' handlers.
#include "testfakes.h"

#include "testbus.h"

void CTestFakes::Install(CTestBus &bus, int which)
{
    if (which & Rights)
        bus.AddHandler(PM_RIGHT_CHECK, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<int32_t *>(b) = holdsEveryRight || heldRights.contains(static_cast<int>(a)) ? 1 : 0;
        });
    if (which & StaffNames)
        bus.AddHandler(PM_STAFF_GET_NAME, [this](intptr_t a, intptr_t b) {
            *reinterpret_cast<QString *>(b) = staffNames.value(QString::fromUtf8(reinterpret_cast<const char *>(a)));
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
