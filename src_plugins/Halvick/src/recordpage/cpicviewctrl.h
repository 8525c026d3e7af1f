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

    // False, and the box empty, when the file gives no picture.
    bool LoadFromPath(const QString &path);
    bool LoadFromBytes(const QByteArray &bytes);
    void SetPicture(const QImage &picture);
    void CopyFrom(const CPicViewCtrl &other) { SetPicture(other.m_picture); }
    void Clear();
    QSize GetPictureSize() const { return m_picture.size(); }
    bool HasPicture() const { return !m_picture.isNull(); }

    int m_bFit = 1;
    int m_bStretch = 1;
    QColor m_background;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};
