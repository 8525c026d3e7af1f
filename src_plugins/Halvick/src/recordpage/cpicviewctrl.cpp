/*
 * Paints one picture, either held as an image or named by a file that the thumbnail loader
 * decodes. For a file only the path and the whole size are kept at load; paintEvent finds the
 * target with Place and the needed size with DecodeBound, then asks the loader. OnDecoded takes
 * the answer and repaints. m_requested holds the size last asked for and has to be reset whenever
 * the picture changes.
 */
#include "cpicviewctrl.h"

#include "thumbnailloader.h"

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
            // A 400x200 picture in a 200x150 box has ratios 0.5 and 0.75, so the height gives way:
            // (150 - 100) / 2 = 25 at each end, top 26 and bottom 124 with the one-pixel margin.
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
    // Unstretched, a larger picture is cut to its top left part. With fit off a smaller one is
    // centred at its own size: 100 wide in a 200 box gives left 1 + 49 = 50 and right 150.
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
    // Disconnected with the box, so a late picture finds nobody.
    connect(&CThumbnailLoader::Instance(), &CThumbnailLoader::Ready, this, &CPicViewCtrl::OnDecoded);
}

bool CPicViewCtrl::LoadFromPath(const QString &path)
{
    Clear();
    const QSize size = path.isEmpty() ? QSize() : CThumbnailLoader::ShownSize(path);
    if (size.isEmpty())
        return false;
    m_path = path;
    m_pictureSize = size;
    return true;
}

bool CPicViewCtrl::LoadFromBytes(const QByteArray &bytes)
{
    SetPicture(QImage::fromData(bytes));
    return !m_picture.isNull();
}

void CPicViewCtrl::SetPicture(const QImage &picture)
{
    m_path.clear();
    m_requested = QSize();
    m_picture = picture;
    m_pictureSize = picture.isNull() ? QSize() : picture.size();
    update();
}

// A file picture is passed on as path and size only; this box then asks for a decoding at its own
// size.
void CPicViewCtrl::CopyFrom(const CPicViewCtrl &other)
{
    if (other.m_path.isEmpty()) {
        SetPicture(other.m_picture);
        return;
    }
    Clear();
    m_path = other.m_path;
    m_pictureSize = other.m_pictureSize;
}

void CPicViewCtrl::Clear()
{
    m_path.clear();
    m_requested = QSize();
    m_picture = QImage();
    m_pictureSize = QSize();
    update();
}

// The decoded size that fills the target in device pixels: the whole picture
// when a part of it is shown unscaled.
QSize CPicViewCtrl::DecodeBound(const Placement &p) const
{
    // A 400x200 file drawn 198 wide has scale 0.495 and is decoded at 198x99, or at 396x198 with a
    // device pixel ratio of 2; the cap of 1.0 stops at full size.
    const double scale = p.source.width() > 0 ? double(p.right - p.left) / p.source.width() : 1.0;
    const QSizeF wanted = QSizeF(m_pictureSize) * std::min(1.0, scale * devicePixelRatioF());
    return wanted.toSize().expandedTo(QSize(1, 1));
}

void CPicViewCtrl::OnDecoded(const QString &path, QSize bound, const QString &, const QImage &image)
{
    // The loader's signal reaches each box, so answers for another file or for a size no longer
    // wanted are dropped.
    if (path != m_path || bound != m_requested)
        return;
    m_picture = image;
    update();
}

// Transparent parts show the background: it is painted first.
void CPicViewCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!HasPicture())
        return;
    const Placement p = Place(size(), m_pictureSize, m_bFit != 0, m_bStretch != 0);
    if (!m_path.isEmpty()) {
        const QSize bound = DecodeBound(p);
        if (bound != m_requested) {
            // Noted before asking, so further paints at this size do not ask again. Until the
            // answer comes, an earlier decoding stays on show.
            m_requested = bound;
            CThumbnailLoader &loader = CThumbnailLoader::Instance();
            const QImage cached = loader.Cached(m_path, bound);
            if (!cached.isNull())
                m_picture = cached;
            else
                loader.Request(m_path, bound, 2);
        }
    }
    if (m_picture.isNull())
        return;
    // The source part in the decoded picture's pixels.
    const double sx = double(m_picture.width()) / m_pictureSize.width();
    const double sy = double(m_picture.height()) / m_pictureSize.height();
    const QRectF source(p.source.x() * sx, p.source.y() * sy, p.source.width() * sx, p.source.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(p.left, p.top, p.right - p.left, p.bottom - p.top), m_picture, source);
}

void CPicViewCtrl::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
