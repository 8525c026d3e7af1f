// The refund request dialog "退费申请": the reason of the refund, confirmed
// before the dialog closes with Accepted. An empty reason is accepted.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class CDlgNewRefund : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgNewRefund(QWidget *parent = nullptr);

    int DoModal() { return exec(); }
    void OnOk();

    QString m_strReason;
    QPlainTextEdit *Reason() const { return m_reason; }

private:
    QPlainTextEdit *m_reason;
};
