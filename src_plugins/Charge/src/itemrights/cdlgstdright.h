// "收费标准权限设置": one employee's rights on the standards of a chosen
// category, with the teeth each right holds on, and copying that
// employee's rights to others. "保 存" enabled means unsaved changes.
#pragma once

#include "bus.h"
#include "recordcache.h"
#include "stdrightrecord.h"

#include <QDialog>
#include <QMap>

class CChargeModule;
class CGridCtrl;
class CGridMgr;
class CStandardRecord;
class QComboBox;
class QTreeWidget;
struct NM_GRIDVIEW;

class CDlgStdRight : public QDialog {
    Q_OBJECT

public:
    explicit CDlgStdRight(CChargeModule &module, QWidget *parent = nullptr);
    ~CDlgStdRight() override;

    int DoModal();
    void OnInitDialog();
    void OnSelChangeType();
    void OnSelChangeWorker();
    void OnPickWorker();
    void OnSelChangedTree();
    void OnClickGrid(const NM_GRIDVIEW &nm);
    void OnEndEditGrid(const NM_GRIDVIEW &nm);
    void OnSelectAllTeeth();
    bool OnSave();
    bool AskSave();   // whether the caller may go on
    void OnCopyToEmployees();
    void reject() override;   // "取消" and Escape

    QWidget *Control(int id) const { return m_controls.value(id); }
    CGridCtrl *Grid() const { return m_grid; }
    QTreeWidget *Tree() const { return m_tree; }

protected:
    void keyPressEvent(QKeyEvent *event) override;   // Enter does nothing

private:
    void CreateGrid();
    void AddStandardRow(CStandardRecord *standard);
    const WORKER_ITEM *ChosenWorker() const;
    CStdRightRecord *RightOf(int row) const;
    void SetRight(int row, CStdRightRecord *right);
    void SetDirty(bool dirty);
    bool IsDirty() const;

    CChargeModule &m_module;
    QMap<int, QWidget *> m_controls;
    QComboBox *m_type;
    QComboBox *m_worker;
    QTreeWidget *m_tree;
    CGridCtrl *m_grid = nullptr;
    CGridMgr *m_gridMgr = nullptr;
    WORKER_LIST m_workers;
    CRecordCache<CStdRightRecord> m_rights;   // the chosen employee's, as loaded and saved
};
