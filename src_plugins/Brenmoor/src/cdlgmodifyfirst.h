// Corrects the first-visit doctor and date of the current patient.
#pragma once

#include <QDialog>

class CDlgModifyFirst : public QDialog {
    Q_OBJECT

public:
    explicit CDlgModifyFirst(QWidget *parent = nullptr);
};
