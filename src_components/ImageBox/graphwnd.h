// The image window: one picture at a zoom ratio (1 = actual size) with its
// annotations, drawn and moved with the tools of a CGraphToolBar. The
// context menu saves the annotations (notice 1 with the objects), deletes
// or clears them, and rotates the picture, which makes it dirty. Measured
// lines take the picture's scale: the file's resolution, or the calibration
// kept in its drawing, else none (lengths in pixels).
#pragma once

#include "qznimage.h"

#include <QImage>
#include <QScrollArea>

class CGraphToolBar;
class GraphCanvas;

class CGraphWnd : public QScrollArea
{
    Q_OBJECT
public:
    explicit CGraphWnd(QWidget *parent = nullptr);
    ~CGraphWnd() override;

    bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }
    void SetToolBarWnd(CGraphToolBar *toolBar);
    // Shows the picture and a copy of its annotations; false when the file
    // cannot be read (the window is then empty).
    bool LoadPicture(const QZNIMAGE *image);
    // The shown picture, nullptr when none.
    QImage *GetImagePtr();
    bool IsImageDirty() const { return m_dirty; }
    void SetImageDirty(bool dirty) { m_dirty = dirty; }
    // The shown picture now comes from this file.
    void SetPath(const QString &path);
    QString GetPath() const { return m_path; }
    double GetZoomRatio() const { return m_zoom; }
    void SetZoomRatio(double ratio);
    const CGraphObjectList &GetObjects() const { return m_objects; }
    // Millimetres per picture pixel across and down; zero when unknown.
    QPointF GetScale() const { return m_scale; }
    // The measured line a calibration refers to: the selected one, else the
    // last drawn; nullptr when there is none.
    CGraphObject *MeasuredLine() const;
    // The line is known to be this long: every measured line of the picture
    // is relabelled. False for a line without length or a length not above 0.
    bool Calibrate(const CGraphObject *line, double millimetres);

    // The menu commands, also for keys and callers.
    void SaveAnnotations();
    void DeleteSelectedObject();
    void ClearAnnotations();
    void RotateImage(bool clockwise);

signals:
    void notify(const QZNIMAGE_NOTIFY &nm);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class GraphCanvas;

    GraphCanvas *m_canvas;
    CGraphToolBar *m_toolBar = nullptr;
    QImage m_image;
    QString m_path;
    CGraphObjectList m_objects;
    QPointF m_scale;
    double m_zoom = 1.0;
    bool m_dirty = false;
    int m_id = 0;
};
