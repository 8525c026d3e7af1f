// The registrations of a period.
#pragma once

#include <QDialog>

class CDlgPatlog : public QDialog {
    Q_OBJECT

public:
    explicit CDlgPatlog(QWidget *parent = nullptr);
};
