/*
 * Ties the busy cursor and the altered title to the object's scope.
 */
#include "savingtitle.h"

#include <QApplication>
#include <QCursor>

CSavingTitle::CSavingTitle(QWidget *window)
    : m_window(window)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_window) {
        m_title = m_window->windowTitle();
        m_window->setWindowTitle(m_title.isEmpty() ? QString::fromUtf8(kSaving)
                                                   : m_title + QStringLiteral(" - ") + QString::fromUtf8(kSaving));
    }
}

CSavingTitle::~CSavingTitle()
{
    // The QPointer reads null once the window is destroyed; the cursor override must still be
    // popped.
    if (m_window)
        m_window->setWindowTitle(m_title);
    QApplication::restoreOverrideCursor();
}
