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
    // A task deleted at another station: its row goes before the task is freed.
    void DropRow(const QString &id);

private:
    void ShowTask(int row, SMS_TASK *task);
    SMS_TASK *TaskOf(int row) const;
    int FocusTaskRow() const;
    int RowOf(const QString &id) const;   // -1 when no row shows the task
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
