// The drop-down tree of the tree combo, with the tree-control operations
// its users call: insert items with a number kept per item, walk parents
// and children, expand, select. Items are QStandardItem pointers.
#pragma once

#include <QStandardItemModel>
#include <QTreeView>

#include <cstdint>

class NettlebyDropList : public QTreeView
{
    Q_OBJECT
public:
    explicit NettlebyDropList(QWidget *parent = nullptr);

    QStandardItemModel *Items() const { return m_items; }

    // Appends under parent (nullptr: a top-level item), after "after" when given.
    QStandardItem *InsertItem(const QString &text, QStandardItem *parent = nullptr,
                              QStandardItem *after = nullptr);
    bool DeleteItem(QStandardItem *item);
    void DeleteAllItems();
    bool SetItemData(QStandardItem *item, intptr_t data);
    intptr_t GetItemData(const QStandardItem *item) const;
    QString GetItemText(const QStandardItem *item) const;
    bool SetItemText(QStandardItem *item, const QString &text);
    QStandardItem *GetRootItem() const;
    QStandardItem *GetParentItem(const QStandardItem *item) const;
    QStandardItem *GetChildItem(const QStandardItem *item) const;
    QStandardItem *GetNextSiblingItem(const QStandardItem *item) const;
    bool ItemHasChildren(const QStandardItem *item) const;
    // Every item in tree order: nullptr gives the first.
    QStandardItem *GetNextItem(const QStandardItem *item) const;
    QStandardItem *GetSelectedItem() const;
    bool SelectItem(QStandardItem *item);
    bool Expand(QStandardItem *item, bool expand = true);

    // Items made from now on carry a check box when set.
    void SetCheckable(bool checkable) { m_checkable = checkable; }
    bool IsCheckable() const { return m_checkable; }

signals:
    // The user chose an item (click on its text, or Enter).
    void picked(QStandardItem *item);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool OnCheckIndicator(const QModelIndex &index, const QPoint &pos) const;

    QStandardItemModel *m_items;
    bool m_checkable = false;
};
