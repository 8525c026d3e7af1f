// What a window shows while a save waits for the database: the busy cursor
// and "正在保存…" in its title bar. The save runs on the interface thread,
// so both are set before it starts (the window manager draws the title and
// the cursor while the thread waits) and taken back when it ends.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

class CSavingTitle {
public:
    static constexpr char kSaving[] = "正在保存…";

    explicit CSavingTitle(QWidget *window);
    ~CSavingTitle();
    CSavingTitle(const CSavingTitle &) = delete;
    CSavingTitle &operator=(const CSavingTitle &) = delete;

private:
    QPointer<QWidget> m_window;
    QString m_title;
};
