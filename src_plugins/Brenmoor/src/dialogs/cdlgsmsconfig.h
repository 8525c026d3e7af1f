// The settings of a birthday or after-treatment message task (kinds 200 and 201).
#pragma once

#include <QDialog>

#include "bus.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CDlgSmsConfig : public QDialog {
    Q_OBJECT

public:
    // Without a task the dialog makes a new one of the given kind on save.
    explicit CDlgSmsConfig(SMS_TASK *task, int kind, QWidget *parent = nullptr);

    // The integer a days entry stands for: a leading sign is read, the
    // number ends at the first non-digit, anything else counts as 0.
    static int DaysValue(const QString &text);

public slots:
    void accept() override;

private:
    void BuildControls();
    void ShowKindTexts();
    void ShowTask();
    bool Save(SMS_TASK &task);

    SMS_TASK *m_task;   // null for a new task
    bool m_new;
    int m_kind;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_hour = nullptr;
    QLineEdit *m_minute = nullptr;
    QLabel *m_daysBefore = nullptr;
    QLineEdit *m_days = nullptr;
    QLabel *m_daysAfter = nullptr;
    QLabel *m_hint = nullptr;
    QComboBox *m_active = nullptr;
};
