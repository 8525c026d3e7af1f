/*
 * Gives a report view its grid, chart, heading and controls, with helpers to build query
 * conditions, fill rows and draw series. The constructor takes the filter and builds the controls;
 * InitialUpdate runs later from the event loop and calls the report's OnInitialUpdate. From there
 * a report sets columns, fills the rows of NewRows, may append a total row and then draws. The
 * drawing helpers read values back from the grid cells, so the cells must be written first. The
 * bus pointer is static and shared by the views.
 */
#include "baseview.h"

#include "chartarea.h"
#include "dlgtoolbar.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "reportconditions.h"
#include "workername.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>

namespace {

constexpr int kHeadingBand = 62;   // heading, date line and doctor line above the table

// COLORREF order (0xBBGGRR) as the series have always been coloured.
constexpr std::array<unsigned, 13> kSeriesColours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x3399FF,
                                                     0xCC0099, 0x6A3E05, 0xBB1ADD, 0x87D2B5, 0xD8C977,
                                                     0x9FEFE8, 0x3D279C, 0xACBDE7};

// An unknown kind gives an empty header for column 0.
QString KindHeader(int kind)
{
    switch (kind) {
    case ReportFilter::kByDoctor: return QStringLiteral("医生");
    case ReportFilter::kByDay: return QStringLiteral("日期");
    case ReportFilter::kByMonth: return QStringLiteral("月份");
    default: return QString();
    }
}

} // namespace

PFN_BUS_SEND CBaseView::s_busSend = nullptr;

void CBaseView::SetModuleBus(PFN_BUS_SEND busSend)
{
    s_busSend = busSend;
}

PFN_BUS_SEND CBaseView::ModuleBus()
{
    return s_busSend;
}

CBaseView::CBaseView(QWidget *parent)
    : QWidget(parent)
{
    // Without a toolbar the filter keeps its defaults: invalid dates, no doctors, grouped by
    // doctor. The zero timer below also lets the derived constructor finish, so that the virtual
    // OnInitialUpdate reaches the report's override; a view destroyed before then gets no call.
    if (const CDlgToolbar *toolbar = CDlgToolbar::Instance())
        m_filter = toolbar->CurrentFilter();
    BuildControls();
    // The host shows the view first; the report fills as soon as it can.
    QTimer::singleShot(0, this, &CBaseView::InitialUpdate);
}

CBaseView::~CBaseView() = default;

void CBaseView::BuildControls()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, 2007);
    m_grid->setObjectName(QStringLiteral("reportGrid"));
    m_grid->SetGridMgr(&m_gridMgr);
    m_gridMgr.SetGridCtrl(m_grid);
    m_gridMgr.SetGridStyle(2);
    m_grid->SetBkColor(Qt::white);
    m_grid->SetListMode(true);
    m_grid->SetEditable(false);
    m_grid->SetFixedRowCount(1);

    m_chartArea = new CChartArea(&m_graph, this);
    m_tableRadio = new QRadioButton(QStringLiteral("表格"), this);
    m_chartRadio = new QRadioButton(QStringLiteral("图形"), this);
    m_typeLabel = new QLabel(QStringLiteral("图形类型"), this);
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName(QStringLiteral("chartType"));
    m_exportButton = new QPushButton(QStringLiteral("导出Excel报表"), this);
    const std::array<QPair<const char *, int>, 4> types = {{{"柱状图", CGraph::Bars}, {"线形图", CGraph::Lines},
                                                            {"3D柱状图", CGraph::Bars3D}, {"3D线形图", CGraph::Lines3D}}};
    for (const auto &[text, type] : types)
        m_typeList->addItem(QString::fromUtf8(text), type);
    m_graph.SetGraphType(CGraph::Bars);
    m_graph.SetGridLines(0);
    m_graph.m_showValues = true;

    // Both radios have the same parent and exclude each other, so listening to the table radio
    // covers both directions.
    connect(m_tableRadio, &QRadioButton::toggled, this, [this](bool on) { ShowChart(!on); });
    // Connected after the list is filled, so adding the types does not trigger it; the starting
    // type is set directly on the graph above.
    connect(m_typeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_graph.SetGraphType(m_typeList->itemData(index).toInt());
        m_chartArea->update();
    });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { m_gridMgr.ExportToExcel(); });
    m_tableRadio->setChecked(true);
    ShowChart(false);
    resize(900, 560);
}

void CBaseView::InitialUpdate()
{
    // The flag is set before the virtual call, so a nested call returns at once. If the caller
    // updates the view directly, the timer's later call finds the flag set and does not fill the
    // report twice.
    if (m_updated)
        return;
    m_updated = true;
    // The view answers to its report's name, as its tab does.
    if (windowTitle().isEmpty())
        setWindowTitle(ReportName());
    OnInitialUpdate();
}

void CBaseView::OnInitialUpdate()
{
    PlaceControls();
}

QString CBaseView::ReportName() const
{
    // metaObject() is virtual and yields the concrete report's class, but only once construction
    // is over; in this class's constructor it would still be CBaseView.
    return CDlgToolbar::GetReportName(metaObject());
}

