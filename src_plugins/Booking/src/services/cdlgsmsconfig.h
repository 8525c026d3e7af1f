// The settings of an appointment message task (kinds 100 to 103) on the
// shared task dialog: only the reminder and missed kinds have a day count.
#pragma once

#include "smstaskdialog.h"

class CDlgSmsConfig : public CSmsTaskDialog {
    Q_OBJECT

public:
    // Without a task the dialog makes a new one of the given kind on save.
    CDlgSmsConfig(PFN_BUS_SEND busSend, SMS_TASK *task, int kind, QWidget *parent = nullptr);

    // The kinds of this module.
    static bool IsBookingKind(int kind) { return kind >= 100 && kind <= 103; }

protected:
    bool CheckDays(const QString &days) override;
    void StoreDays(const QString &days, SMS_TASK &task) override;

private:
    bool HasDays() const;
};
