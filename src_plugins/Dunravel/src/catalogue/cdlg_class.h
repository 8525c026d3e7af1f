// The dialog "加工产品管理、价格设置": the lab catalogue as a tree (public
// catalogue and each visible lab, their order types, the products under
// them) kept by context menu and label editing, and the selected products'
// warranty periods and prices in a grid. Every change is stored at once.
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QDialog>

#include <map>
#include <memory>

class CGridCtrl;
class CGridMgr;
class CSaveWait;
class CTaskTermRecord;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
struct NM_GRIDVIEW;

class CDlg_Class : public QDialog {
    Q_OBJECT
public:
    enum NodeKind { kLabNode = 2, kPublicNode = 3, kOrderTypeNode = 4, kProductNode = 5 };

    explicit CDlg_Class(PFN_BUS_SEND busSend, QWidget *parent = nullptr);
    ~CDlg_Class() override;

    // The commands of the context menu, on the selected item.
    void NewChild();
    void Rename();
    void Cut() { Remember(true); }
    void Copy() { Remember(false); }
    void Paste();
    void DeleteSelected();   // asks first
    // The end of a label edit: stores a new name or a new entry; false refuses it.
    bool EndLabelEdit(QTreeWidgetItem *item, const QString &text, bool cancelled);

    QTreeWidget *Tree() const { return m_tree; }
    CGridCtrl *Grid() const { return m_grid; }
    CTaskTermRecord *RecordOf(QTreeWidgetItem *item) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct CatalogueNode {
        CTaskTermRecord *record = nullptr;   // the cache's; null for labs and entries not stored
        NodeKind kind = kLabNode;
        QString domain;
    };

    void BuildTree();
    void SetupGrid();
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &text, CatalogueNode node);
    void AddProductItems(QTreeWidgetItem *typeItem, CTaskTermRecord *orderType);
    const CatalogueNode *NodeOf(QTreeWidgetItem *item) const;
    void FillGrid();
    void AddGridRow(CTaskTermRecord *product);
    void ShowGridValues(int row, CTaskTermRecord *product);
    // The product's row, where it is listed, shows its stored values again.
    void ShowStoredValues(CTaskTermRecord *product);
    void TellWriteResult(CTableRecord::WriteResult result, const CSaveWait &wait);
    void OnGridNotify(const NM_GRIDVIEW &nm);
    void ShowContextMenu(const QPoint &pos);
    void Remember(bool cut);
    bool RemoveItem(QTreeWidgetItem *item);
    void ForgetItem(QTreeWidgetItem *item);
    void OnEditorClosed(bool committed);

    PFN_BUS_SEND m_busSend;
    QTreeWidget *m_tree;
    QLabel *m_caption;
    CGridCtrl *m_grid;
    std::unique_ptr<CGridMgr> m_gridMgr;
    std::map<QTreeWidgetItem *, CatalogueNode> m_nodes;
    QTreeWidgetItem *m_clipboard = nullptr;
    bool m_cutFlag = false;
    QTreeWidgetItem *m_editing = nullptr;
    QString m_textBeforeEdit;
    bool m_committed = false;
};
