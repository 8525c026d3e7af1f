// Tooth cell: without tokens in its name it shows its text like a plain cell.
#include "gridcellteech.h"

#include "teethpicker.h"
#include "toothtokens.h"

#include <QPainter>

QString CGridCellTeech::GetShownText() const
{
    const QString readable = ToothTokens::Readable(GetName());
    // A name that yields no readable teeth falls back on the cell's text, much as Draw does when
    // no tokens are parsed.
    return readable.isEmpty() ? GetText() : readable;
}

void CGridCellTeech::Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    const QList<int> teeth = ToothTokens::Parse(GetName());
    if (teeth.isEmpty()) {
        CGridCell::Draw(painter, rect, ctx);
        return;
    }
    DrawBackground(painter, rect, ctx);
    painter->save();
    painter->setPen(TextColour(ctx));
    painter->setFont(DrawFont(ctx));
    // Intersecting keeps the clip already set on the painter, so the cross can spill neither out
    // of the cell nor out of the area being painted.
    painter->setClipRect(rect, Qt::IntersectClip);
    ToothTokens::Draw(painter, rect, teeth);
    painter->restore();
    DrawFocus(painter, rect, ctx);
}

QWidget *CGridCellTeech::CreateEditor(QWidget *parent) const
{
    auto *picker = new TeethPicker(parent);
    picker->setProperty("gridPopupEditor", true);
    picker->SetValidPos(m_validPos);
    return picker;
}

void CGridCellTeech::SetEditorData(QWidget *editor) const
{
    // The picker is loaded from the name, not the text, and TakeEditorData writes back to the
    // name; the cell's text stays as it was.
    if (auto *picker = qobject_cast<TeethPicker *>(editor))
        picker->SetPos(GetName());
}

bool CGridCellTeech::TakeEditorData(QWidget *editor)
{
    auto *picker = qobject_cast<TeethPicker *>(editor);
    if (!picker || picker->GetPos() == GetName())
        return false;
    SetName(picker->GetPos());
    return true;
}

std::unique_ptr<CGridCell> CGridCellTeech::CloneLook() const
{
    auto cell = std::make_unique<CGridCellTeech>();
    cell->CopyLookFrom(*this);
    // The valid positions are a setting and go along; the chosen teeth are content and do not.
    cell->m_validPos = m_validPos;
    return cell;
}
