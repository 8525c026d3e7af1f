/*
 * Hands work to the interface thread through one QObject living there, so that Qt's event queue
 * does the switching. Open has to run on that thread before others post, and Close deletes the
 * object, which also discards the events queued for it.
 */
#include "pictureuithread.h"

#include "waitgate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace PictureUiThread {

namespace {

QPointer<QObject> &Receiver()
{
    // The QPointer is allocated and not freed, so it stays usable while other statics are
    // destroyed at exit.
    static auto *receiver = new QPointer<QObject>;
    return *receiver;
}

} // namespace

void Open()
{
    if (!Receiver() && QCoreApplication::instance())
        Receiver() = new QObject;
}

void Close()
{
    delete Receiver().data();
    Receiver() = nullptr;
}

bool IsCurrent()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void Run(std::function<void()> work)
{
    QObject *receiver = Receiver().data();
    if (IsCurrent() || !receiver) {
        work();
        return;
    }
    // Posted from a picture save's worker while its window waits: the box,
    // announcement or log line follows the wait.
    QMetaObject::invokeMethod(receiver, [work = std::move(work)] { CWaitGate::Defer(work); }, Qt::QueuedConnection);
}

void RunAndWait(const std::function<void()> &work)
{
    QObject *receiver = Receiver().data();
    // A blocking call queued to the calling thread itself would deadlock, hence the direct call
    // there.
    if (IsCurrent() || !receiver) {
        work();
        return;
    }
    QMetaObject::invokeMethod(receiver, work, Qt::BlockingQueuedConnection);
}

} // namespace PictureUiThread
