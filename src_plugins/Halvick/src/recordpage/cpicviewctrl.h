// A picture box: one picture scaled into the box (keeping its proportions
// when fit is on), on the button-face colour.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

class CPicViewCtrl : public QWidget {
    Q_OBJECT
public:
    // Where a picture goes in a box of client size: target edges (right and
    // bottom exclusive) and the part of the picture drawn there.
    struct Placement {
        int left, top, right, bottom;
        QRect source;
    };
    static Placement Place(QSize client, QSize picture, bool fit, bool stretch);

    explicit CPicViewCtrl(QWidget *parent = nullptr);

    // False, and the box empty, when the file gives no picture. The file is
    // decoded by the thumbnail loader when shown, at the size it is shown.
    bool LoadFromPath(const QString &path);
    bool LoadFromBytes(const QByteArray &bytes);
    void SetPicture(const QImage &picture);
    void CopyFrom(const CPicViewCtrl &other);
    void Clear();
    QSize GetPictureSize() const { return m_pictureSize; }
    bool HasPicture() const { return m_pictureSize.isValid(); }
    // The picture as decoded for the last paint (scaled from a file).
    QImage ShownPicture() const { return m_picture; }

    int m_bFit = 1;
    int m_bStretch = 1;
    QColor m_background;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSize DecodeBound(const Placement &p) const;
    void OnDecoded(const QString &path, QSize bound, const QString &cacheKey, const QImage &image);

    QString m_path;          // the file shown, empty for a picture handed over
    QSize m_pictureSize;     // the whole picture's size
    QSize m_requested;       // the size asked of the loader for m_path
    QImage m_picture;
};
