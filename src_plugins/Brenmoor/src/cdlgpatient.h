// Statistics over the patients' master data.
#pragma once

#include <QDialog>

class CDlgPatient : public QDialog {
    Q_OBJECT

public:
    explicit CDlgPatient(QWidget *parent = nullptr);
};
