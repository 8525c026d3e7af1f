// Cell drawing and in-place editing.
#include "griddelegate.h"

#include "gridctrl.h"
#include "gridendedits.h"
#include "gridmodel.h"

#include "amountvalidator.h"
#include "textlimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>

GridDelegate::GridDelegate(CGridCtrl *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const GridModel &model = *m_grid->m_model;
    if (!model.valid(index.row(), index.column()))
        return;
    GridDrawContext ctx = m_grid->DrawContext();
    ctx.selected = option.state & QStyle::State_Selected;
    ctx.focused = m_grid->GetFocusCell() == CCellID(index.row(), index.column());
    ctx.fixed = model.isFixed(index.row(), index.column());
    painter->save();
    const CGridCell &cell = model.cellOrEmpty(index.row(), index.column());
    cell.Draw(painter, option.rect, ctx);
    cell.DrawBorders(painter, option.rect);
    painter->restore();
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    if (!m_grid->WritableCell(index.row(), index.column()))
        return nullptr;
    if (m_grid->m_endEdits->AnyQueued()) {
        m_grid->m_endEdits->EditAfterQueued(index);
        return nullptr;
    }
    // The notice comes first: its handler may give the cell another type for
    // this edit (a drop-down), whose editor must then be the one opened.
    m_grid->Send(GVN_BEGINLABELEDIT, index.row(), index.column());
    CGridCell *cell = m_grid->WritableCell(index.row(), index.column());
    QWidget *editor = cell ? cell->CreateEditor(parent) : nullptr;
    if (!editor)
        return nullptr;
    editor->setAutoFillBackground(true);
    const std::optional<AmountRule> rule = m_grid->ColumnAmountRule(index.column());
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && rule)
        CAmountValidator::Attach(edit, *rule);
    if (const int length = m_grid->ColumnMaxLength(index.column()); length > 0)
        CTextLimit::Set(editor, length);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A pick ends the edit, from the event loop: the box is still inside
        // its own key or pop-up handling, and a Return has already asked the
        // view to commit and close it. So it ends once, while it is still
        // this grid's open editor.
        auto *self = const_cast<GridDelegate *>(this);
        connect(combo, &QComboBox::activated, self, [self, box = QPointer<QComboBox>(combo)] {
            QMetaObject::invokeMethod(
                self,
                [self, box] {
                    if (!box || self->m_editor.data() != box.data())
                        return;
                    emit self->commitData(box);
                    if (box && self->m_editor.data() == box.data())
                        emit self->closeEditor(box);
                },
                Qt::QueuedConnection);
        });
    }
    m_editor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (const CGridCell *cell = m_grid->m_model->cell(index.row(), index.column()))
        cell->SetEditorData(editor);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                const QModelIndex &index) const
{
    CGridCell *cell = m_grid->WritableCell(index.row(), index.column());
    if (!cell)
        return;
    const QScopedValueRollback committing(m_committing, true);
    // What is left half typed ("-", "12.") is no number: the cell keeps its own.
    const std::optional<AmountRule> rule = m_grid->ColumnAmountRule(index.column());
    const auto *edit = qobject_cast<QLineEdit *>(editor);
    if (rule && edit && !ParseAmount(edit->text(), *rule))
        return;
    cell->TakeEditorData(editor);
    m_grid->SetGridChanged(true);
    m_grid->ScheduleRepaint();
    // Qt is inside its commit: the notice goes out once the editor has closed.
    m_grid->m_endEdits->Queue(index.row(), index.column());
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    if (!editor->property("gridPopupEditor").toBool()) {
        editor->setGeometry(option.rect);
        return;
    }
    // A larger editor (the tooth picker) opens at the cell and is kept
    // inside the visible area.
    QRect rect(option.rect.topLeft(), editor->sizeHint().expandedTo(option.rect.size()));
    if (QWidget *area = editor->parentWidget()) {
        if (rect.right() > area->width())
            rect.moveRight(area->width() - 1);
        if (rect.bottom() > area->height())
            rect.moveBottom(area->height() - 1);
        rect.moveTopLeft(QPoint(qMax(0, rect.left()), qMax(0, rect.top())));
    }
    editor->setGeometry(rect);
}

void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::EndEditing()
{
    // Inside Qt's commit the view still holds the editor and closes it itself.
    if (!m_editor || m_ending || m_committing)
        return;
    // Committing may end the edit again (a row deleted, the grid refilled)
    // or close the editor itself: it is ended once, and closed only while it
    // is still there.
    m_ending = true;
    const QPointer<QWidget> editor = m_editor.data();
    emit commitData(editor);
    if (editor)
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_ending = false;
}
