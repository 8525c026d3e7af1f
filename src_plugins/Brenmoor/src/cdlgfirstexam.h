// The first examination of the current patient.
#pragma once

#include <QDialog>

class CDlgFirstExam : public QDialog {
    Q_OBJECT

public:
    explicit CDlgFirstExam(QWidget *parent = nullptr);
};