void CBaseView::ShowChart(bool chart)
{
    m_grid->setVisible(!chart);
    m_chartArea->setVisible(chart);
    m_typeLabel->setVisible(chart);
    m_typeList->setVisible(chart);
    m_exportButton->setVisible(!chart);
    // Called with true from code, this checks the chart radio, which unchecks the table radio,
    // whose signal calls ShowChart(true) again. That nested call finds the chart radio already
    // checked and goes no deeper.
    if (chart != m_chartRadio->isChecked())
        m_chartRadio->setChecked(chart);
    update();
}

void CBaseView::HideChartChoice()
{
    ShowChart(false);
    m_chartRadio->hide();
    m_typeLabel->hide();
    m_typeList->hide();
}

void CBaseView::InitChart(CGraph *) {}

void CBaseView::InitCountChart(CGraph *chart)
{
    chart->SetYAxisLabel(QStringLiteral("单位：人次"));
    chart->SetLegendFontSize(14);
    chart->SetXTickFontSize(14);
}

int CBaseView::GetMaxValue() const
{
    // With a maximum of 0, SetTickRange falls back to a step of 10 and a top of 110.
    return 0;
}

void CBaseView::FillChart(CGraph *) const {}

QString CBaseView::BuildDateCondition(const QString &column, int format) const
{
    return ReportConditions::DateRange(column, m_filter.begin, m_filter.end, format);
}

