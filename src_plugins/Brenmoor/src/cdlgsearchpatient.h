// The patient query "患者查询", opened modally from the quick-search bar.
#pragma once

#include <QDialog>

class CDlgSearchPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSearchPatient(QWidget *parent = nullptr);
};
