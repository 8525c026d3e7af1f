// The referrals between doctors.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgLogTrans : public QDialog {
    Q_OBJECT

public:
    explicit CDlgLogTrans(QWidget *parent = nullptr);
};
