// See waitinputfilter.h.
#include "waitinputfilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

namespace {
int g_inputFilterDepth = 0;
CWaitInputFilter *g_inputFilter = nullptr;
} // namespace

CWaitInputFilter::Scope::Scope()
{
    if (g_inputFilterDepth++ == 0 && QCoreApplication::instance()) {
        g_inputFilter = new CWaitInputFilter;
        QCoreApplication::instance()->installEventFilter(g_inputFilter);
    }
}

CWaitInputFilter::Scope::~Scope()
{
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

// Every object: the window system's window gets the input first, and dropping
// it there also keeps a click from moving the focus.
bool CWaitInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (IsUserInput(event)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
