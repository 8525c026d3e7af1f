// The registrations of a period.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgPatlog : public QDialog {
    Q_OBJECT

public:
    explicit CDlgPatlog(QWidget *parent = nullptr);
};
