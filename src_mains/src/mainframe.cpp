#include "mainframe.h"

#include "bus.h"
#include "hosttexts.h"
#include "messagebus.h"
#include "trace.h"

#include <QCloseEvent>
#include <QMdiArea>

#include <cstring>

CMainFrame::CMainFrame(const QString &versionText, QWidget *parent)
    : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    setWindowTitle(QString::fromUtf8(kProductTitle) + QLatin1Char('(') + versionText + QLatin1Char(')'));
    resize(1024, 700);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    uint8_t mayClose = 1;
    MessageBus::BusSend(PM_HOST_CLOSE_QUERY, 0, reinterpret_cast<intptr_t>(&mayClose));
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void CMainFrame::OnCopyData(const QByteArray &data)
{
    if (data.isEmpty()) {
        showMaximized();
        raise();
        activateWindow();
        return;
    }
    if (data.size() < 8)
        return;
    Trace("TOLVLINK.Q8:读取到直连类型的消息\n");
    NET_RECORD record{};
    std::memcpy(&record.flags, data.constData() + 4, sizeof record.flags);
    record.data = data.size() > 8 ? reinterpret_cast<const uint8_t *>(data.constData() + 8) : nullptr;
    record.len = static_cast<uint32_t>(data.size() - 8);
    MessageBus::BusSend(PM_NET_RECEIVED, reinterpret_cast<intptr_t>(&record), 0);
}
