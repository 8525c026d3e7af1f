// A date (or time) cell: it keeps a date-time; setting it also writes the
// cell's text, which the caller may change afterwards. Edited with a
// date-time editor.
#pragma once

#include "gridcell.h"

#include <QDateTime>

class CGridCellDateTime : public CGridCell
{
public:
    static constexpr unsigned ShortDate = 0x00;
    static constexpr unsigned LongDate = 0x04;
    static constexpr unsigned Time = 0x09;

    const char *GetClassName() const override { return "CGridCellDateTime"; }

    void SetStyle(unsigned style) { m_style = style; }
    unsigned GetStyle() const { return m_style; }
    void SetTime(const QDateTime &time);
    // The date-time set last; today when none was set.
    QDateTime GetTime() const;
    QString FormatTime(const QDateTime &time) const;

    QWidget *CreateEditor(QWidget *parent) const override;
    void SetEditorData(QWidget *editor) const override;
    bool TakeEditorData(QWidget *editor) override;
    std::unique_ptr<CGridCell> CloneLook() const override;

private:
    QDateTime m_time;
    unsigned m_style = ShortDate;
};
