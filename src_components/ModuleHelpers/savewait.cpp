// See savewait.h.
#include "savewait.h"

#include "savefailure.h"
#include "systemtexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {
std::atomic<int> g_saveWaitShowAfterMs{CSaveWait::kShowAfterMs};
std::atomic<int> g_saveWaitBusyAfterMs{CSaveWait::kBusyAfterMs};
} // namespace

void CSaveWait::SetDefaultTimes(int showAfterMs, int busyAfterMs)
{
    g_saveWaitShowAfterMs = showAfterMs;
    g_saveWaitBusyAfterMs = busyAfterMs;
}

CSaveWait::CSaveWait(QWidget *window, PFN_BUS_SEND busSend, CTableRecord *record)
    : m_window(window)
    , m_busSend(busSend)
    , m_record(record)
    , m_showAfterMs(g_saveWaitShowAfterMs)
    , m_busyAfterMs(g_saveWaitBusyAfterMs)
{
}

// Asked on the worker: a borrow there never waits for the connection form.
bool CSaveWait::ServerAnswers() const
{
    if (!m_busSend)
        return true;
    IDbRecordset *probe = nullptr;
    BusSend<PM_DB_GET_RECORDSET>(m_busSend, 0, &probe);
    if (!probe)
        return false;
    const bool answers = probe->Query("SELECT 1 AS alive") == 1;
    probe->Release();
    return answers;
}

bool CSaveWait::Run(const std::function<bool()> &save)
{
    m_failure.clear();
    m_serverTrouble = false;
    bool saved = false;
    QEventLoop loop;
    QLabel *notice = nullptr;
    bool cursorSet = false;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
        notice = new QLabel(QString::fromUtf8(SystemText::kSaving), m_window, Qt::ToolTip);
        notice->setObjectName(QStringLiteral("savingNotice"));
        notice->adjustSize();
        if (m_window)
            notice->move(m_window->mapToGlobal(m_window->rect().center() - notice->rect().center()));
        notice->show();
    });
    showTimer.start(m_showAfterMs);

    // The refused column is kept per thread: it is taken on the worker.
    std::thread worker([&] {
        QElapsedTimer timer;
        timer.start();
        saved = save();
        if (!saved) {
            // The refused column is taken before the probe's statement clears it.
            const QString refusal = m_busSend ? SaveFailureText(m_busSend, m_record)
                                              : QString::fromUtf8(SystemText::kOperationFailed);
            m_serverTrouble = timer.elapsed() >= m_busyAfterMs || !ServerAnswers();
            m_failure = m_serverTrouble ? QString::fromUtf8(SystemText::kDatabaseBusy) : refusal;
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Workstation messages wait too: their handlers would change what the
    // save reads on the worker.
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    worker.join();
    showTimer.stop();
    delete notice;
    if (cursorSet)
        QApplication::restoreOverrideCursor();
    return saved;
}
