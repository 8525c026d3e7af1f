// The advanced patient query.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgSearch : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSearch(QWidget *parent = nullptr);
};
