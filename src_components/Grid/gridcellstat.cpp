// Formula cell.
#include "gridcellstat.h"

#include <QLineEdit>
#include <QPainter>

// The old text stays in place here; while there is one, Draw goes on showing it instead of the new
// formula.
void CGridCellStat::SetFormula(const QString &formula)
{
    m_formula = formula;
    m_calculated = false;
    Changed();
}

void CGridCellStat::SetResult(const QString &text)
{
    m_calculated = true;
    SetText(text);
}

void CGridCellStat::Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const
{
    // A calculated cell goes this way even with an empty text, so a failed calculation shows blank
    // and not the formula.
    if (m_calculated || m_formula.isEmpty() || !GetText().isEmpty()) {
        CGridCell::Draw(painter, rect, ctx);
        return;
    }
    DrawBackground(painter, rect, ctx);
    GridDrawContext grey = ctx;
    grey.defaultFg = QColor(128, 128, 128);
    DrawText(painter, rect, grey, QLatin1Char('=') + m_formula);
    DrawFocus(painter, rect, ctx);
}

void CGridCellStat::SetEditorData(QWidget *editor) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(m_formula);
}

bool CGridCellStat::TakeEditorData(QWidget *editor)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return false;
    QString formula = edit->text().trimmed();
    // The equals sign is optional when typing and is not stored: "=A1+B1" is kept as "A1+B1", and
    // Draw puts the sign back.
    if (formula.startsWith(QLatin1Char('=')))
        formula.remove(0, 1);
    if (formula == m_formula)
        return false;
    SetFormula(formula);
    // With the text gone and the calculated mark reset by SetFormula, Draw shows the new formula
    // until the next result arrives.
    SetText(QString());
    return true;
}

// A row made after a formula row gets a plain cell: formulas are not copied.
std::unique_ptr<CGridCell> CGridCellStat::CloneLook() const
{
    return CGridCell::CloneLook();
}
