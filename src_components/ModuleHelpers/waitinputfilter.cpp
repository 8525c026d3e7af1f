// See waitinputfilter.h.
#include "waitinputfilter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {
int g_inputFilterDepth = 0;
CWaitInputFilter *g_inputFilter = nullptr;
// The windows shown when each live scope began, outermost first.
std::vector<QPointer<QWindow>> g_inputHeldWindows;
} // namespace

CWaitInputFilter::Scope::Scope()
    : m_heldBefore(g_inputHeldWindows.size())
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->isVisible())
                g_inputHeldWindows.emplace_back(window);
    }
    if (g_inputFilterDepth++ == 0 && QCoreApplication::instance()) {
        g_inputFilter = new CWaitInputFilter;
        QCoreApplication::instance()->installEventFilter(g_inputFilter);
    }
}

CWaitInputFilter::Scope::~Scope()
{
    g_inputHeldWindows.resize(std::min(m_heldBefore, g_inputHeldWindows.size()));
    if (--g_inputFilterDepth == 0) {
        delete g_inputFilter;   // removes itself from the application
        g_inputFilter = nullptr;
    }
}

bool CWaitInputFilter::IsUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    // A move only drags or selects with a button held; a bare move keeps hover and tips.
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton;
    // The user closing a window; a window closed by the program still closes.
    case QEvent::Close:
        return event->spontaneous();
    default:
        return false;
    }
}

QWindow *CWaitInputFilter::WindowOf(QObject *watched)
{
    if (auto *window = qobject_cast<QWindow *>(watched))
        return window;
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return widget->window()->windowHandle();
    // A shortcut or an action: the window the keys go to.
    return QGuiApplication::focusWindow();
}

bool CWaitInputFilter::Held(QWindow *window)
{
    return window && std::find(g_inputHeldWindows.begin(), g_inputHeldWindows.end(), window) != g_inputHeldWindows.end();
}

// Every object: the window system's window gets the input first, and dropping
// it there also keeps a click from moving the focus.
bool CWaitInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (IsUserInput(event) && Held(WindowOf(watched))) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
