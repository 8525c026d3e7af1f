/*
 * Shows one worker's standards in two grids, additions and deductions, and saves the edited
 * amounts. FillGrids reads each item through SalaryData::GetStandard and keeps two texts per item:
 * the stored value in m_loaded and the last accepted amount in m_shown. An edit arrives through
 * OnGridNotice, is checked by OnAmountTyped and refreshes the totals. OK compares m_shown with
 * m_loaded and passes the differences to SalaryData::SaveStandards along with the loaded values,
 * which lets the save notice a change made elsewhere.
 */
#include "cworkersalary.h"

#include "salarydata.h"
#include "salaryitems.h"
#include "salarystanrecord.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "savepass.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The ids pick the slot and object name in NewGrid and tell the two grids apart in OnGridNotice,
// so they must differ.
constexpr int kWorkerSalaryAdditionsId = 2001;
constexpr int kWorkerSalaryDeductionsId = 2002;
constexpr int kWorkerSalaryAmount = 1;

} // namespace

CWorkerSalary::CWorkerSalary(PFN_BUS_SEND busSend, const QString &worker, QWidget *parent)
    : QDialog(parent)
    , m_busSend(busSend)
    , m_worker(worker)
{
    setWindowTitle(QStringLiteral("员工薪资"));
    setObjectName(QStringLiteral("workerSalary"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("员工姓名"), this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    m_name->setObjectName(QStringLiteral("workerName"));
    layout->addWidget(m_name, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("加项"), this), 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("减项"), this), 1, 2, 1, 2);
    m_grids[0] = NewGrid(kWorkerSalaryAdditionsId);
    m_grids[1] = NewGrid(kWorkerSalaryDeductionsId);
    layout->addWidget(m_grids[0], 2, 0, 1, 2);
    layout->addWidget(m_grids[1], 2, 2, 1, 2);
    const char *captions[3] = {"加项小计", "减项小计", "合计"};
    const char *names[3] = {"additionTotal", "deductionTotal", "total"};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), 3 + i, 0);
        m_totals[i] = new QLabel(this);
        m_totals[i]->setObjectName(QLatin1String(names[i]));
        layout->addWidget(m_totals[i], 3 + i, 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CWorkerSalary::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CWorkerSalary::reject);
    layout->addWidget(buttons, 6, 0, 1, 4);
    resize(480, 460);
    FillGrids();
    UpdateTotals();
    // UpdateTotals has just enabled OK; it is turned off again here because nothing has been
    // edited yet, so the two calls must keep this order.
    m_ok->setEnabled(false);
    m_name->setText(GetWorkerName(m_busSend, m_worker));
}

CWorkerSalary::~CWorkerSalary()
{
    // The managers were created without a parent, so they are deleted by hand; the grids are
    // children of the dialog and go with it.
    delete m_mgrs[0];
    delete m_mgrs[1];
}

CGridCtrl *CWorkerSalary::NewGrid(int id)
{
    auto *grid = new CGridCtrl;
    grid->Create(QRect(0, 0, 210, 275), this, id);
    grid->setObjectName(id == kWorkerSalaryAdditionsId ? QStringLiteral("additions") : QStringLiteral("deductions"));
    auto *mgr = new CGridMgr;
    mgr->SetGridCtrl(grid);
    grid->SetGridMgr(mgr);
    mgr->SetGridStyle(2);
    m_mgrs[id == kWorkerSalaryAdditionsId ? 0 : 1] = mgr;
    grid->SetEditable(true);
    grid->SetBkColor(Qt::white);
    grid->SetColumnCount(2);
    grid->SetRowCount(1);
    grid->SetFixedColumnCount(1);
    // Row 0 holds the headings, so loops over the items start at row 1.
    grid->SetFixedRowCount(1);
    grid->SetItemText(0, 0, QStringLiteral("名称"));
    grid->SetItemText(0, 1, QStringLiteral("金额(元)"));
    grid->SetColumnWidth(0, 100);
    grid->SetColumnWidth(1, 100);
    grid->SetColumnAmountRule(kWorkerSalaryAmount, AmountRule::Payment());
    connect(grid, &CGridCtrl::notify, this, &CWorkerSalary::OnGridNotice);
    return grid;
}

