// Statements live in the queue rows and tasks files; the view only shows and
// asks. Grid rows compare event codes as numbers, so a code typed in capitals
// also removes the rows shown in small letters.
#include "cformquery.h"

#include "syncbatch.h"
#include "syncpacket.h"
#include "syncqueuerows.h"
#include "synctasks.h"
#include "synctypetree.h"

#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "savewait.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The constructor without a bus argument copies this pointer, so SetModuleBus has to run before
// such a view is created.
PFN_BUS_SEND g_formQueryBus = nullptr;

const QString kFormQueryCaption = QStringLiteral("数据同步");
const QString kOperationDone = QStringLiteral("操作已完成！");
const QString kChooseRow = QStringLiteral("请选择一条记录");

// These positions must follow the order of kQueueColumns; OnQuery fills columns 2 to 4 by plain
// number.
constexpr int kAppIdColumn = 0;
constexpr int kTokenColumn = 1;
constexpr int kModeColumn = 5;
constexpr int kErrorColumn = 6;
constexpr int kDirectMode = 1;

struct QueueColumn {
    const char *header;
    int width;
};
const QueueColumn kQueueColumns[] = {
    {"AppId", 230}, {"应用标识", 60}, {"传送结果", 60}, {"传送时的时间", 130}, {"重传次数", 60}, {"传送类型", 70},
    {"失败原因", 320},
};

// Takes the queue row's bDirect. SyncQueue::Queue inserts its rows with 2, so they show as 个性化传送;
// an unknown number shows nothing.
QString ModeName(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("自动传送");
    case 1:
        return QStringLiteral("直接传送");
    case 2:
        return QStringLiteral("个性化传送");
    default:
        return QString();
    }
}

// The id goes into the object name, so 2010 gives button2010. The caller connects the click, and
// `parent` owns the button.
QPushButton *AddButton(QWidget *parent, QLayout *layout, const char *text, int id)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    layout->addWidget(button);
    return button;
}

} // namespace

void CFormQuery::SetModuleBus(PFN_BUS_SEND busSend)
{
    g_formQueryBus = busSend;
}

CFormQuery::CFormQuery(QWidget *parent) : CFormQuery(g_formQueryBus, parent) {}

// The order of these steps matters. m_headOffice decides whether BuildBatchSide shows the grouping
// box, CSyncBatch needs the m_tree and m_status built there, and the grid needs its columns before
// OnQuery fills it.
CFormQuery::CFormQuery(PFN_BUS_SEND busSend, QWidget *parent) : QWidget(parent), m_busSend(busSend)
{
    setWindowTitle(kFormQueryCaption);
    m_headOffice = IsHeadOffice();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(BuildQueueSide(), 3);
    layout->addWidget(BuildBatchSide(), 2);
    m_batch = new CSyncBatch(m_busSend, m_tree, m_headOffice, [this](const QString &text) { m_status->setText(text); }, this);
    connect(m_batch, &CSyncBatch::finished, this, &CFormQuery::OnBatchFinished);
    SetUpGrid();
    OnQuery();
    FillTree();
}

CFormQuery::~CFormQuery() = default;

bool CFormQuery::IsHeadOffice() const
{
    // Starts at 0, so the view behaves as a branch's if nothing answers the message.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice != 0;
}

QWidget *CFormQuery::BuildQueueSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    auto *box = new QGroupBox(QStringLiteral("数据传送管理"), side);
    box->setObjectName(QStringLiteral("group2024"));
    auto *rows = new QVBoxLayout(box);
    auto *first = new QHBoxLayout;
    connect(AddButton(box, first, "查询未成功记录", 2010), &QPushButton::clicked, this, &CFormQuery::OnQuery);
    connect(AddButton(box, first, "重试选中记录", 2011), &QPushButton::clicked, this, &CFormQuery::OnRetry);
    connect(AddButton(box, first, "删除选中记录", 2012), &QPushButton::clicked, this, &CFormQuery::OnDelete);
    first->addWidget(new QLabel(QStringLiteral("标识"), box));
    m_token = new QLineEdit(box);
    m_token->setObjectName(QStringLiteral("edit2013"));
    m_token->setMaximumWidth(90);
    first->addWidget(m_token);
    connect(AddButton(box, first, "批量删除", 2014), &QPushButton::clicked, this, &CFormQuery::OnBatchDelete);
    auto *second = new QHBoxLayout;
    connect(AddButton(box, second, "立即重试未成功的传送任务", 2006), &QPushButton::clicked, this, &CFormQuery::OnRetryAll);
    connect(AddButton(box, second, "由日志生成传送任务", 2004), &QPushButton::clicked, this, &CFormQuery::OnTasksFromLog);
    connect(AddButton(box, second, "由原始记录生成传送任务记录", 2022), &QPushButton::clicked, this,
            &CFormQuery::OnTasksFromRecords);
    // The two button rows are made without a parent; adding them here hands them to the box's
    // layout.
    rows->addLayout(first);
    rows->addLayout(second);
    layout->addWidget(box);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), side, kGridId);
    m_grid->setObjectName(QStringLiteral("grid%1").arg(kGridId));
    layout->addWidget(m_grid, 1);
    m_failures = new QLabel(side);
    m_failures->setObjectName(QStringLiteral("static2015"));
    m_failures->setStyleSheet(QStringLiteral("color: #c00000"));
    // Hidden until OnQuery finds a row with an error text.
    m_failures->setVisible(false);
    layout->addWidget(m_failures);
    return side;
}

