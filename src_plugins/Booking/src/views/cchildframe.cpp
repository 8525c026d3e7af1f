// See cchildframe.h.
#include "cchildframe.h"

#include "bookingmodule.h"
#include "cformnoarrival.h"

#include <QSplitter>

CChildFrame::CChildFrame(QWidget *parent)
    : QMdiSubWindow(parent)
{
}

void CChildFrame::PlaceView(QWidget *view)
{
    CBookingModule &module = *CBookingModule::Instance();
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("bookingSplitter"));
    m_splitter->setWindowTitle(view->windowTitle());   // the window is found by its view's title
    const int frameWidth = qMax(width(), 1000);
    BookingOptions &options = module.Options();
    if (options.MainWidth < 0)
        options.MainWidth = frameWidth * 8 / 10;
    m_splitter->addWidget(view);
    m_noArrival = new CFormNoArrival(module, nullptr);
    m_splitter->addWidget(m_noArrival);
    m_splitter->setStretchFactor(0, 1);
    // The pane keeps at least the width its texts need; the list takes the rest.
    const int paneWidth = qMax(frameWidth - options.MainWidth, m_noArrival->minimumSizeHint().width());
    m_splitter->setSizes({qMax(frameWidth - paneWidth, 100), paneWidth});
    setWidget(m_splitter);
}
