// The settings of a charge-item message task (kind 300) on the shared task
// dialog: besides name, text and time, a day count and the standards whose
// patients get the text (see smstaskparameter.h).
#pragma once

#include "smstaskdialog.h"

#include <QStringList>

class CChargeModule;
class CTickTree;

class CDlgSmsConfig : public CSmsTaskDialog {
    Q_OBJECT

public:
    // Without a task the dialog makes a new one on save.
    CDlgSmsConfig(CChargeModule &module, SMS_TASK *task, QWidget *parent = nullptr);

protected:
    bool CheckDays(const QString &days) override;
    void StoreDays(const QString &days, SMS_TASK &task) override;
    QString DaysOf(const SMS_TASK &task) const override;

private:
    QStringList ChosenNames() const;   // the ticked standards in tree order

    CTickTree *m_tree = nullptr;
};
