// The patient query "患者查询", opened modally from the quick-search bar.
// Empty until its feature lands; its menu entry is not offered until then
// (patientmenu.cpp).
#pragma once

#include <QDialog>

class CDlgSearchPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSearchPatient(QWidget *parent = nullptr);
};
