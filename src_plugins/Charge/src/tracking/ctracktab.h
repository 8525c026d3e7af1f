// What the charge module's tracking tabs ("收费追踪", "计划追踪") share: the
// controls filed by id, the list grid (id 2121) made at the first showing
// below the query button and beside the item tree (2122), a click that makes
// the row's patient current, a double click or "设置回访" that asks for a
// revisit of the row, and the export.
#pragma once

#include "bus.h"

#include "listgrid.h"

#include <QMap>
#include <QWidget>

#include <span>

class CGridCtrl;
class CGridMgr;
struct NM_GRIDVIEW;

class CTrackTab : public QWidget {
    Q_OBJECT

public:
    // The patient's id is the cell name of column 1 of every row.
    static constexpr int kPatientColumn = 1;

    CTrackTab(PFN_BUS_SEND busSend, const QString &title, QWidget *parent = nullptr);
    ~CTrackTab() override;

    // Fills the conditions and makes the grid, once.
    void OnInitialUpdate();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    void OnExport();

    CGridCtrl *Grid() const { return m_grid; }
    QWidget *Control(int id) const { return m_controls.value(id); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The tab's own conditions, before the grid is made.
    virtual void FillConditions() = 0;
    virtual void RequestRevisit(int row) = 0;
    // The focused data row asks for its revisit; else noRow is shown.
    void SetRevisitOfFocus(const char *noRow);
    // Today in the date pickers 2072 and 2073.
    void StartAtToday();
    // The grid's columns; the table must outlive the tab.
    void SetColumns(std::span<const ListGridColumn> columns) { m_columns = columns; }

    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;

private:
    void Layout();

    std::span<const ListGridColumn> m_columns;
    CGridMgr *m_gridMgr = nullptr;
    bool m_initialised = false;
};
