#include "cpicviewctrl.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

CPicViewCtrl::Placement CPicViewCtrl::Place(QSize client, QSize picture, bool fit, bool stretch)
{
    const int cw = client.width(), ch = client.height();
    const int pw = picture.width(), ph = picture.height();
    Placement p{1, 1, cw - 1, ch - 1, QRect(0, 0, pw, ph)};
    if (pw <= 0 || ph <= 0)
        return p;
    if (fit) {
        if (pw < cw && ph < ch) {
            p.left += (cw - pw) / 2;
            p.right -= (cw - pw) / 2;
            p.top += (ch - ph) / 2;
            p.bottom -= (ch - ph) / 2;
        } else {
            const double xRatio = double(cw) / pw, yRatio = double(ch) / ph;
            if (xRatio > yRatio) {
                const int shrink = (cw - int(std::lround(pw * yRatio))) / 2;
                p.left += shrink;
                p.right -= shrink;
            } else if (yRatio > xRatio) {
                const int shrink = (ch - int(std::lround(ph * xRatio))) / 2;
                p.top += shrink;
                p.bottom -= shrink;
            }
        }
    }
    if (!stretch) {
        const int tw = p.right - p.left, th = p.bottom - p.top;
        if (tw < pw)
            p.source.setWidth(tw);
        else if (tw > pw && !fit) {
            p.left += (tw - pw) / 2;
            p.right = p.left + pw;
        }
        if (th < ph)
            p.source.setHeight(th);
        else if (th > ph && !fit) {
            p.top += (th - ph) / 2;
            p.bottom = p.top + ph;
        }
    }
    return p;
}

CPicViewCtrl::CPicViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_background(palette().color(QPalette::Button))
{
}

bool CPicViewCtrl::LoadFromPath(const QString &path)
{
    m_picture = QImage(path);
    update();
    return !m_picture.isNull();
}

bool CPicViewCtrl::LoadFromBytes(const QByteArray &bytes)
{
    SetPicture(QImage::fromData(bytes));
    return !m_picture.isNull();
}

void CPicViewCtrl::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void CPicViewCtrl::Clear()
{
    m_picture = QImage();
    update();
}

// Transparent parts show the background: it is painted first.
void CPicViewCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (m_picture.isNull())
        return;
    const Placement p = Place(size(), m_picture.size(), m_bFit != 0, m_bStretch != 0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(p.left, p.top, p.right - p.left, p.bottom - p.top), m_picture, p.source);
}

void CPicViewCtrl::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
