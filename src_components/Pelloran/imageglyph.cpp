// ImageGlyph: loading a picture file and drawing it scaled.
#include "imageglyph.h"

#include "staticglyph.h"
#include "src/drawhelpers.h"

#include "thumbnailloader.h"

using namespace pelloran;

// Fits a picture into the glyph's rectangle, or writes its source text there when no picture can
// be shown. SetImage reads only the size, and Draw decodes the pixels when it first needs them.
ImageGlyph::~ImageGlyph() = default;

void ImageGlyph::SetImage(const QString &file)
{
    m_src = file;
    m_picture = QImage();
    m_size = m_src.isEmpty() ? QSize() : CThumbnailLoader::ShownSize(m_src);
    // An empty size such as 0 x 0 still counts as valid in Qt; resetting it makes HasPicture false
    // and keeps Draw from dividing by zero.
    if (m_size.isEmpty())
        m_size = QSize();
}

void ImageGlyph::Draw(QPainter *p)
{
    const CRect &r = m_rect;
    FillRect(p, r.left + 1, r.top + 1, r.right, r.bottom, ToQColor(m_backColor));
    if (HasPicture()) {
        const double aspect = double(m_size.width()) / double(m_size.height());
        const int rw = r.Width(), rh = r.Height();
        int w, h;
        // A square picture in a 200 x 100 rectangle takes the height, becomes 100 x 100 and starts
        // 50 in from the left.
        if (rw / aspect > rh) {
            h = rh;
            w = int(rh * aspect);
        } else {
            w = rw;
            h = int(rw / aspect);
        }
        const QRect target(r.left + (rw - w) / 2, r.top + (rh - h) / 2, w, h);
        const QSize onDevice = p->deviceTransform().mapRect(QRectF(target)).size().toSize();
        // Decodes again only when the size on the device changes, as between screen and printer.
        if (m_picture.isNull() || m_picture.size() != m_size.scaled(onDevice, Qt::KeepAspectRatio).boundedTo(m_size))
            m_picture = CThumbnailLoader::DecodeScaled(m_src, onDevice);
        if (!m_picture.isNull()) {
            p->save();
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(target, m_picture);
            p->restore();
            return;
        }
    }
    CRect copy = r;
    const QFont font = EngineFont(12);
    StaticGlyph::DrawStatic(p, copy, 0, 0, 0, &font, m_src);
}
