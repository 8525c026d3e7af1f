// The status pane of the menu bar: who is logged in, in which role and on
// which database server. It asks for all of it whenever it paints, so a
// login shows without anybody telling it.
#pragma once

#include <QWidget>

class CStatusWnd : public QWidget {
    Q_OBJECT
public:
    CStatusWnd(const QString &versionText, QWidget *parent);

    QString StatusText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_versionText;
};
