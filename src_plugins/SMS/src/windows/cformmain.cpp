// See cformmain.h. The lists are read only when a tab is chosen.
#include "cformmain.h"

#include "cdlgset.h"
#include "cdlgtask.h"
#include "cdlgtemplate.h"
#include "smsdata.h"
#include "smsgateway.h"
#include "smsbutton.h"
#include "smsmodule.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Shows the outbox in three tabs and opens the other message dialogs. Choosing a tab runs ShowTab,
// which rebuilds the grid's columns from kTabColumns, reads that tab's rows over the bus and
// updates the count. The tab number m_tab runs from 1 to 3 and is also what ReadOutbox is asked
// for, while the tables here are indexed with m_tab - 1. Each row keeps its message id as the name
// of its first cell, which DeleteSelected collects to delete queued messages.
const char *const kTabNames[] = {"待发短信", "已发短信", "发送失败"};
const char *const kCountTexts[] = {"共有%1条待发短信", "当前显示%1条已发短信", "共有%1条短信发送失败"};

// Columns after the row number, by tab; the text column takes the rest.
struct TabColumn {
    const char *header;
    // 0 marks the text column: ShowTab starts it at kTextWidth and FitTextColumn then sizes it. It
    // must stand last, since FitTextColumn resizes the last column.
    int width;
    // Names the OutboxRow field to show, so ShowTab can fill any tab with one loop.
    QString SmsData::OutboxRow::*value;
};
const QList<TabColumn> kTabColumns[] = {
    // A queued row shows why it has not left yet (the gateway unreachable).
    {{"手机", 160, &SmsData::OutboxRow::number}, {"预定发送时间", 110, &SmsData::OutboxRow::date},
     {"失败原因", 120, &SmsData::OutboxRow::reason}, {"短信内容", 0, &SmsData::OutboxRow::text}},
    {{"手机", 160, &SmsData::OutboxRow::number}, {"预定发送时间", 110, &SmsData::OutboxRow::date},
     {"实际发送时间", 110, &SmsData::OutboxRow::sendTime}, {"短信内容", 0, &SmsData::OutboxRow::text}},
    {{"手机", 160, &SmsData::OutboxRow::number}, {"预定发送时间", 110, &SmsData::OutboxRow::date},
     {"实际发送时间", 110, &SmsData::OutboxRow::sendTime}, {"失败原因", 120, &SmsData::OutboxRow::reason},
     {"短信内容", 0, &SmsData::OutboxRow::text}},
};
constexpr int kNumberWidth = 30;
constexpr int kTextWidth = 400;
constexpr int kTextMargin = 10;
constexpr int kLeastTextWidth = 100;


} // namespace

CFormMain::CFormMain(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CFormMain"));
    setWindowTitle(QStringLiteral("短信管理"));
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("outboxTabs"));
    // The tab data holds 1, 2 and 3 for positions 0, 1 and 2; ShowTab takes m_tab from it.
    for (int i = 0; i < 3; ++i)
        m_tabs->setTabData(m_tabs->addTab(QString::fromUtf8(kTabNames[i])), i + 1);
    layout->addWidget(m_tabs);
    auto *bar = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("outboxCount"));
    bar->addWidget(m_count, 1);
    m_delete = AddSmsButton(bar, "删除", "deleteQueued");
    connect(m_delete, &QPushButton::clicked, this, &CFormMain::DeleteSelected);
    connect(AddSmsButton(bar, "设置", "settings"), &QPushButton::clicked, this, [this] {
        CDlgSet dialog(*CSmsModule::Instance(), this);
        dialog.exec();
    });
    connect(AddSmsButton(bar, "写短信", "compose"), &QPushButton::clicked, this,
            [] { CSmsModule::Instance()->Compose(nullptr, nullptr); });
    connect(AddSmsButton(bar, "模板管理", "templates"), &QPushButton::clicked, this, [this] {
        CDlgTemplate dialog(*CSmsModule::Instance(), this);
        dialog.exec();
    });
    connect(AddSmsButton(bar, "自动发送管理", "tasks"), &QPushButton::clicked, this, [this] {
        CDlgTask dialog(*CSmsModule::Instance(), this);
        dialog.exec();
    });
    connect(AddSmsButton(bar, "短信余额", "balance"), &QPushButton::clicked, this, &CFormMain::QueryBalance);
    layout->addLayout(bar);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 800, 400), this, 2001);
    m_grid->setObjectName(QStringLiteral("outbox"));
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    ListGrid::SetLook(m_grid, &m_gridMgr);
    m_grid->SetHeaderSort(true);
    layout->addWidget(m_grid, 1);
    // Connected only now because adding the first tab already emits currentChanged, when the grid
    // does not exist yet. The first tab is therefore shown by the direct call that follows.
    connect(m_tabs, &QTabBar::currentChanged, this, &CFormMain::ShowTab);
    ShowTab(0);
    CSmsModule::Instance()->SetOutboxView(this);
}

