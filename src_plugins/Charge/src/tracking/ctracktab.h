// What the charge module's tracking tabs ("收费追踪", "计划追踪") share: the
// controls filed by id, the list grid (id 2121) made at the first showing
// below the query button and beside the item tree (2122), a click that makes
// the row's patient current, a double click or "设置回访" that asks for a
// revisit of the row, and the export.
#pragma once

#include "bus.h"

#include "listgrid.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <span>

class CGridCtrl;
class CGridMgr;
class CGridRowLook;
class Nettleby;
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
    // A row: the tick box named id, the texts from column 1 on, cell names by column.
    void AppendRow(const QString &id, const QStringList &texts, std::initializer_list<std::pair<int, QString>> names);
    // A long list: the data rows made at once, then each filled by SetRow
    // (kept packed in the grid); the caller refreshes once at the end.
    void MakeDataRows(int count);
    void SetRow(int row, const QString &id, const QStringList &texts,
                std::initializer_list<std::pair<int, QString>> names);
    // The revisit of a row: the patient of column 1, the doctor named in
    // doctorColumn, the row's id as its source.
    void SendRevisit(int row, int doctorColumn, int sourceKind, const QString &date);
    // The focused data row asks for its revisit; else noRow is shown.
    void SetRevisitOfFocus(const char *noRow);
    // The form's parts, placed and filed by id: a label; the date pickers
    // 2072 "到" 2073 at the top left; a staff picker with its label; the four
    // buttons 查询 2025, 设置回访 2026, the texts 2027 and 导出到Excel 2151
    // in a row from x (the texts' caption differs between the tabs).
    void AddLabel(const char *text, const QRect &rect);
    void AddDateRange();
    Nettleby *AddStaffPicker(int id, const char *label, const QRect &labelRect, const QRect &rect);
    template <class Tab>
    void AddButtons(int x, const char *textsCaption, void (Tab::*query)(), void (Tab::*revisit)(), void (Tab::*texts)())
    {
        Tab *tab = static_cast<Tab *>(this);
        AddButton(2025, "查  询", x, [tab, query] { (tab->*query)(); });
        AddButton(2026, "设置回访", x + 90, [tab, revisit] { (tab->*revisit)(); });
        AddButton(2027, textsCaption, x + 180, [tab, texts] { (tab->*texts)(); });
        AddButton(2151, "导出到Excel", x + 270, [this] { OnExport(); });
    }
    // Today in the date pickers 2072 and 2073.
    void StartAtToday();
    // The grid's columns; the table must outlive the tab.
    void SetColumns(std::span<const ListGridColumn> columns) { m_columns = columns; }

    PFN_BUS_SEND m_busSend;
    QMap<int, QWidget *> m_controls;
    CGridCtrl *m_grid = nullptr;

private:
    void Layout();
    void AddButton(int id, const char *caption, int x, const std::function<void()> &action);

    std::span<const ListGridColumn> m_columns;
    CGridMgr *m_gridMgr = nullptr;
    std::shared_ptr<const CGridRowLook> m_rowLook;   // the tick box of column 0
    bool m_initialised = false;
};
