// See cdlgstatistic.h. The grid is emptied before each run, so a second run
// never counts the rows of the first.
#include "cdlgstatistic.h"

#include "consultrecord.h"
#include "consultstore.h"

#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "workername.h"

#include <QComboBox>
#include <functional>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These indexes must follow the order of kConsultStatColumns. Column 0 holds the person.
constexpr int kColConsults = 1, kColTreated = 2, kColTreatedRate = 3, kColAttention = 4, kColLost = 5, kColLostRate = 6;

const ListGridColumn kConsultStatColumns[] = {
    {"主诊医师", 80}, {"咨询量", 80}, {"治疗量", 80}, {"成功率(%)", 80}, {"关注中", 80}, {"流失量", 80}, {"流失率(%)", 80},
};

// Gives the column that counts a result, or -1 for a result that has no column of its own.
int ConsultCountColumn(int result)
{
    switch (result) {
    case CConsultRecord::kTreated:
        return kColTreated;
    case CConsultRecord::kNeedsAttention:
        return kColAttention;
    case CConsultRecord::kLost:
        return kColLost;
    default:
        return -1;
    }
}

} // namespace

void CDlgStatistic::Open(PFN_BUS_SEND busSend, QWidget *parent)
{
    CDlgStatistic dialog(busSend, parent);
    // exec blocks until the dialog is closed, so the local object outlives its use.
    dialog.exec();
}

CDlgStatistic::CDlgStatistic(PFN_BUS_SEND busSend, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
{
    setWindowTitle(QStringLiteral("咨询情况统计"));
    const QDateTime now = HostNow(m_busSend);
    // Without a valid host time the range ends at the workstation's date and starts at 2000-01-01.
    // With one it starts on the first of the month: 2024-05-17 gives 2024-05-01 to 2024-05-17.
    const QDate end = now.isValid() ? now.date() : QDate::currentDate();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_from = new QDateEdit(now.isValid() ? QDate(end.year(), end.month(), 1) : QDate(2000, 1, 1), this);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(end, this);
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit *picker : {m_from, m_to}) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
    }
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    m_kind->addItems({QStringLiteral("主诊医师统计"), QStringLiteral("咨询师统计")});
    m_kind->setCurrentIndex(0);
    top->addWidget(new QLabel(QStringLiteral("日期从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(m_kind);
    const struct {
        const char *caption;
        const char *name;
        std::function<void()> action;
    } buttons[] = {{"统 计", "count", [this] { OnStatistic(); }},
                   {"导出EXCEL", "export", [this] { ExportTo(QString()); }},
                   {"退出", "quit", [this] { reject(); }}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, b.action);
        top->addWidget(button);
    }
    top->addStretch();
    layout->addLayout(top);
    BuildGrid();
    layout->addWidget(m_grid, 1);
    resize(640, 440);
}

void CDlgStatistic::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, 2001);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::Setup(m_grid, &m_mgr, kConsultStatColumns);
    m_grid->SetHeaderSort(true);
}

void CDlgStatistic::OnStatistic()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (!from.isValid() || !to.isValid())
        return;
    if (from > to) {
        ShowMessageBox(QStringLiteral("起始日期不能大于截止日期！"), windowTitle());
        return;
    }
    // Index 0 counts per doctor and index 1 per consulter, so the order of the items in m_kind
    // matters.
    const bool byConsulter = m_kind->currentIndex() > 0;
    std::vector<ConsultStore::OutcomeCount> counts;
    // The query runs before the grid is emptied, so a failed one leaves the previous result on
    // show.
    if (!ConsultStore::OutcomeCounts(m_busSend, from.toString(QStringLiteral("yyyyMMdd")),
                                     to.toString(QStringLiteral("yyyyMMdd")), byConsulter, counts))
        return;
    m_grid->DeleteNonFixedRows();
    ListGrid::SetHeaderCell(m_grid, 0, byConsulter ? "咨询师" : "主诊医师", kConsultStatColumns[0].width);
    for (const ConsultStore::OutcomeCount &count : counts) {
        const int column = ConsultCountColumn(count.result);
        // The row is made even if the result has no column. Such a person appears with a total of
        // 0 and empty rates unless other results follow.
        const int row = PersonRow(count.man);
        // The number replaces the cell's content and is not added to it, so counts must hold one
        // entry per person and result.
        if (column >= 0)
            m_grid->SetItemText(row, column, QString::number(count.count));
    }
    AddUp();
    m_grid->Refresh();
}

// Finds the person's row or appends one. The id is kept as the cell name and the worker's name as
// the text, so two people of the same name get separate rows.
int CDlgStatistic::PersonRow(const QString &man)
{
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 0) == man)
            return row;
    }
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, GetWorkerName(m_busSend, man));
    m_grid->SetCellName(row, 0, man);
    return row;
}

// Rates truncated to whole percents.
void CDlgStatistic::AddUp()
{
    int allTreated = 0, allAttention = 0, allLost = 0, all = 0;
    for (int row = m_grid->GetFixedRowCount(); row < m_grid->GetRowCount(); ++row) {
        // The counts are read back from the cells. A cell that was not filled converts to 0, so a
        // missing result needs no special case.
        const int treated = m_grid->GetItemText(row, kColTreated).toInt();
        const int attention = m_grid->GetItemText(row, kColAttention).toInt();
        const int lost = m_grid->GetItemText(row, kColLost).toInt();
        const int total = treated + attention + lost;
        m_grid->SetItemText(row, kColConsults, QString::number(total));
        if (total != 0) {
            // The product comes before the division, as treated / total alone would be 0 for any
            // share below one. With 2 treated and 1 lost of 3 the rates are 66 and 33, so they
            // need not add up to 100.
            m_grid->SetItemText(row, kColTreatedRate, QString::number(treated * 100 / total));
            m_grid->SetItemText(row, kColLostRate, QString::number(lost * 100 / total));
        }
        allTreated += treated;
        allAttention += attention;
        allLost += lost;
        all += total;
    }
    if (all <= 0)
        return;
    // The row is added after the loop, so it is not counted into its own sums.
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, QStringLiteral("合计"));
    m_grid->SetItemText(row, kColConsults, QString::number(all));
    m_grid->SetItemText(row, kColTreated, QString::number(allTreated));
    m_grid->SetItemText(row, kColAttention, QString::number(allAttention));
    m_grid->SetItemText(row, kColLost, QString::number(allLost));
    // The overall rate comes from the sums and is no average of the rows. Rows with 1 of 1 and 1
    // of 3 treated give 2 * 100 / 4 = 50, while their rates of 100 and 33 would average 66.
    m_grid->SetItemText(row, kColTreatedRate, QString::number(allTreated * 100 / all));
    m_grid->SetItemText(row, kColLostRate, QString::number(allLost * 100 / all));
}

bool CDlgStatistic::ExportTo(const QString &path)
{
    return m_mgr.ExportToExcel(path);
}
