// The two record tabs and the undo of a use.
#include "cdlghistorydoctor.h"

#include "checkright.h"
#include "doctorstoredata.h"
#include "gridctrl.h"
#include "listdate.h"
#include "listpatients.h"
#include "messagebox.h"
#include "patientlock.h"
#include "resuserecord.h"
#include "savewait.h"
#include "storeasks.h"
#include "storecache.h"
#include "storeformat.h"
#include "storelistgrid.h"
#include "storemenu.h"
#include "systemtexts.h"
#include "workername.h"
#include "hostnow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QList<StoreListGrid::Column> kReceiveColumns = {
    {"日期", 100}, {"类型", 80}, {"数量", 80}, {"领用人", 100}, {"操作员", 100}};
// Both column sets keep 数量 at index 2, so kQuantityColumn serves the total row of either tab.
const QList<StoreListGrid::Column> kDoctorHistoryUseColumns = {{"操作时间", 100}, {"类型", 80},     {"数量", 80}, {"领用人", 100},
                                                  {"操作员", 100},   {"用于患者", 100}, {"病历号", 100}};
constexpr int kQuantityColumn = 2;
constexpr int kIssued = 2;   // ledger stock-out: goods handed to the recipient

} // namespace

// Builds the labels, the tabs and the one grid they share, then fills it through ShowTab(). Name,
// size, unit and batch are shown as the caller gives them; only the category is looked up.
CDlgHistoryDoctor::CDlgHistoryDoctor(PFN_BUS_SEND busSend, CStoreCache &cache, const QString &itemId,
                                     const QString &receiverId, const QString &name, const QString &size,
                                     const QString &unit, const QString &batch, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_itemId(itemId)
    , m_receiverId(receiverId)
    , m_batch(batch)
{
    setWindowTitle(QStringLiteral("物品领用使用情况"));
    m_batchMode = StoreAsks::BatchMode(busSend);
    auto *layout = new QVBoxLayout(this);
    auto *labels = new QGridLayout;
    // The category stays blank when the item is not in the cache.
    const QString category = cache.FindItem(itemId) ? cache.GetItemCategoryName(itemId) : QString();
    const struct {
        const char *label;
        QString value;
    } rows[] = {{"物品名称：", name}, {"类别：", category}, {"规格：", size}, {"批次：", batch}, {"单位：", unit}};
    int at = 0;
    for (const auto &row : rows) {
        // Three pairs to a row: the fifth entry (单位) takes columns 2 and 3 of row 1, which leaves
        // column 5 of that row free for the undo button. A sixth entry would collide with it.
        labels->addWidget(new QLabel(QString::fromUtf8(row.label), this), at / 3, (at % 3) * 2);
        labels->addWidget(new QLabel(row.value, this), at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    m_undo = new QPushButton(QStringLiteral("撤销使用记录"), this);
    // Hidden until ShowUses() has checked the right.
    m_undo->hide();
    labels->addWidget(m_undo, 1, 5);
    layout->addLayout(labels);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedNorth);
    // The tabs are added in the order of the Tab enum, because ShowTab() compares the tab index
    // with kUseTab (0) and kReceiveTab (1).
    m_tabs->addTab(QStringLiteral("使用记录"));
    m_tabs->addTab(QStringLiteral("领用记录"));
    m_tabs->setCurrentIndex(kUseTab);
    layout->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_grid = StoreListGrid::Create(this, 3000, kDoctorHistoryUseColumns, false);
    layout->addWidget(m_grid, 1);
    resize(720, 420);
    // Connected only now: adding the first tab already emits currentChanged, and ShowTab() needs
    // the grid and the undo button to exist. The first fill is the explicit call below.
    connect(m_tabs, &QTabBar::currentChanged, this, &CDlgHistoryDoctor::ShowTab);
    connect(m_undo, &QPushButton::clicked, this, &CDlgHistoryDoctor::OnUndoUse);
    ShowTab();
}

// Queries the current tab's records again on each call, so it also serves as the refresh after an
// undo.
void CDlgHistoryDoctor::ShowTab()
{
    if (m_tabs->currentIndex() == kReceiveTab)
        ShowReceives();
    else if (m_tabs->currentIndex() == kUseTab)
        ShowUses();
}

void CDlgHistoryDoctor::ShowReceives()
{
    // Receive records cannot be undone here, so the button goes before anything else can fail.
    m_undo->hide();
    // Replacing the columns also clears the other tab's rows. If the query below fails, the tab
    // shows its headings alone, with no total.
    StoreListGrid::SetColumns(m_grid, kReceiveColumns);
    QList<DoctorStoreData::HistoryLine> lines;
    if (!DoctorStoreData::ReceiveHistory(m_busSend, m_itemId, m_batch, m_receiverId, m_batchMode, &lines))
        return;
    double total = 0;
    for (const DoctorStoreData::HistoryLine &line : lines) {
        // Every type other than kIssued counts as a return. The row shows the quantity as the
        // query gives it and only the total applies the sign: 10 received and 3 returned add up to
        // 7.
        const bool received = line.type == kIssued;
        total += received ? line.quantity : -line.quantity;
        StoreListGrid::AppendRow(m_grid, {ListDate(line.date), received ? QStringLiteral("领用") : QStringLiteral("领用退库"),
                                          StoreFormat::FormatQuantity(m_busSend, line.quantity),
                                          GetWorkerName(m_busSend, line.receiver), GetWorkerName(m_busSend, line.operatorId)});
    }
    const int row = StoreListGrid::AppendRow(m_grid, {QStringLiteral("合计")});
    m_grid->SetItemText(row, kQuantityColumn, StoreFormat::FormatQuantity(m_busSend, total));
    m_grid->Refresh();
}

void CDlgHistoryDoctor::ShowUses()
{
    // Checked on each showing of the tab, and before the query, so the button's state does not
    // depend on the query succeeding.
    m_undo->setVisible(CheckRight(m_busSend, StoreMenu::kRightUndoUse, false) != 0);
    StoreListGrid::SetColumns(m_grid, kDoctorHistoryUseColumns);
    QList<DoctorStoreData::HistoryLine> lines;
    if (!DoctorStoreData::UseHistory(m_busSend, m_itemId, m_batch, m_receiverId, m_batchMode, &lines))
        return;
    // The patient ids of all lines are handed over together, and each row then takes its name and
    // number from that one list. An id can occur more than once.
    QStringList patientIds;
    for (const DoctorStoreData::HistoryLine &line : std::as_const(lines))
        patientIds << line.patient;
    const CListPatients patients(m_busSend, patientIds);
    double total = 0;
    for (const DoctorStoreData::HistoryLine &line : lines) {
        // An undo is a line of its own and is subtracted: a use of 5 followed by its undo of 5
        // leaves both rows in place and a total of 0.
        const bool use = line.type == DoctorStoreData::kUse;
        total += use ? line.quantity : -line.quantity;
        const int row = StoreListGrid::AppendRow(
            m_grid, {line.date, use ? QStringLiteral("使用") : QStringLiteral("使用撤销"),
                     StoreFormat::FormatQuantity(m_busSend, line.quantity), GetWorkerName(m_busSend, line.receiver),
                     GetWorkerName(m_busSend, line.operatorId), patients.Name(line.patient),
                     patients.Number(line.patient)});
        // The record's id travels as the name of the row's first cell. OnUndoUse() reads it from
        // there, so the cell name must stay on column 0 in both places.
        m_grid->SetCellName(row, 0, line.id);
    }
    const int row = StoreListGrid::AppendRow(m_grid, {QStringLiteral("合计")});
    m_grid->SetItemText(row, kQuantityColumn, StoreFormat::FormatQuantity(m_busSend, total));
    m_grid->Refresh();
}

// The right is checked here too: a hidden button is no guard.
void CDlgHistoryDoctor::OnUndoUse()
{
    const int row = m_grid->FocusRow();
    // Row 0 is the header, and a smaller number means no row is focused. The tab is tested because
    // only the rows of the use tab carry a record id.
    if (row < 1 || m_tabs->currentIndex() != kUseTab)
        return;
    if (!CheckRight(m_busSend, StoreMenu::kRightUndoUse, true))
        return;
    // The time of the undo comes from the host's clock through the bus, not straight from this
    // workstation.
    const QString date = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString useId = m_grid->GetCellName(row, 0);
    const QString userId = StoreAsks::UserId(m_busSend);
    // The window stays painted while the undo waits for the server.
    using Result = DoctorStoreData::WriteResult;
    // Filled by UndoUse() and needed afterwards for the announcement, so it has to outlive the
    // wait.
    CResUseRecord undo;
    CSaveWait wait(this, m_busSend);
    // The id, user and time were read beforehand, so the work passed in touches no widget. Failed
    // and NoConnection are named because these are the two results whose message may come from the
    // wait object.
    switch (wait.RunFor<Result>([&] { return DoctorStoreData::UndoUse(m_busSend, useId, userId, date, &undo); },
                                {Result::Failed, Result::NoConnection})) {
    case DoctorStoreData::WriteResult::NoConnection:
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    case DoctorStoreData::WriteResult::NotFound:
        ShowMessageBox(QStringLiteral("未找到使用记录，撤销失败！"), windowTitle());
        return;
    case DoctorStoreData::WriteResult::AlreadyUndone:
        ShowMessageBox(QStringLiteral("该使用记录已撤销，不能再次撤销！"), windowTitle());
        return;
    case DoctorStoreData::WriteResult::PatientGone:
        ShowMessageBox(QString::fromUtf8(kPatientGoneText), windowTitle());
        return;
    case DoctorStoreData::WriteResult::WorkerGone:
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), windowTitle());
        return;
    case DoctorStoreData::WriteResult::Failed:
        // Failed covers two cases: trouble with the server, which the wait object describes, and
        // any other failure, which gets the general text.
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QString::fromUtf8(SystemText::kOperationFailed),
                       windowTitle());
        return;
    case DoctorStoreData::WriteResult::Saved:
        // Announced only once the undo is saved. ShowTab() then reads the records again, so the
        // new undo row and the reduced total appear; the other results leave the grid as it was.
        DoctorStoreData::AnnounceUse(m_busSend, undo);
        ShowTab();
        return;
    }
}
