#include "upgradestatus.h"

#include <QApplication>
#include <QLabel>

CUpgradeStatus::CUpgradeStatus() = default;

CUpgradeStatus::~CUpgradeStatus() = default;

// The steps run on this thread: the window is painted between them.
void CUpgradeStatus::Show(const QString &text)
{
    if (!m_window) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        m_window = std::make_unique<QLabel>();
        m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_window->setWindowTitle(QStringLiteral("Q8"));
        m_window->setMargin(24);
        m_window->setMinimumWidth(420);
        m_window->show();
    }
    m_window->setText(text);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
