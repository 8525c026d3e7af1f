// The settings of a birthday or after-treatment message task (kinds 200 and 201).
#pragma once

#include "smstaskdialog.h"

class CDlgSmsConfig : public CSmsTaskDialog {
    Q_OBJECT

public:
    // Without a task the dialog makes a new one of the given kind on save.
    explicit CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent = nullptr);

protected:
    bool CheckDays(const QString &days) override;
    void StoreDays(const QString &days, SMS_TASK &task) override;
};
