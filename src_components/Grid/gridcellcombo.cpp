// Drop-down cell: a combo box as the in-place editor, a small arrow mark
// when drawn on screen.
#include "gridcellcombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>

void CGridCellCombo::SetCurSel(int index)
{
    if (index >= 0 && index < m_options.size())
        SetText(m_options.at(index));
}

void CGridCellCombo::Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    CGridCell::Draw(painter, rect, ctx);
    if (ctx.printing || !(ctx.focused || ctx.selected) || rect.width() < 24)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(TextColour(ctx));
    const int cx = rect.right() - 8;
    const int cy = rect.center().y();
    painter->drawPolygon(QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 3)}));
    painter->restore();
}

QWidget *CGridCellCombo::CreateEditor(QWidget *parent) const
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(m_style != DropDownList);
    combo->addItems(m_options);
    return combo;
}

void CGridCellCombo::SetEditorData(QWidget *editor) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const int index = GetCurSel();
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(GetText());
    else
        combo->setCurrentIndex(-1);
    // Qt selects a plain editor's text, not a drop-down's: the key that
    // opened the edit would else go after the stored value, not replace it.
    if (QLineEdit *line = combo->lineEdit())
        line->selectAll();
}

bool CGridCellCombo::TakeEditorData(QWidget *editor)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentText() == GetText())
        return false;
    SetText(combo->currentText());
    return true;
}

std::unique_ptr<CGridCell> CGridCellCombo::CloneLook() const
{
    auto cell = std::make_unique<CGridCellCombo>();
    cell->CopyLookFrom(*this);
    cell->m_options = m_options;
    cell->m_style = m_style;
    return cell;
}
