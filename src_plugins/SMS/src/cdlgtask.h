// "短信自动发送任务管理": every automatic task in a grid, switched on or off
// and edited in place; new tasks and their settings go to the module that
// owns the kind (PM_SMS_EDIT_TASK), which saves them back through the bus.
#pragma once

#include "bus.h"
#include "gridmgr.h"

#include <QDialog>

class CGridCtrl;
class CSmsModule;
struct NM_GRIDVIEW;

class CDlgTask : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTask(CSmsModule &module, QWidget *parent = nullptr);
    ~CDlgTask() override;

    // A task added or changed (here or on another station): its row shows it again.
    void OnTaskEvent(const QString &id);

private:
    void ShowTask(int row, SMS_TASK *task);
    SMS_TASK *TaskOf(int row) const;
    int FocusTaskRow() const;
    void OnGridNotice(const NM_GRIDVIEW &nm);
    void SaveEdit(int row, int col);
    void AddTask();
    void EditTask();
    void DeleteTask();
    void ClearLastRun();

    CSmsModule &m_module;
    CGridMgr m_gridMgr;
    CGridCtrl *m_grid = nullptr;
};

// "选择新增的短信任务类型": the registered kinds; OK asks the owner for a new task.
class CDlgTaskType : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTaskType(CSmsModule &module, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    CSmsModule &m_module;
    class QComboBox *m_kinds = nullptr;
};
