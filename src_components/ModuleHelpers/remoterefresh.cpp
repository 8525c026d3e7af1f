/*
 * Follows a request from asking to its outcome. Begin reports Asking and starts a single-shot
 * guard timer; the answer or the timer then ends the request in syncQueryDone, which checks the
 * key and passes the state to m_show. Start wraps this for a patient's rows by sending the request
 * itself.
 */
#include "remoterefresh.h"

#include "waitgate.h"

#include <QLabel>
#include <QTimer>

CRemoteRefresh::CRemoteRefresh(PFN_BUS_SEND busSend, uint16_t kind, QLabel *status, std::function<QString()> currentKey,
                               std::function<void()> reload, int guardMs, QObject *parent)
    : CRemoteRefresh(
          std::move(currentKey),
          [status, reload = std::move(reload)](State state, int) {
              if (state == State::Answered)
                  reload();
              status->setText(StatusText(state));
          },
          guardMs, parent)
{
    // A delegating constructor cannot initialise members in its list, so they are set here.
    m_busSend = busSend;
    m_kind = kind;
    // A patient's rows that arrive late are still the current patient's: shown.
    m_dropLate = false;
}

CRemoteRefresh::CRemoteRefresh(std::function<QString()> currentKey, std::function<void(State, int)> show, int guardMs,
                               QObject *parent)
    : QObject(parent)
    , m_currentKey(std::move(currentKey))
    , m_show(std::move(show))
    , m_guardMs(guardMs)
    , m_guard(new QTimer(this))
{
    m_guard->setSingleShot(true);
    // The time-out takes the same path as an answer, with the current key so that it passes the
    // key check, and -1 so that it reads as TimedOut.
    CWaitGate::OnTimeout(m_guard, this, [this] { syncQueryDone(m_currentKey(), -1); });
}

QString CRemoteRefresh::StatusText(State state)
{
    switch (state) {
    case State::Asking:
        return QStringLiteral("请求处理中...");
    case State::TimedOut:
        return QStringLiteral("请求超时！");
    case State::Answered:
        break;
    }
    return QStringLiteral("请求已完成！");
}

void CRemoteRefresh::Start()
{
    const QString key = m_currentKey();
    if (key.isEmpty())
        return;
    // Begin comes before the send, so an answer arriving during the send finds the request under
    // way and the guard running.
    Begin();
    SYNC_QUERY query;
    query.kind = m_kind;
    query.notify = this;
    const QByteArray keyText = key.toUtf8();
    BusSend<PM_SYNC_QUERY>(m_busSend, keyText.constData(), &query);
}

void CRemoteRefresh::Begin()
{
    m_asking = true;
    m_show(State::Asking, 0);
    m_guard->start(m_guardMs);
}

void CRemoteRefresh::syncQueryDone(QString key, int result)
{
    const QString current = m_currentKey();
    // A dropped answer leaves the guard running, so the request under way can still time out.
    if (current.isEmpty() || current != key || (m_dropLate && !m_asking))
        return;
    m_guard->stop();
    m_asking = false;
    m_show(result < 0 ? State::TimedOut : State::Answered, result);
}

void CRemoteRefresh::syncRefreshDone(QString key, int result)
{
    syncQueryDone(key, result);
}
