// The role editor: the roles in a grid, the rights of the shown role as a
// tree of every announced right grouped as announced, saved as one
// _SAFE_AUTHORITY row per right held.
#pragma once

#include "bus.h"
#include "gridmgr.h"
#include "rolerecord.h"

#include <QDialog>

class CGridCtrl;
class CRightRegistry;
class CRightsList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;

class CDlg_Role : public QDialog {
    Q_OBJECT
public:
    // currentRoleId: the logged-in user's role, whose rights list follows a save.
    CDlg_Role(PFN_BUS_SEND busSend, const CRightRegistry &registry, CRightsList &rights,
              const QString &currentRoleId, QWidget *parent = nullptr);

    CGridCtrl *Grid() const { return m_grid; }
    QTreeWidget *Tree() const { return m_tree; }
    CRoleRecord &Role() { return m_role; }

    // The grid's selection moved to that row (0 is the header).
    void ShowRow(int row);
    void NewRole();
    void Save();
    void DeleteRole();
    void ExpandAll(bool expand);

public slots:
    void reject() override;

private:
    void CreateGrid(QWidget *host);
    void FillGrid();
    void BuildTree();
    void EmptyControls(bool enable);
    bool AskSaveChanges();
    void ShowRole(const QString &id);
    void CheckHeldRights();
    void OnItemChanged(QTreeWidgetItem *item);
    void SetAllChecked(QTreeWidgetItem *group, bool checked);
    QList<int> TickedRights() const;
    void AfterSave(bool wasNew);
    void Modified();
    void OnGridNotify(const NM_GRIDVIEW &nm);

    PFN_BUS_SEND m_busSend;
    const CRightRegistry &m_registry;
    CRightsList &m_rights;
    QString m_currentRoleId;
    CRoleRecord m_role;
    bool m_roleShown = false;
    bool m_filling = false;

    CGridMgr m_mgr;
    CGridCtrl *m_grid = nullptr;
    QTreeWidget *m_tree;
    QLabel *m_treeLabel;
    QLineEdit *m_name;
    QPlainTextEdit *m_note;
    QPushButton *m_new;
    QPushButton *m_delete;
    QPushButton *m_save;
    QCheckBox *m_expand;
};
