// First visits by chosen doctor, and patients who did not come back.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlg_Statistic_First : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Statistic_First(QWidget *parent = nullptr);
};
