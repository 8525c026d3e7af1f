// See savewait.h.
#include "savewait.h"

#include "savefailure.h"
#include "systemtexts.h"
#include "waitgate.h"
#include "waitinputfilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
std::atomic<int> g_saveWaitShowAfterMs{CSaveWait::kShowAfterMs};
std::atomic<int> g_saveWaitBusyAfterMs{CSaveWait::kBusyAfterMs};
// The top-level windows whose saves are waiting, innermost last.
std::vector<QPointer<QWidget>> g_saveWaitWindows;

QWidget *TopLevelOf(QWidget *window)
{
    return window ? window->window() : nullptr;
}

// Marks the window as waiting for as long as it lives.
class WaitingWindow {
public:
    explicit WaitingWindow(QWidget *topLevel) : m_topLevel(topLevel)
    {
        if (m_topLevel)
            g_saveWaitWindows.push_back(m_topLevel);
    }
    ~WaitingWindow()
    {
        if (!m_topLevel)
            return;
        auto it = std::find(g_saveWaitWindows.rbegin(), g_saveWaitWindows.rend(), m_topLevel);
        if (it != g_saveWaitWindows.rend())
            g_saveWaitWindows.erase(std::next(it).base());
        // Windows gone meanwhile leave empty entries behind.
        std::erase_if(g_saveWaitWindows, [](const QPointer<QWidget> &w) { return w.isNull(); });
    }
    WaitingWindow(const WaitingWindow &) = delete;
    WaitingWindow &operator=(const WaitingWindow &) = delete;

private:
    QPointer<QWidget> m_topLevel;
};
} // namespace

bool CSaveWait::IsWaiting(QWidget *window)
{
    QWidget *topLevel = TopLevelOf(window);
    return topLevel && std::find(g_saveWaitWindows.begin(), g_saveWaitWindows.end(), topLevel) != g_saveWaitWindows.end();
}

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

QString CSaveWait::SessionOf(IDbRecordset *connection)
{
    return connection && connection->Query("SELECT CONNECTION_ID() AS session") > 0
               ? QString::fromUtf8(connection->GetField("session"))
               : QString();
}

QString CSaveWait::NoticeText(bool waitedLong) const
{
    QString text = QString::fromUtf8(m_reading ? SystemText::kReading : SystemText::kSaving);
    if (waitedLong)
        text += QString::fromUtf8(SystemText::kWaitingForServer);
    return text;
}

bool CSaveWait::OnInterfaceThread()
{
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

bool CSaveWait::Attempt(const std::function<bool()> &save)
{
    const QString session = SessionOf(m_connection);
    QElapsedTimer timer;
    timer.start();
    if (save())
        return true;
    // The refused column is taken before the probe's statement clears it.
    const QString refusal = m_busSend ? SaveFailureText(m_busSend, m_record)
                                      : QString::fromUtf8(SystemText::kOperationFailed);
    const bool sessionLost = m_connection && (session.isEmpty() || SessionOf(m_connection) != session);
    m_serverTrouble = timer.elapsed() >= m_busyAfterMs || sessionLost || !ServerAnswers();
    m_failure = m_serverTrouble ? QString::fromUtf8(SystemText::kDatabaseBusy) : refusal;
    return false;
}

bool CSaveWait::Run(const std::function<bool()> &save)
{
    m_failure.clear();
    m_serverTrouble = false;
    m_refused = false;
    // No interface thread here (a program without widgets, a worker thread):
    // nothing to keep painted, and without an application a loop made here
    // would never see the worker's end.
    if (!OnInterfaceThread())
        return Attempt(save);
    // Its own save again (a focus change, a queued call): nothing to tell,
    // the first save still runs and tells its own outcome.
    if (IsWaiting(m_window)) {
        m_refused = true;
        m_serverTrouble = true;
        return false;
    }
    const WaitingWindow waiting(TopLevelOf(m_window));
    const CWaitGate::Hold hold;
    const CWaitInputFilter::Scope dropInput;
    const QPointer<QWidget> window(m_window);
    bool saved = false;
    QEventLoop loop;
    QPointer<QLabel> notice;
    bool cursorSet = false;
    // A wait this long is the server's: the notice then says so.
    QTimer longTimer;
    longTimer.setSingleShot(true);
    QObject::connect(&longTimer, &QTimer::timeout, &loop, [&] {
        notice->setText(NoticeText(true));
        notice->adjustSize();
    });
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
        notice = new QLabel(NoticeText(false), window, Qt::ToolTip);
        notice->setObjectName(QStringLiteral("savingNotice"));
        notice->adjustSize();
        if (window)
            notice->move(window->mapToGlobal(window->rect().center() - notice->rect().center()));
        notice->show();
        longTimer.start(std::max(0, m_busyAfterMs - m_showAfterMs));
    });
    showTimer.start(m_showAfterMs);

    // The refused column is kept per thread: it is taken on the worker.
    std::thread worker([&] {
        saved = Attempt(save);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The loop keeps the windows painted and nothing else: input is dropped,
    // and other desks' records and timers' reloads wait behind the gate (a
    // local relay's socket as well) so no handler changes what the save reads.
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
    worker.join();
    showTimer.stop();
    longTimer.stop();
    delete notice.data();
    if (cursorSet)
        QApplication::restoreOverrideCursor();
    return saved;
}