QWidget *CFormQuery::BuildBatchSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    m_tabs = new QTabBar(side);
    m_tabs->setObjectName(QStringLiteral("tab2030"));
    m_tabs->addTab(QStringLiteral("基础数据同步"));
    m_tabs->addTab(QStringLiteral("恢复分店业务数据"));
    m_tabs->setCurrentIndex(0);
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged, and OnTabChanging uses m_start, m_typeLabel and m_tree, which don't exist
    // yet.
    connect(m_tabs, &QTabBar::currentChanged, this, &CFormQuery::OnTabChanging);
    layout->addWidget(m_tabs);
    auto *choice = new QHBoxLayout;
    m_typeLabel = new QLabel(QStringLiteral("数据类型选择"), side);
    choice->addWidget(m_typeLabel);
    m_grouping = new QComboBox(side);
    m_grouping->setObjectName(QStringLiteral("combo2029"));
    m_grouping->addItems({QStringLiteral("按门店分组"), QStringLiteral("按数据类型分组")});
    m_grouping->setCurrentIndex(0);
    // At a branch the box stays hidden at index 0, and FillTree still reads its index from there.
    m_grouping->setVisible(m_headOffice);
    // Connected after the items are added for the same reason as the tabs: filling an empty box
    // changes its index.
    connect(m_grouping, &QComboBox::currentIndexChanged, this, &CFormQuery::OnGroupingChanged);
    choice->addWidget(m_grouping);
    choice->addStretch();
    layout->addLayout(choice);
    m_tree = new CSyncTypeTree(side);
    m_tree->setObjectName(QStringLiteral("tree2027"));
    layout->addWidget(m_tree, 1);
    auto *bottom = new QHBoxLayout;
    m_start = AddButton(side, bottom, "开始执行", 2023);
    connect(m_start, &QPushButton::clicked, this, &CFormQuery::OnStart);
    m_status = new QLabel(side);
    m_status->setObjectName(QStringLiteral("status2026"));
    bottom->addWidget(m_status, 1);
    layout->addLayout(bottom);
    return side;
}

void CFormQuery::SetUpGrid()
{
    ListGrid::Setup(m_grid, &m_mgr, kQueueColumns);
    m_grid->SetSingleRowSelection(true);
    m_grid->SetHeaderSort(true);
    // Leaves just the header row; OnQuery sets the count again for the rows it reads.
    m_grid->SetRowCount(1);
}

void CFormQuery::OnQuery()
{
    // If the queue can't be read, the grid keeps the rows it showed before.
    const std::optional<std::vector<SyncQueueRows::Row>> rows = SyncQueueRows::Waiting(m_busSend);
    if (!rows)
        return;
    // Row 0 is the header, so three tasks need four rows and fill rows 1 to 3.
    m_grid->SetRowCount(1 + int(rows->size()));
    int r = 1;
    int failing = 0;
    for (const SyncQueueRows::Row &row : *rows) {
        m_grid->SetItemText(r, kAppIdColumn, row.appId);
        // The cell name carries what the cell doesn't show. Here it is the queue row's id, which
        // OnDelete needs, as the shown AppId is not the id it deletes by.
        m_grid->SetCellName(r, kAppIdColumn, row.id);
        m_grid->SetItemText(r, kTokenColumn, QString::number(row.token, 16));
        // The token is shown in hexadecimal but named in decimal: 4660 shows as 1234 and is named
        // 4660. OnRetry and OnBatchDelete read the name, so both must keep to decimal.
        m_grid->SetCellName(r, kTokenColumn, QString::number(row.token));
        m_grid->SetItemText(r, 2, row.bOK);
        m_grid->SetItemText(r, 3, row.time);
        m_grid->SetItemText(r, 4, row.count);
        m_grid->SetItemText(r, kModeColumn, ModeName(row.bDirect));
        // Keeps the number behind the shown mode name, for OnRetry to compare with kDirectMode.
        m_grid->SetItemData(r, kModeColumn, row.bDirect);
        m_grid->SetItemText(r, kErrorColumn, row.error);
        failing += row.error.isEmpty() ? 0 : 1;
        ++r;
    }
    m_grid->update();
    m_failures->setText(failing > 0 ? QStringLiteral("有%1条传送任务传送失败，原因见“失败原因”一列").arg(failing) : QString());
    m_failures->setVisible(failing > 0);
}