QString CBaseView::NowText()
{
    return HostNow(ModuleBus()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CBaseView::BuildDoctorCondition(const QString &column) const
{
    QStringList ids;
    for (const WORKER_ITEM &doctor : m_filter.doctors)
        ids << doctor.id;
    return ReportConditions::Doctors(column, m_filter.allDoctors, ids);
}

QColor CBaseView::GetSeriesColor(int index)
{
    // The colours repeat after 13 series: index 13 takes colour 0 again. The second modulo keeps a
    // negative index in range, so -1 takes colour 12. Red is the lowest byte: 0x3399FF becomes red
    // 255, green 153, blue 51.
    const unsigned colour = kSeriesColours[((index % 13) + 13) % 13];
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void CBaseView::SetTickRange(CGraph *chart, int max)
{
    // The maximum is cut to tens and divided by nine: 257 gives 250 / 9.0, a step of 27 and a top
    // of 280. The step is never less than max / 10, so the top stays above the largest value. A
    // maximum below 10 gives step 0, which is replaced by 10.
    int step = int((max / 10) * 10 / 9.0);
    if (step == 0)
        step = 10;
    chart->SetTickLimits(0, (step + 1) * 10, step);
}

void CBaseView::SetColumns(const QStringList &headers, int width)
{
    // One column more than the headers, because column 0 holds the doctor, day or month of the
    // row.
    m_grid->SetColumnCount(int(headers.size()) + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetItemText(0, 0, KindHeader(m_filter.kind));
    for (int col = 0; col < headers.size(); ++col)
        m_grid->SetItemText(0, col + 1, headers[col]);
    for (int col = 0; col <= headers.size(); ++col)
        m_grid->SetColumnWidth(col, width);
}

CReportRows CBaseView::NewRows() const
{
    // The name lookup captures nothing, as the bus pointer is static; without a bus the name is
    // empty. Adding the months up front keeps a row for a month that has no records.
    CReportRows rows(m_grid, m_filter.kind,
                     [](const QString &id) { return s_busSend ? GetWorkerName(s_busSend, id) : QString(); });
    if (m_filter.kind == ReportFilter::kByMonth)
        rows.AddMonthRows(m_filter.begin, m_filter.end);
    return rows;
}

int CBaseView::FirstDataRow() const
{
    return m_grid->GetFixedRowCount();
}

int CBaseView::DataEnd() const
{
    const int count = m_grid->GetRowCount();
    // The total row is known only by its text in column 0 of the last row. The count check keeps
    // the header from being tested when there are no data rows. With one header, three data rows
    // and a total the count is 5 and the result 4.
    if (count > FirstDataRow() && m_grid->GetItemText(count - 1, 0) == QStringLiteral("合计"))
        return count - 1;
    return count;
}

void CBaseView::AppendTotalRow(int lastCol, int firstAmountCol)
{
    // Taken before the insert, so the new row is not part of its own sum. Call this once per fill:
    // a second call would add the first total into the next.
    const int end = m_grid->GetRowCount();
    const int total = m_grid->InsertRow(QStringLiteral("合计"));
    for (int col = 1; col <= lastCol; ++col) {
        double sum = 0;
        for (int row = FirstDataRow(); row < end; ++row)
            sum += m_grid->GetItemText(row, col).toDouble();
        const bool amounts = col >= firstAmountCol;
        m_grid->SetItemText(total, col, QString::asprintf(amounts ? "%.2f" : "%.0f", sum));
        if (amounts)
            m_grid->SetItemFormat(total, col, kAmountCellFormat);
    }
}

void CBaseView::DrawColumns(int lastCol)
{
    InitChart(&m_graph);
    // GetMaxValue reads the cells, so the rows must be complete by now.
    SetTickRange(&m_graph, GetMaxValue());
    for (int col = 1; col <= lastCol; ++col) {
        // The current legend count is the next free index, so new series go after those the graph
        // already has. The header cell keeps the index for the AddData calls below.
        const int index = m_graph.GetLegendCount();
        m_graph.SetLegend(index, m_grid->GetItemText(0, col));
        m_graph.SetColor(index, GetSeriesColor(index));
        m_grid->SetItemData(0, col, index);
    }
    for (int row = FirstDataRow(); row < DataEnd(); ++row)
        for (int col = 1; col <= lastCol; ++col)
            m_graph.AddData(m_grid->GetItemText(row, 0), int(m_grid->GetItemData(0, col)),
                            CReportRows::CellValue(m_grid, row, col));
}

QList<CBaseView::Measure> CBaseView::ColumnMeasures(int lastCol) const
{
    QList<Measure> measures;
    for (int col = 1; col <= lastCol; ++col)
        measures.append({m_grid->GetItemText(0, col), col});
    return measures;
}

int CBaseView::MaxCellValue(const QList<int> &columns, int endRow) const
{
    // Starting from 0 means that an empty table gives 0 and negative values do not count.
    int max = 0;
    for (int row = FirstDataRow(); row < endRow; ++row)
        for (int col : columns)
            max = std::max(max, CReportRows::CellValue(m_grid, row, col));
    return max;
}

void CBaseView::DrawMeasures(const QList<Measure> &measures, int endRow)
{
    InitChart(&m_graph);
    SetTickRange(&m_graph, GetMaxValue());
    // Runs parallel to measures: legends[i] is the series of measures[i].
    QList<int> legends;
    for (const Measure &measure : measures) {
        const int index = m_graph.GetLegendCount();
        m_graph.SetLegend(index, measure.first);
        m_graph.SetColor(index, GetSeriesColor(index));
        legends << index;
    }
    for (int row = FirstDataRow(); row < endRow; ++row)
        for (int i = 0; i < measures.size(); ++i)
            m_graph.AddData(m_grid->GetItemText(row, 0), legends[i],
                            CReportRows::CellValue(m_grid, row, measures[i].second));
}

void CBaseView::AddRowsAsLegends(CGraph *chart, const QList<Measure> &measures, int endRow) const
{
    for (int row = FirstDataRow(); row < endRow; ++row) {
        const QString name = m_grid->GetItemText(row, 0);
        // A negative index means the name has no legend yet. When several views fill one chart, a
        // doctor found in more than one keeps a single legend and colour.
        int index = chart->GetLegendIndex(name);
        if (index < 0) {
            index = chart->GetLegendCount();
            chart->SetLegend(index, name);
            chart->SetColor(index, GetSeriesColor(index));
        }
        for (const Measure &measure : measures)
            chart->AddData(measure.first, index, CReportRows::CellValue(m_grid, row, measure.second));
    }
}

void CBaseView::PlaceControls()
{
    // Grid and chart share one rectangle because only one of them is visible at a time. A 900 by
    // 560 view gives 880 by 480 at (10, 70), leaving 10 pixels below; a small window still gets at
    // least 100 each way.
    const QRect area(10, kHeadingBand + 8, std::max(100, width() - 20), std::max(100, height() - kHeadingBand - 18));
    m_chartArea->setGeometry(area);
    m_grid->setGeometry(area);
    const int right = width() - 10;
    m_typeList->setGeometry(right - 110, 36, 110, 24);
    m_typeLabel->setGeometry(right - 175, 38, 62, 20);
    m_exportButton->setGeometry(right - 175, 8, 120, 24);
    m_tableRadio->setGeometry(right - 240, 10, 60, 20);
    m_chartRadio->setGeometry(right - 240, 36, 60, 20);
}

void CBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void CBaseView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255));
    QFont heading(QStringLiteral("宋体"));
    heading.setPixelSize(30);
    heading.setBold(true);
    painter.setFont(heading);
    const QFontMetrics headingMetrics(heading);
    // A name wider than the view is cut with an ellipsis. The date and doctor lines below use only
    // the left half, as the controls stand on the right.
    painter.drawText(QRect(0, 4, width(), headingMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     headingMetrics.elidedText(ReportName(), Qt::ElideRight, width()));
    QFont text(QStringLiteral("宋体"));
    text.setPixelSize(13);
    painter.setFont(text);
    const int lineHeight = QFontMetrics(text).height();
    painter.drawText(QRect(10, 25, width() / 2, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("日期： %1 到 %2")
                         .arg(m_filter.begin.toString(QStringLiteral("yyyy-MM-dd")),
                              m_filter.end.toString(QStringLiteral("yyyy-MM-dd"))));
    QString doctors = QStringLiteral("医生： ");
    if (m_filter.allDoctors)
        doctors += QStringLiteral("全部");
    else
        for (const WORKER_ITEM &doctor : m_filter.doctors)
            doctors += doctor.name + QLatin1Char(' ');
    painter.drawText(QRect(10, 27 + lineHeight, width() / 2, lineHeight), Qt::AlignLeft | Qt::AlignTop, doctors);
}
