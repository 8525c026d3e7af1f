// Turns the view's commit-then-close pair into one end-of-edit signal.
#include "labeldelegate.h"

#include <QLineEdit>

// Connected before the view's own slot, so this runs while the editor still exists.
CLabelDelegate::CLabelDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    connect(this, &QAbstractItemDelegate::closeEditor, this, &CLabelDelegate::OnCloseEditor);
}

void CLabelDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        m_committed = line->text();
}

void CLabelDelegate::OnCloseEditor(QWidget *, QAbstractItemDelegate::EndEditHint hint)
{
    std::optional<QString> text;
    if (hint != QAbstractItemDelegate::RevertModelCache)
        text = m_committed;
    m_committed.reset();
    emit LabelEditEnded(text);
}
