// Statistics of first examinations.
#pragma once

#include <QDialog>

class CDlg_Statistic_FExam : public QDialog {
    Q_OBJECT

public:
    explicit CDlg_Statistic_FExam(QWidget *parent = nullptr);
};
