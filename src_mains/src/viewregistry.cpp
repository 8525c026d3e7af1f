#include "viewregistry.h"

#include "pluginchildframe.h"
#include "viewbar.h"
#include "waitgate.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

// A module's class built through its invokable constructor, (parent = null)
// or without arguments; null when the class cannot be built or is no T.
template <typename T>
T *NewInstanceOf(const QMetaObject *cls)
{
    QObject *object = cls->newInstance();
    if (!object)
        object = cls->newInstance(Q_ARG(QWidget *, nullptr));
    T *typed = qobject_cast<T *>(object);
    if (!typed)
        delete object;
    return typed;
}

bool IsOfClass(const QWidget *view, const QMetaObject *cls)
{
    return view->metaObject()->inherits(cls);
}

} // namespace

CViewRegistry::CViewRegistry(QMdiArea *area, CViewBar *tabs, QObject *parent)
    : QObject(parent), m_area(area), m_tabs(tabs)
{
    connect(m_area, &QMdiArea::subWindowActivated, this, &CViewRegistry::selectTabOf);
    connect(m_tabs, &CViewBar::closeRequested, this, &CViewRegistry::Close);
    connect(m_tabs, &CViewBar::activateRequested, this, &CViewRegistry::Activate);
}

void CViewRegistry::Open(const QMetaObject *viewClass, const QString &title)
{
    if (QWidget *open = Find(viewClass)) {
        Activate(open);
        return;
    }
    OpenNew(viewClass, nullptr, title, false);
}

QWidget *CViewRegistry::OpenNew(const QMetaObject *viewClass, const QMetaObject *frameClass,
                                const QString &title, bool tickBox)
{
    QWidget *view = createView(viewClass, frameClass);
    if (view)
        m_tabs->AddTab(view, title, tickBox);
    return view;
}

QWidget *CViewRegistry::createView(const QMetaObject *viewClass, const QMetaObject *frameClass)
{
    QMdiSubWindow *frame = frameClass ? NewInstanceOf<QMdiSubWindow>(frameClass) : new CPluginChildFrame;
    if (!frame)
        return nullptr;
    QWidget *view = NewInstanceOf<QWidget>(viewClass);
    if (!view) {
        delete frame;
        return nullptr;
    }
    // A module's frame may place the view itself (beside a panel of its own).
    if (frame->metaObject()->indexOfMethod("PlaceView(QWidget*)") < 0
        || !QMetaObject::invokeMethod(frame, "PlaceView", Qt::DirectConnection, Q_ARG(QWidget *, view)))
        frame->setWidget(view);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_area->addSubWindow(frame, Qt::FramelessWindowHint);
    track(view, frame);
    CPluginChildFrame::ActivateFrame(frame);
    return view;
}

void CViewRegistry::track(QWidget *view, QMdiSubWindow *frame)
{
    m_entries.push_back({view, frame});
    connect(view, &QObject::destroyed, this, &CViewRegistry::forgetView);
    connect(frame, &QObject::destroyed, this, &CViewRegistry::forgetFrame);
}

void CViewRegistry::forgetView(QObject *view)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [view](const Entry &e) { return e.view == view; });
    if (it == m_entries.end())
        return;
    // The module deleted its view: the empty frame follows once the frame
    // itself is not already going (it deletes its view as it goes).
    QPointer<QMdiSubWindow> frame = it->frame;
    m_entries.erase(it);
    m_tabs->RemoveTab(static_cast<QWidget *>(view));
    QTimer::singleShot(0, this, [frame] { delete frame.data(); });
}

void CViewRegistry::forgetFrame(QObject *frame)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [frame](const Entry &e) { return e.frame == frame; });
    if (it == m_entries.end())
        return;
    QWidget *view = it->view;
    m_entries.erase(it);
    m_tabs->RemoveTab(view);
}

QWidget *CViewRegistry::Find(const QMetaObject *viewClass) const
{
    for (const Entry &e : m_entries)
        if (IsOfClass(e.view, viewClass))
            return e.view;
    return nullptr;
}

void CViewRegistry::FindAll(const QMetaObject *viewClass, VIEW_LIST *out) const
{
    for (const Entry &e : m_entries)
        if (IsOfClass(e.view, viewClass))
            out->push_back(e.view);
}

QMdiSubWindow *CViewRegistry::frameOf(QWidget *view) const
{
    for (const Entry &e : m_entries)
        if (e.view == view)
            return e.frame;
    // A view a module placed inside a frame of its own making; a view a
    // module still names after it has gone has no frame.
    if (!QApplication::allWidgets().contains(view))
        return nullptr;
    for (QWidget *w = view; w; w = w->parentWidget())
        if (auto *frame = qobject_cast<QMdiSubWindow *>(w))
            return frame->mdiArea() == m_area ? frame : nullptr;
    return nullptr;
}

void CViewRegistry::Activate(QWidget *view)
{
    if (QMdiSubWindow *frame = frameOf(view))
        CPluginChildFrame::ActivateFrame(frame);
    m_tabs->SelectTab(view);
}

void CViewRegistry::Close(QWidget *view)
{
    // A view is not deleted under a save that waits in it.
    if (CWaitGate::Waiting()) {
        CWaitGate::Defer(this, [this, held = QPointer<QWidget>(view)] {
            if (held)
                Close(held);
        });
        return;
    }
    QMdiSubWindow *frame = frameOf(view);
    if (!frame)
        return;
    // The view's close event asks about unsaved edits and may keep it open.
    const QPointer<QMdiSubWindow> held(frame);
    if (!view->close() || !held)
        return;
    delete frame;   // takes the view and, through forgetFrame, its tab
    // The area may already have activated the next view, in its normal
    // size: it is shown maximized as every view is.
    QMdiSubWindow *next = m_area->activeSubWindow();
    if (!next) {
        const QList<QMdiSubWindow *> recent = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!recent.isEmpty())
            next = recent.last();
    }
    if (next)
        CPluginChildFrame::ActivateFrame(next);
    selectTabOf(m_area->activeSubWindow());
}

void CViewRegistry::CloseAll()
{
    std::vector<Entry> open = m_entries;
    for (const Entry &e : open)
        delete e.frame;
    m_entries.clear();
    m_tabs->RemoveAll();
}

void CViewRegistry::selectTabOf(QMdiSubWindow *frame)
{
    if (!frame)
        return;
    for (const Entry &e : m_entries) {
        if (e.frame == frame) {
            m_tabs->SelectTab(e.view);
            return;
        }
    }
}
