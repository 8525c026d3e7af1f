/*
 * Lists a cashier's cash-out records in the search grid shared through the bus, with a totals row
 * beneath, and deletes the last one on request. Run lays out the headings, queries and fills the
 * rows; DeleteLast works from what Run left behind: the row above the totals, the record id stored
 * as a cell name, and the cashier remembered in m_shownCashier. A search therefore has to come
 * before a deletion. The deletion itself runs through a wait, and a successful one ends in a new
 * search.
 */
#include "cdlgsearchchargeout.h"

#include "chargeevents.h"
#include "chargeoutrecord.h"
#include "chargeoutsearchqueries.h"
#include "chargesearchgridpage.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// This right narrows rather than widens: whoever holds it sees the hint and gets a list statement
// with latestOnly set.
constexpr int kRightLatestOnly = 241;
constexpr int kRightDeleteCashOut = 239;
// Nine fixed headings (columns 0 to 8), seven payment methods (9 to 15) and the operator (16); a
// change to one of these groups must be followed here.
constexpr int kChargeOutColumns = 17;
constexpr int kChargeOutRowHeight = 22;
const ListGridColumn kChargeOutHeader[] = {
    {"", 30},          {"上次出款时间", 130},   {"上次剩余现金", 90}, {"本次出款时间", 130}, {"本阶段现金收入", 90},
    {"本次出款现金", 90}, {"本次剩余现金", 90}, {"本次银行卡", 90},   {"本次会员卡", 90},
};

} // namespace

CDlgSearchChargeOut::CDlgSearchChargeOut(PFN_BUS_SEND busSend, QWidget *parent)
    : CChargeSearchPage(parent)
    , m_busSend(busSend)
{
    setWindowFlags(Qt::Widget);
    QFont pageFont(QStringLiteral("宋体"));
    pageFont.setPointSize(9);
    setFont(pageFont);
    auto *form = new QGridLayout(this);
    form->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_latestOnlyHint = new QLabel(QStringLiteral("提示：您只能查询最后一次出款记录"), this);
    m_latestOnlyHint->setObjectName(QStringLiteral("3201"));
    m_cashier = new QComboBox(this);
    m_cashier->setObjectName(QStringLiteral("3060"));
    m_cashier->setMinimumWidth(90);
    m_delete = new QPushButton(QStringLiteral("删除最后一次出款记录，重新出款"), this);
    m_delete->setObjectName(QStringLiteral("3202"));
    form->addWidget(m_latestOnlyHint, 0, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("收款员为"), this), 1, 0);
    form->addWidget(m_cashier, 1, 1);
    form->addWidget(m_delete, 1, 2);
    connect(m_delete, &QPushButton::clicked, this, &CDlgSearchChargeOut::DeleteLast);
    FillOptions();
}

void CDlgSearchChargeOut::FillOptions()
{
    m_cashier->clear();
    m_workers.clear();
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_CASHIER, &m_workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_cashier->addItem(worker.name, worker.id);
    // No cashier is preselected; a search made in this state passes an empty id.
    m_cashier->setCurrentIndex(-1);
    m_delete->setEnabled(CheckRight(m_busSend, kRightDeleteCashOut, false) != 0);
    m_latestOnlyHint->setVisible(CheckRight(m_busSend, kRightLatestOnly, false) != 0);
}

void CDlgSearchChargeOut::SetUpGrid(CGridCtrl *grid)
{
    grid->Clear();
    grid->DeleteAllItems();
    ListGrid::SetHeaderSize(grid, kChargeOutColumns);
    int col = 0;
    for (const ListGridColumn &column : kChargeOutHeader)
        ListGrid::SetHeaderCell(grid, col++, column.header, column.width);
    PAY_METHOD_LIST methods;
    BusSend<PM_CHARGE_LIST_PAYMENT_METHODS>(m_busSend, 0, &methods);
    // Method ids are single bits, 1, 2, 4 up to 64, giving seven columns. An id without a method
    // still gets its column, headed by the bare prefix, so the amounts to its right stay under
    // their own headings.
    for (int bit = 1; bit <= 64; bit <<= 1) {
        const auto method = std::find_if(methods.begin(), methods.end(), [bit](const PAY_METHOD *m) { return m->id == bit; });
        const QString name = method == methods.end() ? QString() : (*method)->name;
        ListGrid::SetHeaderCell(grid, col++, QStringLiteral("本次%1").arg(name), 90);
    }
    ListGrid::SetHeaderCell(grid, col, "操作人", 90);
    // Only the heading row remains, so a search that fails further on shows no old records and
    // leaves DeleteLast nothing to pick.
    grid->SetRowCount(1);
    grid->SetEditable(false);
}

