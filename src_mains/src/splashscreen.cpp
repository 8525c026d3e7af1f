/*
 * One file-wide pointer owns the splash: ShowSplashScreen fills it and HideSplashScreen deletes
 * it. Create picks a picture, centres the window on the primary screen and shows it; with no
 * usable picture the window is dropped and current() stays null. isShown() is true even then,
 * because it follows the calls and not the window.
 */
#include "splashscreen.h"

#include "hostpictures.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace {

CSplashScreen *theSplash = nullptr;
bool splashShown = false;
const char kInitialising[] = "正在初始化数据，请稍候......";

} // namespace

CSplashScreen::CSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // theSplash owns the window, so a close must not delete it and leave that pointer dangling.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
}

bool CSplashScreen::Create(const QString &bitmapPath)
{
    if (!bitmapPath.isEmpty())
        m_picture.load(bitmapPath);
    if (m_picture.isNull())
        m_picture = HostPictures::SplashPicture();
    if (m_picture.isNull())
        return false;
    resize(m_picture.size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    return true;
}

void CSplashScreen::ShowSplashScreen(QWidget *parent, const QString &bitmapPath)
{
    if (!theSplash) {
        theSplash = new CSplashScreen(parent);
        if (theSplash->Create(bitmapPath)) {
            // Painted at once, with pending window events let through, so the picture appears
            // before control returns to the caller.
            theSplash->repaint();
            QApplication::processEvents();
        } else {
            delete theSplash;
            theSplash = nullptr;
        }
    }
    splashShown = true;
}

void CSplashScreen::HideSplashScreen()
{
    delete theSplash;
    theSplash = nullptr;
    splashShown = false;
}

CSplashScreen *CSplashScreen::current()
{
    return theSplash;
}

bool CSplashScreen::isShown()
{
    return splashShown;
}

void CSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    p.setFont(font);
    p.setPen(QColor(0, 255, 255));
    const QFontMetrics metrics(font);
    p.drawText(QPoint(55, m_picture.height() - 150 + metrics.ascent()), QString::fromUtf8(kInitialising));
}
