// The question before a record page is printed: this record or all of them.
#pragma once

#include <QDialog>

class CDlg_Print : public QDialog {
    Q_OBJECT
public:
    explicit CDlg_Print(QWidget *parent = nullptr);

    int m_nChoice = 0;   // 0 the clicked record, 1 every record
};
