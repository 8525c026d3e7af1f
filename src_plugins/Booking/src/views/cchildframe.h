// The booking window at a branch: the list view on the left, the
// missed-appointments panel on the right, split side by side.
#pragma once

#include <QMdiSubWindow>

class CFormNoArrival;
class QSplitter;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CChildFrame(QWidget *parent = nullptr);

    // The host hands the view here instead of making it the frame's widget.
    Q_INVOKABLE void PlaceView(QWidget *view);
    CFormNoArrival *NoArrival() const { return m_noArrival; }

private:
    QSplitter *m_splitter = nullptr;
    CFormNoArrival *m_noArrival = nullptr;
};