void CWorkerSalary::FillGrids()
{
    for (CSalaryStanRecord *item : GetSalaryItems(true)) {
        CGridCtrl *grid = m_grids[item->GetAddItem() != 0 ? 0 : 1];
        const int row = grid->InsertRow(item->GetName());
        // Declared inside the loop so that it starts empty for each item: GetStandard leaves it
        // alone when the read fails.
        QString stored;
        const QString amount = FormatAmount(SalaryData::GetStandard(m_busSend, m_worker, item->GetId(), &stored));
        grid->SetItemText(row, kWorkerSalaryAmount, amount);
        // The row points at the cached record and does not own it; freeing or removing that record
        // while the dialog is open would leave ItemOf with a dangling pointer.
        grid->SetItemData(row, 0, reinterpret_cast<intptr_t>(item));
        m_loaded.insert(item->GetId(), stored);
        m_shown.insert(item->GetId(), amount);
    }
    for (CGridCtrl *grid : m_grids)
        grid->Refresh();
}

double CWorkerSalary::SumOf(const CGridCtrl *grid) const
{
    double sum = 0;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        sum += ParseAmount(grid->GetItemText(row, kWorkerSalaryAmount)).value_or(0);
    return sum;
}

void CWorkerSalary::UpdateTotals()
{
    // With additions of 5000 and 300 and a deduction of 200, the three labels stand for 5300, 200
    // and 5100.
    const double additions = SumOf(m_grids[0]);
    const double deductions = SumOf(m_grids[1]);
    m_totals[0]->setText(FormatAmount(additions));
    m_totals[1]->setText(FormatAmount(deductions));
    m_totals[2]->setText(FormatAmount(additions - deductions));
    m_ok->setEnabled(true);
}

void CWorkerSalary::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_ENDLABELEDIT || nm.iColumn != kWorkerSalaryAmount)
        return;
    // Both grids send to this slot; the sender's id picks the one that was edited.
    for (CGridCtrl *grid : m_grids) {
        if (grid->GetDlgCtrlID() == int(nm.idFrom))
            OnAmountTyped(grid, nm.iRow);
    }
}

QString CWorkerSalary::ItemOf(const CGridCtrl *grid, int row)
{
    auto *item = reinterpret_cast<CSalaryStanRecord *>(grid->GetItemData(row, 0));
    return item ? item->GetId() : QString();
}

// A standard is an amount of its own, never below zero: a refused text goes
// back to what the cell held.
void CWorkerSalary::OnAmountTyped(CGridCtrl *grid, int row)
{
    const QString item = ItemOf(grid, row);
    const std::optional<double> amount = ParseAmount(grid->GetItemText(row, kWorkerSalaryAmount), AmountRule::Payment());
    if (!amount) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        grid->SetItemText(row, kWorkerSalaryAmount, m_shown.value(item));
    } else {
        // m_shown takes the formatted amount first and the cell is then rewritten from it, so the
        // two agree.
        m_shown.insert(item, FormatAmount(*amount));
        grid->SetItemText(row, kWorkerSalaryAmount, m_shown.value(item));
    }
    grid->Refresh();
    UpdateTotals();
}

// The amounts changed here in one transaction: on failure nothing is stored
// and the dialog stays open.
void CWorkerSalary::accept()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    QList<SalaryData::Standard> standards;
    for (const CGridCtrl *grid : m_grids) {
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const QString item = ItemOf(grid, row);
            // Read from m_shown, not from the cell, so an amount saved here is one that was loaded
            // or passed the check.
            const std::optional<double> amount = ParseAmount(m_shown.value(item));
            const QString loaded = m_loaded.value(item);
            // Both sides are formatted before comparing, so a stored 100 and a shown 100.00 count
            // as the same and the row is skipped. An empty loaded text converts to 0, so an
            // untouched 0 is skipped too.
            if (item.isEmpty() || !amount || FormatAmount(*amount) == FormatAmount(loaded.toDouble()))
                continue;
            standards.append({item, *amount, loaded});
        }
    }
    // The dialog stays painted while the amounts wait for the server.
    const PFN_BUS_SEND busSend = m_busSend;
    const QString worker = m_worker;
    CSaveWait wait(this, busSend);
    const SalaryData::SaveResult result = wait.RunFor<SalaryData::SaveResult>(
        [&] { return SalaryData::SaveStandards(busSend, worker, standards); }, {SalaryData::SaveResult::Failed});
    switch (result) {
    case SalaryData::SaveResult::Saved:
        break;
    case SalaryData::SaveResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        return;
    case SalaryData::SaveResult::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        return;
    }
    // After a save each standard's loaded text is what the server now holds, and keeping it makes
    // a later comparison start from there. The other results have returned above, so m_loaded is
    // unchanged for another try.
    for (const SalaryData::Standard &standard : standards)
        m_loaded.insert(standard.item, standard.loaded);
    QDialog::accept();
}
