/*
 * Builds the status text from bus queries and paints it word-wrapped. StatusText runs on each
 * paint, so the queries it sends must stay cheap and must not trigger another repaint.
 */
#include "statuswnd.h"

#include "bus.h"
#include "messagebus.h"

#include <QApplication>
#include <QPainter>

CStatusWnd::CStatusWnd(const QString &versionText, QWidget *parent)
    : QWidget(parent), m_versionText(versionText)
{
}

QString CStatusWnd::StatusText() const
{
    QString userId, userName, roleName, address;
    BusSend<PM_USER_GET_ID>(MessageBus::BusSend, 0, &userId);
    // The UTF-8 bytes need a named variable: constData() points into them and must stay valid
    // during the next call.
    const QByteArray id = userId.toUtf8();
    BusSend<PM_STAFF_GET_NAME>(MessageBus::BusSend, id.constData(), &userName);
    BusSend<PM_USER_GET_ROLE_NAME>(MessageBus::BusSend, 0, &roleName);
    BusSend<PM_DB_GET_SERVER_ADDRESS>(MessageBus::BusSend, &address, 0);
    return m_versionText + QStringLiteral("\r\n用户:") + userName + QStringLiteral("  角色:") + roleName
           + QStringLiteral("\r\n数据库服务器地址:") + address;
}

void CStatusWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(QApplication::font());
    p.setPen(palette().color(QPalette::WindowText));
    QString text = StatusText();
    // StatusText keeps CR LF for its callers; only the painted copy gets plain line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}
