// Statistics over the patients' master data.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlgPatient(QWidget *parent = nullptr);
};
