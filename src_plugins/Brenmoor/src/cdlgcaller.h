// The calls the phone box identified in a period.
#pragma once

#include <QDialog>

class CDlgCaller : public QDialog {
    Q_OBJECT

public:
    explicit CDlgCaller(QWidget *parent = nullptr);
};
