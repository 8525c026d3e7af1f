#include "upgradestatus.h"

#include "waitgate.h"
#include "waitinputfilter.h"

#include <QApplication>
#include <QLabel>

CUpgradeStatus::CUpgradeStatus() = default;

CUpgradeStatus::~CUpgradeStatus() = default;

// The steps run on this thread: the window is painted between them. What
// the user clicks or types meanwhile is dropped rather than replayed on the
// windows afterwards, and other desks' records wait for the upgrade's end.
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
    const CWaitGate::Hold hold;
    const CWaitInputFilter::Scope dropInput;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}
