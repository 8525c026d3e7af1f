// Statistics of first examinations.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlg_Statistic_FExam : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Statistic_FExam(QWidget *parent = nullptr);
};
