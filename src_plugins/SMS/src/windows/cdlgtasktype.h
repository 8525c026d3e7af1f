// "选择新增的短信任务类型": the task kinds other modules registered; OK asks
// the kind's owner for a new task (PM_SMS_EDIT_TASK with no task).
#pragma once

#include <QDialog>

class CSmsModule;
class QComboBox;

class CDlgTaskType : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTaskType(CSmsModule &module, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    CSmsModule &m_module;
    QComboBox *m_kinds = nullptr;
};
