// The picture shown while the host loads its modules: load.bmp beside the
// program, or the host's own picture when that file is missing.
#pragma once

#include <QPixmap>
#include <QWidget>

class CSplashScreen : public QWidget {
    Q_OBJECT
public:
    // At most one splash exists; a second call keeps the first.
    static void ShowSplashScreen(QWidget *parent, const QString &bitmapPath);
    static void HideSplashScreen();

    static CSplashScreen *current();
    static bool isShown();

    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CSplashScreen(QWidget *parent);
    bool Create(const QString &bitmapPath);

    QPixmap m_picture;
};
