// Image window.
#include "graphwnd.h"

#include "graphcanvas.h"
#include "graphtoolbar.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QTransform>

namespace {

// Millimetres per pixel from the file's resolution; a reader leaves a file
// without one at the default every new image has, which says nothing. A JPEG
// stores that default as 96 whole dots per inch, read back one dot per metre
// off.
bool IsDefaultResolution(int dotsPerMeter, int blank)
{
    return qAbs(dotsPerMeter - blank) <= 1;
}

QPointF FileScale(const QImage &image)
{
    const QImage blank(1, 1, QImage::Format_RGB32);
    // The resolution counts as missing only when both axes hold the default; one differing axis is
    // enough to use it. The null point returned here means lengths in pixels.
    if (image.isNull() || image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0 ||
        (IsDefaultResolution(image.dotsPerMeterX(), blank.dotsPerMeterX()) &&
         IsDefaultResolution(image.dotsPerMeterY(), blank.dotsPerMeterY())))
        return QPointF();
    // 1000 mm divided by dots per metre: 10000 dots per metre give 0.1 mm per pixel. The axes are
    // kept apart because they can differ.
    return QPointF(1000.0 / image.dotsPerMeterX(), 1000.0 / image.dotsPerMeterY());
}

} // namespace

CGraphWnd::CGraphWnd(QWidget *parent) : QScrollArea(parent), m_canvas(new GraphCanvas(this))
{
    // Lets the notice travel through queued connections too.
    qRegisterMetaType<QZNIMAGE_NOTIFY>();
    // The scroll area takes ownership of the canvas.
    setWidget(m_canvas);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

CGraphWnd::~CGraphWnd() = default;

bool CGraphWnd::Create(QWidget *parent, int id)
{
    m_id = id;
    if (parent && parentWidget() != parent)
        setParent(parent);
    show();
    return true;
}

void CGraphWnd::SetToolBarWnd(CGraphToolBar *toolBar)
{
    m_toolBar = toolBar;
}

bool CGraphWnd::LoadPicture(const QZNIMAGE *image)
{
    // The selection points into m_objects, so it is dropped before the objects are freed.
    m_canvas->ForgetSelection();
    m_dirty = false;
    m_objects.RemoveAll();
    m_image = QImage();
    m_path.clear();
    if (image) {
        QImageReader reader(image->path);
        // Applies the orientation stored in the file, so m_image has the width and height of the
        // upright picture.
        reader.setAutoTransform(true);
        m_image = reader.read();
        m_path = image->path;
        m_objects = image->annotations;
    }
    m_scale = FileScale(m_image);
    // A calibration made earlier stays with the drawing's measured lines.
    for (int i = 0; i < m_objects.Count(); ++i) {
        const CGraphObject *object = m_objects.At(i);
        // Overrides the file's resolution. With several calibrated lines the last one in the list
        // decides.
        if (object->GetKind() == CGraphObject::Measure && object->GetScale().x() > 0)
            m_scale = object->GetScale();
    }
    m_canvas->UpdateSize();
    return !m_image.isNull();
}

QImage *CGraphWnd::GetImagePtr()
{
    return m_image.isNull() ? nullptr : &m_image;
}

void CGraphWnd::SetPath(const QString &path)
{
    m_path = path;
}

void CGraphWnd::SetZoomRatio(double ratio)
{
    // Limits the zoom to a tenth up to ten times: 0 becomes 0.1 and 25 becomes 10.
    m_zoom = qBound(0.1, ratio, 10.0);
    m_canvas->UpdateSize();
}

CGraphObject *CGraphWnd::MeasuredLine() const
{
    if (CGraphObject *selected = m_canvas->Selected(); selected && selected->GetKind() == CGraphObject::Measure)
        return selected;
    for (int i = m_objects.Count() - 1; i >= 0; --i) {
        if (m_objects.At(i)->GetKind() == CGraphObject::Measure)
            return m_objects.At(i);
    }
    return nullptr;
}

bool CGraphWnd::Calibrate(const CGraphObject *line, double millimetres)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    // A line without length would divide by zero below.
    if (!line || line->PixelLength() <= 0 || !(millimetres > 0))
        return false;
    const double perPixel = millimetres / line->PixelLength();
    m_scale = QPointF(perPixel, perPixel);
    for (int i = 0; i < m_objects.Count(); ++i) {
        if (m_objects.At(i)->GetKind() == CGraphObject::Measure)
            m_objects.At(i)->SetScale(m_scale);
    }
    m_canvas->update();
    return true;
}

void CGraphWnd::SaveAnnotations()
{
    if (m_image.isNull())
        return;
    QZNIMAGE_NOTIFY nm;
    nm.idFrom = m_id;
    nm.code = 1;
    nm.key = m_path;
    // Points at the window's own list, not a copy. A receiver that keeps the annotations must copy
    // them during the notice.
    nm.objects = &m_objects;
    emit notify(nm);
}

void CGraphWnd::DeleteSelectedObject()
{
    if (CGraphObject *selected = m_canvas->Selected()) {
        // Forgotten first, so the canvas never holds a pointer to the freed object. Remove then
        // uses the local pointer only to find the object.
        m_canvas->ForgetSelection();
        m_objects.Remove(selected);
        m_canvas->update();
    }
}

void CGraphWnd::ClearAnnotations()
{
    m_canvas->ForgetSelection();
    m_objects.RemoveAll();
    m_canvas->update();
}

// Rotating changes the picture itself; the annotations turn with it.
void CGraphWnd::RotateImage(bool clockwise)
{
    if (m_image.isNull())
        return;
    // Taken before the turn, because the points are still in the old picture's coordinates. A 400
    // x 300 picture is 300 x 400 afterwards.
    const QSizeF before = m_image.size();
    m_image = m_image.transformed(QTransform().rotate(clockwise ? 90 : -90));
    for (int i = 0; i < m_objects.Count(); ++i)
        m_objects.At(i)->Rotate(clockwise, before);
    // After a quarter turn the old vertical axis runs across, so the two scales change places:
    // (0.1, 0.2) becomes (0.2, 0.1).
    m_scale = m_scale.transposed();
    // Marks the pixels as changed; the file itself is not written here.
    m_dirty = true;
    m_canvas->UpdateSize();
}

void CGraphWnd::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_image.isNull())
        return;
    QMenu menu(this);
    QAction *save = menu.addAction(QStringLiteral("保存标注"));
    QAction *remove = menu.addAction(QStringLiteral("删除标注"));
    remove->setEnabled(m_canvas->Selected() != nullptr);
    QAction *clear = menu.addAction(QStringLiteral("清除全部标注"));
    menu.addSeparator();
    QAction *right = menu.addAction(QStringLiteral("顺时针旋转"));
    QAction *left = menu.addAction(QStringLiteral("逆时针旋转"));
    // Returns nullptr when the menu is dismissed, and then none of the branches below matches.
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == save)
        SaveAnnotations();
    else if (chosen == remove)
        DeleteSelectedObject();
    else if (chosen == clear)
        ClearAnnotations();
    else if (chosen == right)
        RotateImage(true);
    else if (chosen == left)
        RotateImage(false);
}

void CGraphWnd::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Save)) {
        SaveAnnotations();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        DeleteSelectedObject();
        return;
    }
    // Other keys go to the scroll area, which keeps its scrolling with the arrow and page keys.
    QScrollArea::keyPressEvent(event);
}
