// The common fakes' handlers.
#include "testfakes.h"

#include "testbus.h"

// The handlers read the fields at each call, so a test may change rights, names or echoSent after
// installing.
void CTestFakes::Install(CTestBus &bus, int which)
{
    if (which & Rights)
        bus.AddHandler(PM_RIGHT_CHECK, [this](intptr_t a, intptr_t b) {
            const int right = static_cast<int>(BusArgA<PM_RIGHT_CHECK>(a));
            // Noted before the answer is worked out, so refused rights are listed too. A right in
            // both heldRights and deniedRights is answered 0.
            askedRights.append(right);
            *BusArgB<PM_RIGHT_CHECK>(b) =
                !deniedRights.contains(right) && (holdsEveryRight || heldRights.contains(right)) ? 1 : 0;
        });
    if (which & StaffNames)
        bus.AddHandler(PM_STAFF_GET_NAME, [this](intptr_t a, intptr_t b) {
            // With prefix "W" and a name stored for d1 only, d1 gets that name and d2 becomes
            // "Wd2"; without a prefix d2 gets an empty name.
            const QString id = QString::fromUtf8(BusArgA<PM_STAFF_GET_NAME>(a));
            *BusArgB<PM_STAFF_GET_NAME>(b) =
                staffNamePrefix.isEmpty() || staffNames.contains(id) ? staffNames.value(id) : staffNamePrefix + id;
        });
    if (which & SmsTasks)
        bus.AddHandler(PM_SMS_SAVE_TASK, [this](intptr_t a, intptr_t b) {
            SMS_TASK *task = BusArgA<PM_SMS_SAVE_TASK>(a);
            const intptr_t isNew = BusArgB<PM_SMS_SAVE_TASK>(b);
            // Copied before the delete below. A task that is not new still belongs to the sender.
            savedTasks.append(*task);
            savedTaskNewFlags.append(isNew);
            if (isNew)
                delete task;
        });
    if (!(which & NetSend))
        return;
    bus.AddHandler(PM_NET_SEND, [this, &bus](intptr_t a, intptr_t) {
        const NET_RECORD *record = BusArgA<PM_NET_SEND>(a);
        const QByteArray data = record->data ? QByteArray(static_cast<const char *>(record->data), int(record->len))
                                             : QByteArray();
        sent.append({NetEventCode(record->flags), record->flags, data});
        // Echoed after the record is stored, so whatever the echo's receivers send in turn comes
        // later in the list.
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
