/*
 * Lets the user pick a kind and tick years, queries the kind's owner over the bus and turns the
 * answer into graph series. Choosing a kind and changing the ticks both end in Redraw, which
 * rebuilds legends and data from scratch; the drawing style and the value labels only repaint. One
 * index ties a year together throughout: its place among the ticked years selects the query slot,
 * legend, colour and value in each row.
 */
#include "dlg_chart.h"

#include "annualticks.h"
#include "chartarea.h"
#include "graphseries.h"
#include "messagebox.h"
#include "nettleby.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kYearsShown = 11;
constexpr int kMaxYears = 3;

} // namespace

CDlg_Chart::CDlg_Chart(PFN_BUS_SEND busSend, const QList<AnnualKind> &kinds, const QDate &today, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_kinds(kinds)
{
    setWindowTitle(QStringLiteral("年度统计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 560);
    m_graph.SetGraphType(CGraph::Lines);
    m_graph.SetGridLines(0);
    m_graph.m_showValues = true;
    m_graph.SetXAxisAlignment(0);
    m_graph.SetXTickFontSize(14);
    // The controls come first because FillYears writes into the tree made there.
    BuildControls();
    FillYears(today);
}

void CDlg_Chart::BuildControls()
{
    m_kindList = new QComboBox(this);
    m_kindList->setObjectName(QStringLiteral("kindList"));
    // Listed by title; the item data is the kind's place in the registry.
    QList<int> order(m_kinds.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions and leaves m_kinds alone, so the item data stays a valid index; kinds with
    // equal titles keep their order of registration.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_kinds[a].title < m_kinds[b].title; });
    for (int index : order)
        m_kindList->addItem(m_kinds[index].title, index);
    // A combo box selects its first item when it is filled. Clearing that before connecting means
    // no kind is chosen and no query goes out until the user picks one.
    m_kindList->setCurrentIndex(-1);
    connect(m_kindList, &QComboBox::currentIndexChanged, this, &CDlg_Chart::OnKindChosen);

    m_yearTree = new Nettleby(this);
    m_yearTree->setObjectName(QStringLiteral("yearTree"));
    m_yearTree->SetHasCheckboxes(true);
    connect(m_yearTree, &Nettleby::notify, this, [this](int, int code) {
        if (code == Nettleby::ChecksChangedCode)
            Redraw();
    });

    m_typeList = new QComboBox(this);
    m_typeList->setObjectName(QStringLiteral("typeList"));
    const QPair<const char *, int> types[] = {
        {"线形图", CGraph::Lines}, {"柱状图", CGraph::Bars}, {"3D线形图", CGraph::Lines3D}, {"3D柱状图", CGraph::Bars3D}};
    for (const auto &[text, type] : types)
        m_typeList->addItem(QString::fromUtf8(text), type);
    // Connected after filling, since the automatic selection of the first item would otherwise
    // reach m_chartArea while it is still null. That first item is Lines, matching the type set in
    // the constructor.
    connect(m_typeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_graph.SetGraphType(m_typeList->itemData(index).toInt());
        m_chartArea->update();
    });

    m_showValues = new QCheckBox(QStringLiteral("显示数值"), this);
    m_showValues->setChecked(true);
    connect(m_showValues, &QCheckBox::toggled, this, [this](bool on) {
        m_graph.m_showValues = on;
        m_chartArea->update();
    });

    m_chartArea = new CChartArea(&m_graph, this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("统计项目"), this));
    bar->addWidget(m_kindList, 2);
    bar->addWidget(new QLabel(QStringLiteral("年份"), this));
    bar->addWidget(m_yearTree, 1);
    bar->addWidget(new QLabel(QStringLiteral("显示方式"), this));
    bar->addWidget(m_typeList, 1);
    bar->addWidget(m_showValues);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(bar, 0, 0);
    layout->addWidget(m_chartArea, 1, 0);
    layout->setRowStretch(1, 1);
}

void CDlg_Chart::FillYears(const QDate &today)
{
    const int base = today.isValid() ? today.year() : 2000;
    QStandardItem *root = m_yearTree->AddString(QStringLiteral("全部"));
    m_yearTree->SetItemData(root, 0);
    // Counts down so the years are added in ascending order: for 2026 the list runs from 2016 to
    // 2026. The year itself is the item data, and 0 marks the root.
    for (int n = kYearsShown - 1; n >= 0; --n)
        m_yearTree->SetItemData(m_yearTree->AddString(QStringLiteral("全部/%1").arg(base - n)), base - n);
    m_yearTree->ExpandBranch(root);
}

void CDlg_Chart::OnKindChosen(int index)
{
    if (index < 0)
        return;
    const int kind = m_kindList->itemData(index).toInt();
    // Picking the same kind again sends no new query.
    if (kind == m_kind)
        return;
    m_kind = kind;
    Redraw();
}

QList<int> CDlg_Chart::TickedYears()
{
    QList<int> years;
    for (QStandardItem *item = m_yearTree->GetFirstCheckedItem(); item; item = m_yearTree->GetNextCheckedItem(item)) {
        const int year = int(m_yearTree->GetItemData(item));
        if (year == 0)
            continue;   // the root "全部"
        // A fourth year ends the walk after the message, and the first three in tree order are
        // still drawn. The limit also keeps the index within the three slots of the query and the
        // colour table.
        if (years.size() == kMaxYears) {
            ShowMessageBox(QStringLiteral("最多只能选3个年份！"), windowTitle());
            break;
        }
        years << year;
    }
    return years;
}

void CDlg_Chart::Redraw()
{
    // Years may be ticked before a kind is chosen; nothing happens then, and the later choice
    // reads the ticks already set.
    if (m_kind < 0)
        return;
    const AnnualKind &kind = m_kinds[m_kind];
    const QList<int> years = TickedYears();
    if (years.isEmpty())
        return;   // the last chart stays
    // Unused year slots stay 0, and the count tells the owner how many to read.
    STAT_QUERY query{kind.kindId, kind.owner, {0, 0, 0}, int32_t(years.size())};
    m_graph.RemoveAllData();
    // A year no longer ticked must not stay as a line of zeros.
    m_graph.RemoveAllLegends();
    for (int i = 0; i < years.size(); ++i) {
        query.year[i] = years[i];
        m_graph.SetLegend(i, QString::number(years[i]));
    }
    // Cleared first so that, without a bus or an answer, Value finds nothing from the previous
    // query.
    m_rows.clear();
    if (m_busSend)
        BusSend<PM_STAT_QUERY_ANNUAL>(m_busSend, &query, &m_rows);
    if (!m_rows.isEmpty())
        DrawRows(kind, int(years.size()));
    m_chartArea->update();
}

void CDlg_Chart::DrawRows(const AnnualKind &kind, int yearCount)
{
    const QColor colours[kMaxYears] = {QColor(0, 192, 0), QColor(255, 153, 51), QColor(0, 0, 128)};
    // Only the asked years: a colour of its own would add an empty legend entry.
    for (int i = 0; i < yearCount; ++i)
        m_graph.SetColor(i, colours[i]);
    m_graph.SetYAxisLabel(QStringLiteral("单位：") + kind.unit);
    m_graph.SetXAxisLabel(kind.xLabel);
    m_graph.SetGraphTitle(kind.title);
    // Starting at 0 means rows holding only zeros still get an axis, 0 to 100 in steps of 10. A
    // largest value of 130 gives 0 to 200.
    int largest = 0;
    for (const STAT_MONTH_ROW &row : m_rows) {
        auto *series = new CGraphSeries;
        series->SetLabel(row.label);
        for (int i = 0; i < yearCount; ++i) {
            series->SetData(i, row.value[i]);
            largest = std::max(largest, row.value[i]);
        }
        m_graph.AddSeries(series);
    }
    const AnnualTicks ticks = AnnualTicksFor(largest);
    m_graph.SetTickLimits(ticks.minimum, ticks.maximum, ticks.step);
}

// The index follows the order of the ticked years: with 2024 and 2026 ticked, 1 means 2026. If two
// rows share a label, the first one answers.
int CDlg_Chart::Value(const QString &group, int yearIndex) const
{
    for (const STAT_MONTH_ROW &row : m_rows)
        if (row.label == group && yearIndex >= 0 && yearIndex < 3)
            return row.value[yearIndex];
    return -1;
}