// Returns -1 when no data row has the focus, so callers must check before they use it. The header
// rows don't count. `tell` decides whether the user is asked to choose a row.
int CFormQuery::FocusedRow(bool tell) const
{
    const int row = m_grid->FocusRow();
    if (row >= m_grid->GetFixedRowCount() && row < m_grid->GetRowCount())
        return row;
    if (tell)
        ShowMessageBox(kChooseRow, kFormQueryCaption);
    return -1;
}

// A direct row goes to the direct sender while one serves it; else, as every
// other row, to the transfer side as a resend.
void CFormQuery::OnRetry()
{
    const int row = FocusedRow(true);
    if (row < 0)
        return;
    const int code = m_grid->GetCellName(row, kTokenColumn).toInt();
    // Must outlive the bus call below, because the record holds a pointer into this array and not
    // a copy.
    const QByteArray recordId = m_grid->GetItemText(row, kAppIdColumn).toUtf8();
    // Stays 0 when nobody answers, and the row then goes out as a resend.
    int32_t directServed = 0;
    BusSend<PM_SERVICE_IS_SERVED>(m_busSend, PM_NET_SEND_DIRECT, &directServed);
    if (m_grid->GetItemData(row, kModeColumn) == kDirectMode && directServed) {
        // Only the low 16 bits of the code are sent, joined with the request flag: 0x11234 goes
        // out as 0x1234. The data is the bare record id, whereas the resend below packs code and
        // id together.
        NET_RECORD record{static_cast<uint32_t>(code & 0xFFFF) | NET_FLAG_REQUEST, recordId.constData(),
                          static_cast<uint32_t>(recordId.size())};
        BusSend<PM_NET_SEND_DIRECT>(m_busSend, &record, 0);
        return;
    }
    const QByteArray data = SyncPacket::Resend(code, recordId);
    NET_RECORD record{NET_SYNC_RESEND, data.constData(), static_cast<uint32_t>(data.size())};
    // Nothing is awaited and the grid isn't read again, so the outcome shows after the next query.
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

void CFormQuery::OnDelete()
{
    const int row = FocusedRow(true);
    if (row < 0)
        return;
    const qint64 id = m_grid->GetCellName(row, kAppIdColumn).toLongLong();
    CSaveWait wait(this, m_busSend);
    // The grid row goes only after the database delete has succeeded; on failure it stays and the
    // reason is shown.
    if (!wait.Run([&] { return SyncQueueRows::DeleteRow(m_busSend, id); })) {
        ShowMessageBox(wait.FailureText(), kFormQueryCaption);
        return;
    }
    m_grid->DeleteRow(row);
    m_grid->update();
}

void CFormQuery::OnBatchDelete()
{
    const QString text = m_token->text().trimmed();
    bool hex = false;
    // Read as hexadecimal, the way the grid shows tokens: 1A gives 26. Empty text, other letters
    // or a number too large for int leave `hex` false, and nothing is deleted.
    const int token = text.toInt(&hex, 16);
    if (!hex) {
        ShowMessageBox(QStringLiteral("标识应为十六进制的数字！"), kFormQueryCaption);
        return;
    }
    // The delete covers every waiting or shown row of that token, so anything but Ok ends here.
    if (ShowMessageBox(QStringLiteral("的确要批量删除标识为: %1 的重传记录吗？").arg(text), kFormQueryCaption,
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Ok)
        return;
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return SyncQueueRows::DeleteToken(m_busSend, token); })) {
        ShowMessageBox(wait.FailureText(), kFormQueryCaption);
        return;
    }
    // Goes from the bottom up, because deleting a row moves the ones below it up and a downward
    // loop would skip the next one. It stops above the header rows.
    for (int row = m_grid->GetRowCount() - 1; row >= m_grid->GetFixedRowCount(); --row) {
        if (m_grid->GetCellName(row, kTokenColumn).toInt() == token)
            m_grid->DeleteRow(row);
    }
    m_grid->update();
}

