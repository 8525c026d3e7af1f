// Draws every cell through its own Draw and runs in-place editing through
// the cell's editor, sending the begin (-105) edit notice and queuing the
// end (-106) one for after the editor has closed.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class CGridCtrl;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(CGridCtrl *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // Commits and closes the open editor, if any.
    void EndEditing();

private:
    CGridCtrl *m_grid;
    mutable QPointer<QWidget> m_editor;
    bool m_ending = false;
    mutable bool m_committing = false;
};
