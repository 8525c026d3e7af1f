// Label editing of the directory tree: a committed label is handed to the
// dialog instead of being written into the item, so the dialog decides
// whether the new text is kept; a cancelled edit hands nothing.
#pragma once

#include <QStyledItemDelegate>

#include <optional>

class CLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CLabelDelegate(QObject *parent = nullptr);

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    // Once per edit: the typed text, or nothing when the edit was cancelled.
    void LabelEditEnded(std::optional<QString> text);

private:
    void OnCloseEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);

    mutable std::optional<QString> m_committed;
};
