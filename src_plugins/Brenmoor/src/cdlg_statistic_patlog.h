// Statistics of the doctors' registrations and treatments.
#pragma once

#include <QDialog>

class CDlg_Statistic_Patlog : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Statistic_Patlog(QWidget *parent = nullptr);
};
