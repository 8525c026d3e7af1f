// A drop-down cell: the user picks one of the options (style 3, a fixed
// list) or may also type (style 2); the cell's text is the choice.
#pragma once

#include "gridcell.h"

#include <QStringList>

class CGridCellCombo : public CGridCell
{
public:
    static constexpr unsigned DropDown = 2;
    static constexpr unsigned DropDownList = 3;

    const char *GetClassName() const override { return "CGridCellCombo"; }

    void SetOptions(const QStringList &options) { m_options = options; }
    const QStringList &GetOptions() const { return m_options; }
    void SetStyle(unsigned style) { m_style = style; }
    unsigned GetStyle() const { return m_style; }
    // Index of the text among the options, -1 when it is none of them.
    int GetCurSel() const { return static_cast<int>(m_options.indexOf(GetText())); }
    void SetCurSel(int index);

    void Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const override;
    QWidget *CreateEditor(QWidget *parent) const override;
    void SetEditorData(QWidget *editor) const override;
    bool TakeEditorData(QWidget *editor) override;
    std::unique_ptr<CGridCell> CloneLook() const override;

private:
    QStringList m_options;
    unsigned m_style = DropDownList;
};
