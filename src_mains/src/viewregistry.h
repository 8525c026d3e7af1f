// The open module views: opening a view of a class a module names (its
// QMetaObject, so that any module can find the views of another), finding
// and activating them, and keeping the tab bar in step with them. A view
// closed in any way loses its tab.
#pragma once

#include "bus.h"

#include <QObject>

#include <vector>

class CViewBar;
class QMdiArea;
class QMdiSubWindow;

class CViewRegistry : public QObject {
    Q_OBJECT
public:
    CViewRegistry(QMdiArea *area, CViewBar *tabs, QObject *parent);

    // The open view of that class is activated, or a new one opened with a tab.
    void Open(const QMetaObject *viewClass, const QString &title);
    // Always a new view; a tab when it opened. Null when it could not open.
    QWidget *OpenNew(const QMetaObject *viewClass, const QMetaObject *frameClass, const QString &title,
                     bool tickBox);
    // Views of that class or of a class derived from it, in opening order.
    QWidget *Find(const QMetaObject *viewClass) const;
    void FindAll(const QMetaObject *viewClass, VIEW_LIST *out) const;
    void Activate(QWidget *view);
    // Closes the view and its frame without asking (close mark, logout).
    void Close(QWidget *view);
    void CloseAll();

    int count() const { return static_cast<int>(m_entries.size()); }
    QMdiSubWindow *frameOf(QWidget *view) const;

private:
    struct Entry {
        QWidget *view;
        QMdiSubWindow *frame;
    };

    QWidget *createView(const QMetaObject *viewClass, const QMetaObject *frameClass);
    void track(QWidget *view, QMdiSubWindow *frame);
    void forgetView(QObject *view);
    void forgetFrame(QObject *frame);
    void selectTabOf(QMdiSubWindow *frame);

    QMdiArea *m_area;
    CViewBar *m_tabs;
    std::vector<Entry> m_entries;   // opening order
};
