// The calls the phone box identified in a period.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgCaller : public QDialog {
    Q_OBJECT

public:
    explicit CDlgCaller(QWidget *parent = nullptr);
};
