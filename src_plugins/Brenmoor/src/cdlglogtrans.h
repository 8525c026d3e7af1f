// The referrals between doctors.
#pragma once

#include <QDialog>

class CDlgLogTrans : public QDialog {
    Q_OBJECT

public:
    explicit CDlgLogTrans(QWidget *parent = nullptr);
};
