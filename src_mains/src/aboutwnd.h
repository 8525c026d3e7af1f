// The about pane of the menu bar: the maker's mark; a click opens the
// maker's web page.
#pragma once

#include <QPixmap>
#include <QWidget>

class CAboutWnd : public QWidget {
    Q_OBJECT
public:
    explicit CAboutWnd(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};
