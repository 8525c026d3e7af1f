// ImageGlyph: loading a picture file and drawing it scaled.
#include "imageglyph.h"

#include "staticglyph.h"
#include "src/drawhelpers.h"

#include <QFile>

using namespace pelloran;

ImageGlyph::~ImageGlyph() = default;

void ImageGlyph::SetImage(const QString &file)
{
    m_src = file;
    m_picture = QImage();
    if (m_src.isEmpty())
        return;
    QFile f(m_src);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0)
        return;
    const QByteArray bytes = f.readAll();
    QImage image;
    if (bytes.size() == f.size() && image.loadFromData(bytes))
        m_picture = image;
}

void ImageGlyph::Draw(QPainter *p)
{
    const CRect &r = m_rect;
    FillRect(p, r.left + 1, r.top + 1, r.right, r.bottom, ToQColor(m_backColor));
    if (!m_picture.isNull()) {
        const int hw = m_picture.width(), hh = m_picture.height();
        const double aspect = double(hw) / double(hh);
        const int rw = r.Width(), rh = r.Height();
        int w, h;
        if (rw / aspect > rh) {
            h = rh;
            w = int(rh * aspect);
        } else {
            w = rw;
            h = int(rw / aspect);
        }
        const int x = r.left + (rw - w) / 2, y = r.top + (rh - h) / 2;
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(QRect(x, y, w, h), m_picture);
        p->restore();
        return;
    }
    CRect copy = r;
    const QFont font = EngineFont(12);
    StaticGlyph::DrawStatic(p, copy, 0, 0, 0, &font, m_src);
}
