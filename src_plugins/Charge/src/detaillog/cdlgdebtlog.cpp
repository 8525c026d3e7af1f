/*
 * Fills one grid from one read of the debts. The constructor adds the filter controls and the
 * heading. Query turns the controls into a range of days, a staff condition and a branch
 * condition, reads the matching lines into a list and then packs them into the grid. Heading and
 * rows both place their cells through Column(), which keeps them in step with and without the
 * branch column. Each row carries its patient id as the name of cell 0, and OnGridNotify sends
 * that id on when the row is selected.
 */
#include "cdlgdebtlog.h"

#include "chargedetailqueries.h"
#include "chargeloglookup.h"
#include "chargemodule.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridrowlook.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "statisticscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace ChargeDetailQueries;

namespace {

constexpr int kDebtLogRightOwnOnly = 1863;

// The texts array in Query follows this order entry by entry, 17 in both; a column added, removed
// or moved here needs the same change there.
const ListGridColumn kDebtLogColumns[] = {
    {"No.", 45},     {"收费票据号", 90}, {"收费日期", 85}, {"收款员", 60}, {"医生id", 60},  {"医生", 60},
    {"助理医生id", 60}, {"助理医生", 60}, {"护士id", 60},   {"护士", 60},   {"患者id", 60},  {"患者", 60},
    {"手机", 100},   {"电话", 100},      {"病历号", 70},   {"欠费项目", 150}, {"欠费金额", 70}};

} // namespace

CDlgDebtLog::CDlgDebtLog(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("欠费明细统计"))
{
    // Set before BuildHeader runs, because Column() and the column count depend on it.
    m_headOffice = m_module.IsHeadOffice();
    AddTodayRange();
    if (m_headOffice)
        StatisticScope::FillBranchList(m_busSend, AddControl(2041, new QComboBox(this), QStringLiteral("门店")));
    connect(AddButton(2025, QStringLiteral("查 询")), &QPushButton::clicked, this, &CDlgDebtLog::Query);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    EndFilterRow();
    BuildHeader();
    connect(m_grid, &CGridCtrl::notify, this, &CDlgDebtLog::OnGridNotify);
    m_rowLook = std::make_shared<CGridRowLook>();
}

void CDlgDebtLog::BuildHeader()
{
    // 17 columns, or 18 at the head office, where the branch takes grid column 1. Column() then
    // moves everything but the row number one to the right: "欠费金额", index 16, lands in grid column
    // 17.
    ListGrid::SetHeaderSize(m_grid, int(std::size(kDebtLogColumns)) + (m_headOffice ? 1 : 0));
    for (int i = 0; i < int(std::size(kDebtLogColumns)); ++i)
        ListGrid::SetHeaderCell(m_grid, Column(i), kDebtLogColumns[i].header, kDebtLogColumns[i].width);
    if (m_headOffice)
        ListGrid::SetHeaderCell(m_grid, 1, "门店", 90);
    m_grid->Refresh();
}

void CDlgDebtLog::Query()
{
    QDate begin, end;
    ReadDates(1185, 1186, begin, end);
    StatisticScope::ApplyDateRule(m_busSend, begin, end);
    // Cleared before the read, so that when no recordset can be had the grid shows the heading
    // alone and not the rows of an earlier query.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    // A user limited to himself sees the receipts on which he is the doctor.
    QString staffCondition = QStringLiteral("1=1");
    // Without the right the condition stays 1=1, which is true for every row and keeps the SQL
    // well formed.
    if (CheckRight(m_busSend, kDebtLogRightOwnOnly, false)) {
        QString self;
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &self);
        staffCondition = QStringLiteral("a.Server=") + SqlQuote(self);
    }
    const QString branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(m_busSend, m_module.IsHeadOffice(), static_cast<QComboBox *>(Control(2041))),
        QStringLiteral("a.section"));
    QList<DebtRow> rows;
    CChargeLogLookup lookup(m_busSend);
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        ReadDebts(rs.Get(), begin, end, staffCondition, branchCondition, rows);
        QStringList clients;
        clients.reserve(rows.size());
        for (const DebtRow &debt : rows)
            clients << debt.client;
        // Uses the recordset of ReadDebts a second time, which works because the debts already sit
        // in the list by now.
        lookup.ReadUncachedNames(rs.Get(), clients);
    }
    // A year is tens of thousands of rows: each goes in packed, its cells
    // made only when drawn; each patient asked of the patient module once, the
    // names its cache lacks read above in one go.
    m_grid->SetRowCount(int(rows.size()) + 1);
    const int columns = m_grid->GetColumnCount();
    // Both lists serve all rows. Each pass sets every cell again, the branch cell included, so
    // nothing of the row before remains.
    QStringList cells(columns);
    QStringList names(columns);
    int row = 0;
    for (const DebtRow &debt : rows) {
        ++row;
        const CChargeLogLookup::Patient &patient = lookup.PatientOf(debt.client);
        const QString texts[] = {QString::number(row),
                                 debt.fid,
                                 debt.operTime.left(10),
                                 lookup.WorkerName(debt.receiver),
                                 debt.server,
                                 lookup.WorkerName(debt.server),
                                 debt.assistServer,
                                 lookup.WorkerName(debt.assistServer),
                                 debt.business,
                                 lookup.WorkerName(debt.business),
                                 debt.client,
                                 patient.name,
                                 patient.mobile,
                                 patient.phone,
                                 patient.number,
                                 debt.name,
                                 FormatAmount(debt.owed)};
        for (int i = 0; i < int(std::size(texts)); ++i)
            cells[Column(i)] = texts[i];
        if (m_headOffice)
            cells[1] = lookup.BranchName(debt.section);
        names[0] = debt.client;
        m_grid->SetPackedRow(row, cells, names, m_rowLook);
    }
    m_grid->Refresh();
}

void CDlgDebtLog::OnGridNotify(const NM_GRIDVIEW &nm)
{
    // Row 0 is the heading and has no patient; a row outside the grid is ignored too.
    if (nm.code != GVN_SELCHANGED || nm.iRow < 1 || nm.iRow >= m_grid->GetRowCount())
        return;
    // The byte array is held in a variable because constData() points into it and must stay valid
    // during the send.
    const QByteArray patient = m_grid->GetCellName(nm.iRow, 0).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
}
