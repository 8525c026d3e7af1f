// The settings of a birthday or after-treatment message task (kinds 200 and 201).
#pragma once

#include <QDialog>

#include "bus.h"

class CDlgSmsConfig : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent = nullptr);

private:
    SMS_TASK *m_task;   // null for a new task
    int m_kind;
};
