// A formula cell: it keeps a formula over cell names; the manager's
// CalAllMath writes the result into the cell's text. Before the first
// calculation the cell shows its formula; editing it edits the formula.
#pragma once

#include "gridcell.h"

class CGridCellStat : public CGridCell
{
public:
    const char *GetClassName() const override { return "CGridCellStat"; }

    void SetFormula(const QString &formula);
    const QString &GetFormula() const { return m_formula; }
    // Writes a result (empty after an error) and marks the cell calculated.
    void SetResult(const QString &text);
    bool IsCalculated() const { return m_calculated; }

    void Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const override;
    void SetEditorData(QWidget *editor) const override;
    bool TakeEditorData(QWidget *editor) override;
    std::unique_ptr<CGridCell> CloneLook() const override;

private:
    QString m_formula;
    bool m_calculated = false;
};
