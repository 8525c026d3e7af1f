// See pasteguard.h.
#include "pasteguard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The text edit itself takes the keys; its viewport takes the mouse and drops.
QWidget *EditOf(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Looks at the widget and its parent, no further: a viewport is a direct child of its edit,
    // and a widget nested deeper is not taken for one.
    for (int level = 0; widget && level < 2; ++level, widget = widget->parentWidget()) {
        if (qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
            return widget;
    }
    return nullptr;
}

bool IsEmpty(const QMimeData *data)
{
    return !data || data->formats().isEmpty();
}

bool ClipboardEmpty(QClipboard::Mode mode)
{
    return IsEmpty(QGuiApplication::clipboard()->mimeData(mode));
}

bool IsPasteKey(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Paste))
        return true;
    // The keypad flag is masked out so that Shift+Insert on the number pad counts too, while
    // Ctrl+Shift+Insert does not.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier;
}

bool IsEmptyPaste(QEvent *event)
{
    // The clipboard is asked only once the key or button is known to paste; a drop carries its own
    // data, so that is looked at instead.
    switch (event->type()) {
    case QEvent::KeyPress:
        return IsPasteKey(static_cast<QKeyEvent *>(event)) && ClipboardEmpty(QClipboard::Clipboard);
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the desktop keeps one.
        return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
            && QGuiApplication::clipboard()->supportsSelection()
            && ClipboardEmpty(QClipboard::Selection);
    case QEvent::Drop:
        return IsEmpty(static_cast<QDropEvent *>(event)->mimeData());
    default:
        return false;
    }
}

} // namespace

CPasteGuard *CPasteGuard::Install(QApplication &application)
{
    if (auto *existing = application.findChild<CPasteGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *guard = new CPasteGuard(&application);
    application.installEventFilter(guard);
    return guard;
}

bool CPasteGuard::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // A filter on the application sees the events of every widget, so the cheap type test comes
    // before the casts.
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::Drop)
        return false;
    if (!EditOf(watched) || !IsEmptyPaste(event))
        return false;
    // Qt offers an ignored key or mouse event to the parent widget next, so it is accepted as well
    // as filtered.
    event->accept();
    return true;
}