void CDlgSearchChargeOut::Run(int32_t *)
{
    CGridCtrl *grid = CChargeSearchGridPage::SearchGrid(m_busSend);
    if (!grid)
        return;
    SetUpGrid(grid);
    // Remembered for DeleteLast, so that choosing another cashier without searching again does not
    // change whose record is deleted.
    m_shownCashier = m_cashier->currentIndex() < 0 ? QString() : m_cashier->currentData().toString();
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    const bool latestOnly = CheckRight(m_busSend, kRightLatestOnly, false) != 0;
    const int found = rs.Query(ChargeOutSearchQueries::ListStatement(m_shownCashier, latestOnly));
    if (found < 0)
        return;
    // One heading row, the records, one totals row: 3 records need 5 rows, with the totals in row
    // 4.
    grid->SetRowCount(found + 2);
    double taken = 0, handedOut = 0;
    CChargeOutRecord record(rs.Get());
    int row = 1;
    // The row bound keeps records out of the totals row even if the recordset yields more than the
    // count reported.
    for (; !rs->IsEOF() && row <= found; rs->MoveNext(), ++row) {
        FillRow(grid, row, record);
        taken += record.GetFeeTotal();
        handedOut += record.GetFeeOut();
    }
    const int last = found + 1;
    grid->SetItemText(last, 1, QStringLiteral("合计"));
    grid->SetItemText(last, 3, QStringLiteral("%1次").arg(found));
    grid->SetItemText(last, 4, QString::number(taken, 'f', 2));
    grid->SetItemText(last, 5, QString::number(handedOut, 'f', 2));
}

void CDlgSearchChargeOut::FillRow(CGridCtrl *grid, int row, CChargeOutRecord &r)
{
    grid->SetRowHeight(row, kChargeOutRowHeight);
    grid->SetItemText(row, 0, QString::number(row));
    // The record id travels unseen as the name of cell 2; DeleteLast reads it from the same
    // column.
    grid->SetCellName(row, 2, r.GetId());
    // The order must match the headings from column 4 on: the first five amounts fill columns 4 to
    // 8, the other seven the payment methods in 9 to 15, which leaves col at 16 for the operator.
    const double amounts[] = {r.GetFeeTotal(),  r.GetFeeOut(),    r.GetFeeRemain2(), r.GetFeeBank(),   r.GetFeeCard(),
                              r.GetFeeYbcard(), r.GetFeeGift(),   r.GetFeeOther1(),  r.GetFeeOther2(), r.GetFeeOther3(),
                              r.GetFeeOther4(), r.GetFeeOther5()};
    grid->SetItemText(row, 1, r.GetPredate());
    grid->SetItemText(row, 2, FormatAmount(r.GetFeeRemain1()));
    grid->SetItemText(row, 3, r.GetDate());
    int col = 4;
    for (double amount : amounts)
        grid->SetItemText(row, col++, FormatAmount(amount));
    grid->SetItemText(row, col, GetWorkerName(m_busSend, r.GetOper()));
}

void CDlgSearchChargeOut::DeleteLast()
{
    CGridCtrl *grid = CChargeSearchGridPage::SearchGrid(m_busSend);
    if (!grid)
        return;
    // The last record stands just above the totals: with 5 rows that is row 3. An empty result has
    // 2 rows and gives 0, a bare heading gives -1, and both end here through the empty id.
    const int row = grid->GetRowCount() - 2;
    const QString id = row < 1 ? QString() : grid->GetCellName(row, 2);
    if (id.isEmpty())
        return;
    // The button may have been enabled under another login.
    if (!CheckRight(m_busSend, kRightDeleteCashOut, true))
        return;
    const QString question = QStringLiteral("确定删除最后一次出款记录吗？(出款时间:%1,出款金额:%2)")
                                 .arg(grid->GetItemText(row, 3), grid->GetItemText(row, 5));
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // The log note is the question's bracketed part: everything after the first bracket, less the
    // closing one, so rewording the question can change the log.
    const QString note = question.section(QLatin1Char('('), 1).chopped(1);
    // Copied to locals so that the callbacks below read no members of the page.
    const PFN_BUS_SEND busSend = m_busSend;
    const QString cashier = m_shownCashier;
    const auto writeLog = [&](IDbRecordset *connection) {
        // Written on the connection the deletion passes in, not on one of its own.
        return LogChargeChange(busSend, "删除", "出款记录", id, note, 0, connection);
    };
    // The page stays painted while the deletion waits for the server.
    using ChargeOutSearchQueries::Deleted;
    CSaveWait wait(this, busSend);
    const Deleted deleted = wait.RunFor<Deleted>([&] {
        CRecordsetLease rs(busSend);
        // The id shown to the user goes along with the cashier, so a record that is no longer the
        // latest is answered with NotLatest.
        return rs ? ChargeOutSearchQueries::DeleteLatest(rs.Get(), cashier, id, writeLog) : Deleted::Failed;
    }, {Deleted::Failed});
    switch (deleted) {
    case ChargeOutSearchQueries::Deleted::Done: break;
    case ChargeOutSearchQueries::Deleted::NotLatest:
        ShowMessageBox(QStringLiteral("该出款记录已不是最后一次出款，请重新查询！"), QStringLiteral("提示"));
        return;
    case ChargeOutSearchQueries::Deleted::Failed:
        ShowWarning(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    ShowMessageBox(QStringLiteral("删除出款记录成功，您可以重新出款了"), QStringLiteral("提示"));
    // Searches again with the present choice of cashier, which also renews the row and the cashier
    // that the next deletion relies on.
    Run(nullptr);
}
