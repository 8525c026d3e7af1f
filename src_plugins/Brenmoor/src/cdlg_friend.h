// The relatives and friends of one patient: list, add, delete, jump to.
#pragma once

#include <QDialog>

class CDlg_Friend : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Friend(QWidget *parent = nullptr);

    QString patientId;   // whose links are shown; set before exec()
};
