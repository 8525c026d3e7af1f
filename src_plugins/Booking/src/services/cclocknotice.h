// The quick-reminder pane "【快捷提醒】" on the menu bar: a delay in hours and
// minutes and a note; when the delay is over the host's notifier shows the
// note until closed, with a sound. Pending reminders are kept in Config.xml
// (Booking/NotiferList) and read again at the next start.
#pragma once

#include "bus.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QTimer;

struct NOTICE_ITEM {
    int minutes;   // left until due; counts down once a minute
    QString text;  // "HH:MM提醒:note", the due time of day and the note
};

class CClockNotice : public QWidget {
    Q_OBJECT
public:
    CClockNotice(PFN_BUS_SEND busSend, QList<NOTICE_ITEM> pending, QWidget *parent = nullptr);

    const QList<NOTICE_ITEM> &Items() const { return m_items; }
    void OnAdd();     // the button "添加"
    void OnTimer();   // once a minute

    // The reminders Config.xml keeps, with the minutes left by the clock now.
    static QList<NOTICE_ITEM> ReadPending();
    // One "Notifer" text added to, or its first exact copy removed from, Config.xml.
    static void KeepInConfig(const QString &text, bool add);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateHeight();

    PFN_BUS_SEND m_busSend;
    QList<NOTICE_ITEM> m_items;
    QLineEdit *m_hour = nullptr;
    QLineEdit *m_minute = nullptr;
    QLineEdit *m_note = nullptr;
    QTimer *m_timer = nullptr;
};
