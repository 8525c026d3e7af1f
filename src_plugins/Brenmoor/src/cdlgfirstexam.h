// The first examination of the current patient.
#pragma once

#include <QDialog>

class CDlgFirstExam : public QDialog {
    Q_OBJECT

public:
    // A new first examination of the current patient.
    explicit CDlgFirstExam(QWidget *parent = nullptr);
    // The first examination with that id.
    explicit CDlgFirstExam(const QString &recordId, QWidget *parent = nullptr);
};
