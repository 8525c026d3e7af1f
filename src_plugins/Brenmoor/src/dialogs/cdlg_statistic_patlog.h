// Statistics of the doctors' registrations and treatments.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlg_Statistic_Patlog : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Statistic_Patlog(QWidget *parent = nullptr);
};
