// The base of every report view of the report centre: the table (grid), the
// chart, the filter copied from the report toolbar when the view opens, the
// painted heading, the switch between "表格" and "图形", the chart type and
// the export to Excel. A report overrides OnInitialUpdate (calling this one
// first) and, when it can be compared, InitChart, GetMaxValue and FillChart.
// A report never refreshes: to see other data the user opens it again.
#pragma once

#include "bus.h"
#include "graph.h"
#include "gridmgr.h"
#include "reportfilter.h"
#include "reportrows.h"

#include <QList>
#include <QPair>
#include <QWidget>

class CChartArea;
class CGridCtrl;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CBaseView : public QWidget {
    Q_OBJECT
public:
    // A measure of a report: its name in the chart and its column.
    using Measure = QPair<QString, int>;

    explicit CBaseView(QWidget *parent = nullptr);
    ~CBaseView() override;

    static void SetModuleBus(PFN_BUS_SEND busSend);
    static PFN_BUS_SEND ModuleBus();

    // The views the host opens copy the toolbar's filter; tests set their own
    // before the first update.
    void SetFilter(const ReportFilter &filter) { m_filter = filter; }
    const ReportFilter &Filter() const { return m_filter; }
    int GetKind() const { return m_filter.kind; }
    // Fills the report; later calls do nothing.
    void InitialUpdate();
    QString ReportName() const;

    virtual void InitChart(CGraph *chart);
    virtual int GetMaxValue() const;
    virtual void FillChart(CGraph *chart) const;

    QString BuildDateCondition(const QString &column, int format) const;
    // The host's time as the booking table writes it, "yyyy-MM-dd HH:mm:ss".
    static QString NowText();
    QString BuildDoctorCondition(const QString &column) const;
    static QColor GetSeriesColor(int index);
    static void SetTickRange(CGraph *chart, int max);
    // The chart of counts: in "人次", legends and ticks in 14 points.
    static void InitCountChart(CGraph *chart);

    CGridCtrl *Grid() const { return m_grid; }
    CGraph *Graph() { return &m_graph; }
    const CGraph *Graph() const { return &m_graph; }
    void ShowChart(bool chart);

protected:
    virtual void OnInitialUpdate();
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The list reports stay in table mode.
    void HideChartChoice();
    // Column 0 headed by the kind, then the given headers, each width wide.
    void SetColumns(const QStringList &headers, int width);
    // The rows of the report; by month every month of the range is made here.
    CReportRows NewRows() const;
    // The largest cell value of the columns over the data rows before endRow.
    int MaxCellValue(const QList<int> &columns, int endRow) const;
    // The report's own chart: a legend per measure, a group per data row.
    void DrawMeasures(const QList<Measure> &measures, int endRow);
    // The compare's chart: a legend per data row (reused by name), a group per measure.
    void AddRowsAsLegends(CGraph *chart, const QList<Measure> &measures, int endRow) const;
    int FirstDataRow() const;
    // The rows before the total row "合计" (every row while there is none).
    int DataEnd() const;
    // The row "合计": each column's sum over the data rows, counts ("%.0f")
    // before firstAmountCol, amounts ("%.2f") from it on.
    void AppendTotalRow(int lastCol, int firstAmountCol);
    // The report's own chart of a table with a column per measure: a legend
    // per column from 1 to lastCol, its index kept as the header cell's item data.
    void DrawColumns(int lastCol);
    // The columns 1 to lastCol as the measures of a compare.
    QList<Measure> ColumnMeasures(int lastCol) const;

private:
    void BuildControls();
    void PlaceControls();

    static PFN_BUS_SEND s_busSend;
    ReportFilter m_filter;
    CGraph m_graph;
    CGridMgr m_gridMgr;
    CGridCtrl *m_grid = nullptr;
    CChartArea *m_chartArea = nullptr;
    QRadioButton *m_tableRadio = nullptr;
    QRadioButton *m_chartRadio = nullptr;
    QLabel *m_typeLabel = nullptr;
    QComboBox *m_typeList = nullptr;
    QPushButton *m_exportButton = nullptr;
    bool m_updated = false;
};
