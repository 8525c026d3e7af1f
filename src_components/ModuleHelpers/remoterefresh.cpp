#include "remoterefresh.h"

#include <QLabel>
#include <QTimer>

CRemoteRefresh::CRemoteRefresh(PFN_BUS_SEND busSend, uint16_t kind, QLabel *status, std::function<QString()> currentKey,
                               std::function<void()> reload, int guardMs, QObject *parent)
    : QObject(parent)
    , m_busSend(busSend)
    , m_kind(kind)
    , m_status(status)
    , m_currentKey(std::move(currentKey))
    , m_reload(std::move(reload))
    , m_guardMs(guardMs)
    , m_guard(new QTimer(this))
{
    m_guard->setSingleShot(true);
    connect(m_guard, &QTimer::timeout, this, [this] { syncQueryDone(m_currentKey(), -1); });
}

void CRemoteRefresh::Start()
{
    const QString key = m_currentKey();
    if (key.isEmpty())
        return;
    m_status->setText(QStringLiteral("请求处理中..."));
    m_guard->start(m_guardMs);
    SYNC_QUERY query;
    query.kind = m_kind;
    query.notify = this;
    const QByteArray keyText = key.toUtf8();
    BusSend<PM_SYNC_QUERY>(m_busSend, keyText.constData(), &query);
}

void CRemoteRefresh::syncQueryDone(QString key, int result)
{
    const QString current = m_currentKey();
    if (current.isEmpty() || current != key)
        return;
    m_guard->stop();
    if (result < 0) {
        m_status->setText(QStringLiteral("请求超时！"));
        return;
    }
    m_reload();
    m_status->setText(QStringLiteral("请求已完成！"));
}