void CFormMain::Reload()
{
    ShowTab(m_tabs->currentIndex());
}

void CFormMain::ShowTab(int index)
{
    m_tab = m_tabs->tabData(index).toInt();
    const QList<TabColumn> &columns = kTabColumns[m_tab - 1];
    // The tabs differ in their columns, so the grid is emptied and its header built anew; the
    // third tab has six columns with the row number, the others five.
    m_grid->DeleteAllItems();
    ListGrid::SetHeaderSize(m_grid, int(columns.size()) + 1);
    m_grid->SetFixedColumnCount(1);
    ListGrid::SetHeaderCell(m_grid, 0, QString(), kNumberWidth);
    for (int col = 0; col < columns.size(); ++col)
        ListGrid::SetHeaderCell(m_grid, col + 1, columns[col].header, columns[col].width ? columns[col].width : kTextWidth);
    FitTextColumn();
    // Only queued messages can be deleted, so the button shows on the first tab alone.
    m_delete->setVisible(m_tab == 1);
    QList<SmsData::OutboxRow> rows;
    SmsData::ReadOutbox(CSmsModule::Instance()->BusSend(), m_tab, rows);
    m_grid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        m_grid->SetItemText(i + 1, 0, QString::number(i + 1));
        // The id is not visible in the grid; DeleteSelected reads it back from here.
        m_grid->SetCellName(i + 1, 0, rows[i].id);
        for (int col = 0; col < columns.size(); ++col)
            m_grid->SetItemText(i + 1, col + 1, rows[i].*columns[col].value);
    }
    m_grid->Refresh();
    ShowCount();
}

void CFormMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitTextColumn();
}

// Example for the first tab in a grid 800 wide: the others take 30 + 160 + 110 + 120 = 420, so the
// text gets 800 - 10 - 420 = 370. In a narrow grid it keeps at least kLeastTextWidth and the
// columns run past the edge.
void CFormMain::FitTextColumn()
{
    const int last = m_grid->GetColumnCount() - 1;
    // Before the columns are set up there is no text column to size.
    if (last < 1)
        return;
    int others = 0;
    for (int col = 0; col < last; ++col)
        others += m_grid->GetColumnWidth(col);
    m_grid->SetColumnWidth(last, qMax(kLeastTextWidth, m_grid->contentsRect().width() - kTextMargin - others));
}

void CFormMain::ShowCount()
{
    // The header row is taken off the count, so an empty tab shows 0.
    m_count->setText(QString::fromUtf8(kCountTexts[m_tab - 1]).arg(m_grid->GetRowCount() - 1));
}

void CFormMain::DeleteSelected()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    // An invalid range means nothing is selected, and a range starting at row 0 takes in the
    // header; both end with the prompt.
    if (!range.IsValid() || range.GetMinRow() < 1) {
        ShowMessageBox(QStringLiteral("请选择要删除的待发短信！"), QStringLiteral("短信管理"));
        return;
    }
    if (ShowMessageBox(QStringLiteral("的确要删除选中的待发短信吗？"), QStringLiteral("短信管理"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    QStringList ids;
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        // The range spans from the first to the last selected row and may have gaps. With rows 2
        // and 5 selected it covers 2 to 5, and this test leaves out 3 and 4.
        if (m_grid->IsCellSelected(row, 1))
            ids << m_grid->GetCellName(row, 0);
    }
    const PFN_BUS_SEND busSend = CSmsModule::Instance()->BusSend();
    CSaveWait wait(this, busSend);
    if (!wait.Run([&] { return SmsData::DeleteQueued(busSend, ids); })) {
        ShowMessageBox(wait.FailureText(), QStringLiteral("短信管理"));
        return;
    }
    // Runs from the bottom up because deleting a row moves those below it up; going down, the row
    // after a deleted one would be skipped. The id check spares the unselected rows inside the
    // range.
    for (int row = range.GetMaxRow(); row >= range.GetMinRow(); --row) {
        if (ids.contains(m_grid->GetCellName(row, 0)))
            m_grid->DeleteRow(row);
    }
    m_grid->Refresh();
    ShowCount();
}

// The answer is shown as the gateway gives it.
void CFormMain::QueryBalance()
{
    const SmsSettings settings = CSmsModule::Instance()->Lists().Settings();
    CSmsGateway gateway(CSmsGateway::ConfiguredHost());
    // Checked before the query so that an unreachable gateway gets its own message and the account
    // data is not sent.
    if (!gateway.IsOpen()) {
        ShowMessageBox(QStringLiteral("无法连接服务器！"), QStringLiteral("短信余额"));
        return;
    }
    QByteArray answer;
    if (gateway.QueryBalance(settings.user, settings.password, answer))
        ShowMessageBox(QString::fromUtf8(answer), QStringLiteral("短信余额"));
}
