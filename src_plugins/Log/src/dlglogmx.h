// The entry window: the full description of one log entry, which the list
// cuts short.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class CDlgLogMx : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLogMx(const QString &text, QWidget *parent = nullptr);

    QString Text() const;

private:
    QPlainTextEdit *m_text;
};
