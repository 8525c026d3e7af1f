// The small skinned window that slides out of the taskbar corner with a
// title and a short text, waits, and slides back; with auto-hide off it
// waits until its close mark is clicked. The main frame owns one.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class CNotifierTimers;

class CTaskbarNotifier : public QWidget {
    Q_OBJECT
public:
    enum State { StateHidden = 0, StateAppearing = 1, StateWaiting = 2, StateDisappearing = 3 };
    enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeRight = 3, EdgeBottom = 4 };
    enum TimerId { TimerAppear = 1, TimerWait = 2, TimerHide = 3 };
    static constexpr int kStep = 10;

    explicit CTaskbarNotifier(QWidget *owner);
    ~CTaskbarNotifier() override;

    void SetTimers(std::unique_ptr<CNotifierTimers> timers);
    // Tests fix the desktop; an empty screen means the owner's real one.
    void SetDesktop(const QRect &screen, const QRect &workArea);

    // Transparent colour: red, green and blue, none of them -1.
    void SetSkin(const QPixmap &skin, int red, int green, int blue);
    // Styles: 1 bold, 2 underline, 4 italic.
    void SetTextFont(const QString &face, int tenthsOfPoint, int normalStyle, int hoverStyle);
    void SetTextColor(const QColor &normal, const QColor &hover);
    void SetTextRect(const QRect &rect);
    void SetCloseRect(const QRect &rect);
    void SetTitle(const QString &title);
    void SetAutoHide(bool autoHide) { m_autoHide = autoHide; }
    // The pixel step is accepted for the old callers and ignored.
    void Show(const QString &text, int appearMs, int stayMs, int hideMs, int pixelStep = kStep);
    void Hide();

    State state() const { return m_state; }
    Edge edge() const { return m_edge; }
    QPoint currentPosition() const { return m_current; }
    QString text() const { return m_text; }
    QString title() const { return m_title; }
    bool autoHide() const { return m_autoHide; }
    bool textHover() const { return m_textHover; }
    QRect textRect() const { return m_textRect; }
    QRect closeRect() const { return m_closeRect; }

    static Edge TaskbarEdge(const QRect &screen, const QRect &workArea);

    struct TextUnit {
        QPoint pos;
        QString text;
    };
    // Where each character of the message goes inside rect.
    static QList<TextUnit> LayoutText(const QString &text, const QRect &rect, int charWidth, int lineHeight);

signals:
    // 1 when the close mark was hit, else 0.
    void clicked(int onCloseMark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void OnTimer(int id);
    void AppearTick();
    void WaitTick();
    void HideTick();
    void StartShowing();
    void BackToShown();
    void Place();
    void Desktop(QRect &screen, QRect &workArea) const;
    QPoint ShownPosition() const;
    int Extent() const;
    QPoint Inward() const;

    std::unique_ptr<CNotifierTimers> m_timers;
    QRect m_screenOverride;
    QRect m_workAreaOverride;
    QFont m_normalFont;
    QFont m_hoverFont;
    QPixmap m_skin;
    QString m_text;
    QString m_title;
    QColor m_normalColor;
    QColor m_hoverColor;
    QRect m_textRect;
    QRect m_closeRect;
    int m_appearMs = 0;
    int m_stayMs = 0;
    int m_hideMs = 0;
    int m_appearDelay = 0;
    int m_hideDelay = 0;
    State m_state = StateHidden;
    Edge m_edge = EdgeBottom;
    QPoint m_start;
    QPoint m_current;
    bool m_autoHide = false;
    bool m_textHover = false;
};
