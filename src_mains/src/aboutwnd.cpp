/*
 * Paints a picture fetched once at construction and opens a fixed web page in the desktop's
 * browser on a press of any mouse button.
 */
#include "aboutwnd.h"

#include "barstyle.h"
#include "hostpictures.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

namespace {
const char kMakerPage[] = "https://www.morvex.com/";
}

CAboutWnd::CAboutWnd(QWidget *parent) : QWidget(parent), m_picture(HostPictures::AboutPicture())
{
    setCursor(Qt::PointingHandCursor);
}

void CAboutWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A 100 by 30 pane paints only within 88 by 24.
    p.setClipRect(QRect(0, 0, width() - 12, height() - 6));
    BarStyle::DrawPicture(p, QRect(QPoint(4, 0), m_picture.size()), m_picture);
}

void CAboutWnd::mousePressEvent(QMouseEvent *event)
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerPage)));
    QWidget::mousePressEvent(event);
}
