// Shows and changes the WeChat id of the current patient; an empty id
// unbinds him from the push service.
#pragma once

#include <QDialog>

class QLineEdit;

class CDlgWeChat : public QDialog {
    Q_OBJECT

public:
    explicit CDlgWeChat(QWidget *parent = nullptr);

    void accept() override;

private:
    QLineEdit *m_wechat = nullptr;
};
