// Sets, changes or clears the introducer of the current patient.
#pragma once

#include <QDialog>

class CDlgSetIntroducer : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSetIntroducer(QWidget *parent = nullptr);
};
