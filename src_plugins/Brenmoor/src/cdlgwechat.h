// Shows and changes the WeChat id of the current patient.
#pragma once

#include <QDialog>

class CDlgWeChat : public QDialog {
    Q_OBJECT

public:
    explicit CDlgWeChat(QWidget *parent = nullptr);
};
