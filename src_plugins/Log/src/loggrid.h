// The list of log entries that both list windows show: the grid with its
// manager, its header, its rows (deletions tinted) and the entry window a
// double click opens.
#pragma once

#include "gridmgr.h"
#include "operlogquery.h"

class CGridCtrl;
class QWidget;

class CLogGrid {
public:
    static constexpr int kGridId = 2035;
    static constexpr int kNoteColumn = 4;

    CLogGrid() = default;
    CLogGrid(const CLogGrid &) = delete;
    CLogGrid &operator=(const CLogGrid &) = delete;

    // Makes the grid a child of parent; the parent owns it from then on.
    CGridCtrl *Create(QWidget *parent);
    CGridCtrl *Grid() const { return m_grid; }
    CGridMgr &Mgr() { return m_mgr; }

    // One row per entry under the header; no entries leave the header alone.
    void Show(const QList<LogRow> &rows);
    void Empty();

private:
    void SetRow(int row, const LogRow &entry);

    CGridMgr m_mgr;
    CGridCtrl *m_grid = nullptr;
};