void CFormQuery::OnRetryAll()
{
    // Carries no data, since the request is for the whole queue and not for one row. The message
    // below confirms the sending, not the result.
    NET_RECORD record{NET_SYNC_RETRY_FAILED, nullptr, 0};
    BusSend<PM_NET_SEND>(m_busSend, &record, 0);
    ShowMessageBox(QStringLiteral("请求已发出！"), kFormQueryCaption);
}

void CFormQuery::OnTasksFromLog()
{
    // The head-office flag found at construction goes along. Any outcome without a case of its own
    // is reported as a missing database connection.
    switch (SyncTasks::FromLog(m_busSend, m_headOffice)) {
    case SyncTasks::Outcome::Done:
        ShowMessageBox(kOperationDone, kFormQueryCaption);
        break;
    case SyncTasks::Outcome::NoQueueTable:
        ShowMessageBox(QStringLiteral("重传记录表不存在，无法执行该操作！"), kFormQueryCaption);
        break;
    default:
        ShowMessageBox(QStringLiteral("无法得到数据库连接！"), kFormQueryCaption);
        break;
    }
}

void CFormQuery::OnTasksFromRecords()
{
    // FromRecords runs on this thread and holds up the window until it returns. The cursor is
    // reset before a message box opens.
    setCursor(Qt::WaitCursor);
    const SyncTasks::Outcome outcome = SyncTasks::FromRecords(m_busSend);
    unsetCursor();
    switch (outcome) {
    case SyncTasks::Outcome::Done:
        ShowMessageBox(kOperationDone, kFormQueryCaption);
        break;
    case SyncTasks::Outcome::NoTableList:
        ShowMessageBox(QStringLiteral("无法得到数据类型列表，操作失败！"), kFormQueryCaption);
        break;
    default:
        ShowMessageBox(QStringLiteral("无法得到数据库连接！"), kFormQueryCaption);
        break;
    }
}

// Takes the tab from m_currentTab but the grouping from the box itself. OnTabChanging must
// therefore store the new index before it calls this.
void CFormQuery::FillTree()
{
    m_typeLabel->setText(m_currentTab == CSyncTypeTree::kBaseData ? QStringLiteral("基础数据类型选择")
                                                                   : QStringLiteral("业务数据类型选择"));
    m_tree->Fill(m_busSend, CSyncTypeTree::Tab(m_currentTab), m_headOffice,
                 CSyncTypeTree::Grouping(m_grouping->currentIndex()));
}

// Runs after the tab bar has already moved, while m_currentTab still holds the former tab. That is
// how a change can be taken back below.
void CFormQuery::OnTabChanging(int index)
{
    if (index == m_currentTab)
        return;
    // A disabled start button stands for a running batch, whose types are shown in this tree;
    // refilling it now is refused.
    if (!m_start->isEnabled()) {
        // Keeps the move back from being signalled as another tab change.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_currentTab);
        ShowMessageBox(QStringLiteral("当前操作未完成，不能进行切换！"), kFormQueryCaption);
        return;
    }
    m_currentTab = index;
    FillTree();
}

// Works like OnTabChanging: the box has already changed, and m_currentGrouping holds the value to
// go back to while a batch runs.
void CFormQuery::OnGroupingChanged(int index)
{
    if (index == m_currentGrouping)
        return;
    if (!m_start->isEnabled()) {
        const QSignalBlocker blocker(m_grouping);
        m_grouping->setCurrentIndex(m_currentGrouping);
        ShowMessageBox(QStringLiteral("当前操作未完成，不能进行切换！"), kFormQueryCaption);
        return;
    }
    m_currentGrouping = index;
    FillTree();
}

void CFormQuery::OnStart()
{
    if (m_tabs->currentIndex() < 0)
        return;
    // Disabled before Start, so that a batch finishing within that call still leaves the button
    // enabled. It also locks the tabs and the grouping.
    m_start->setEnabled(false);
    // The restore tab decides first, at the head office and at a branch alike. On the base data
    // tab the head office pushes and a branch refreshes.
    const CSyncBatch::Kind kind = m_currentTab == CSyncTypeTree::kRestore ? CSyncBatch::kRestore
                                  : m_headOffice                         ? CSyncBatch::kPush
                                                                         : CSyncBatch::kRefresh;
    m_batch->Start(kind);
}

void CFormQuery::OnBatchFinished()
{
    // Also lets the tabs and the grouping change again, since both handlers test this button.
    m_start->setEnabled(true);
}
