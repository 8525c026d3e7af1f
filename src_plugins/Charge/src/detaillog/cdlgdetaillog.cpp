/*
 * Shows the detail rows in a grid and hands the same filter to the workbook export. Filter() turns
 * the controls into a DetailFilter for both Query and ExportExcel, so the two select by the same
 * rules. Query streams the rows and FillRow packs each one with one of two shared looks, black or
 * red. Texts come from ChargeDetailColumns in the order without a branch, and Column() moves them
 * to their place in the grid. The patient id and the tooth positions travel as cell names, not as
 * cell texts.
 */
#include "cdlgdetaillog.h"

#include <algorithm>

#include "chargedetailcolumns.h"
#include "chargedetailexport.h"
#include "chargeloglookup.h"
#include "chargemodule.h"

#include "checkright.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridrowlook.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace ChargeDetailQueries;

namespace {

// The workbook export has its own constant with the same number; the two must change together, or
// window and workbook would follow different rights.
constexpr int kDetailLogRightPhones = 201;
const QColor kDetailLogRefundText(255, 0, 0);

} // namespace

// Each entry pairs a caption and a worker sort with the receipt column that the chosen staff is
// matched against; Filter() passes that column name on as staffColumn.
const CStaffKindChoice::Kind CDlgDetailLog::kStaffKinds[4] = {{"医生", WORKER_SORT_DOCTOR, "Server"},
                                                                {"收款员", WORKER_SORT_CASHIER, "Receiver"},
                                                                {"护士", WORKER_SORT_NURSE, "Business"},
                                                                {"助理医生", WORKER_SORT_ASSISTANT_DOCTOR, "assist_server"}};

CDlgDetailLog::CDlgDetailLog(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("收费明细日志"))
{
    // Needed first, as BuildHeader and RowLook both place their cells by it through Column().
    m_headOffice = m_module.IsHeadOffice();
    AddTodayRange();
    if (m_headOffice)
        StatisticScope::FillBranchList(m_busSend, AddControl(2041, new QComboBox(this), QStringLiteral("门店")));
    auto *kinds = AddControl(1062, new QComboBox(this));
    auto *staff = AddControl(2023, new QComboBox(this));
    staff->setMinimumContentsLength(8);
    auto *pick = AddButton(3057, QStringLiteral("选"));
    m_staff = std::make_unique<CStaffKindChoice>(m_busSend, m_module.Parameters(), kStaffKinds, kinds, staff, pick);
    connect(pick, &QPushButton::clicked, this, [this] { m_staff->Pick(); });
    connect(AddButton(2025, QStringLiteral("查 询")), &QPushButton::clicked, this, &CDlgDetailLog::Query);
    connect(AddButton(1004, QStringLiteral("导出Excel")), &QPushButton::clicked, this, [this] { ExportExcel(); });
    EndFilterRow();
    // The heading has to exist before the steps below: OnStaffKindChanged writes into header cell
    // (0,1), and RowLook(true) runs over the grid's column count.
    BuildHeader();
    connect(m_grid, &CGridCtrl::notify, this, &CDlgDetailLog::OnGridNotify);
    connect(kinds, &QComboBox::currentIndexChanged, this, &CDlgDetailLog::OnStaffKindChanged);
    // Called by hand once, so that the staff list and the header name fit the kind the window
    // opens with.
    OnStaffKindChanged();
    m_rowLook = RowLook(false);
    m_refundLook = RowLook(true);
    resize(1200, 600);
}

void CDlgDetailLog::BuildHeader()
{
    namespace Cols = ChargeDetailColumns;
    const int count = static_cast<int>(std::size(Cols::kColumns));
    ListGrid::SetHeaderSize(m_grid, count + (m_headOffice ? 1 : 0));
    for (int i = 0; i < count; ++i) {
        // An id column gets width 0 instead of being left out, so the indexes of
        // ChargeDetailColumns stay valid. The patient id, index 11, is still grid column 11, or 12
        // at the head office.
        ListGrid::SetHeaderCell(m_grid, Column(i), Cols::kColumns[i].header,
                                Cols::IsIdColumn(i) ? 0 : Cols::kColumns[i].width);
        m_grid->SetItemBkColour(0, Column(i), Cols::GroupColour(Cols::kColumns[i].group));
    }
    if (m_headOffice) {
        ListGrid::SetHeaderCell(m_grid, 1, "收费门店", 90);
        m_grid->SetItemBkColour(0, 1, Cols::GroupColour(Cols::A));
    }
    m_grid->Refresh();
}

// The receipt column of the kind names header cell (0,1).
void CDlgDetailLog::OnStaffKindChanged()
{
    const CStaffKindChoice::Kind *kind = m_staff->ChosenKind();
    if (!kind)
        return;
    m_grid->SetCellName(0, 1, QString::fromLatin1(kind->column));
    m_staff->RefillStaff();
    m_grid->Refresh();
}

// Gives no filter when no kind or no staff choice is there; both callers then stop before changing
// anything, so the rows of the last query stay on show.
std::optional<DetailFilter> CDlgDetailLog::Filter()
{
    DetailFilter filter;
    ReadDates(1185, 1186, filter.begin, filter.end);
    const CStaffKindChoice::Kind *kind = m_staff->ChosenKind();
    const WORKER_ITEM *worker = nullptr;
    // ChosenWorker may succeed and still leave worker null. That choice names no single person,
    // and the filter is then left without a staff id.
    if (!kind || !m_staff->ChosenWorker(worker)) {
        ShowMessageBox(QStringLiteral("请选择员工"), windowTitle());
        return std::nullopt;
    }
    StatisticScope::ApplyDateRule(m_busSend, filter.begin, filter.end);
    filter.staffColumn = QString::fromLatin1(kind->column);
    if (worker) {
        filter.oneStaff = true;
        filter.staffId = worker->id;
    }
    filter.branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(m_busSend, m_module.IsHeadOffice(), static_cast<QComboBox *>(Control(2041))),
        QStringLiteral("a.section"));
    return filter;
}

// Builds the look that all rows of one sort share, so colours are not set row by row. It must be
// made after the heading, since the refund loop asks the grid for its column count. Background
// colours follow the column groups in both looks; only the text colour differs.
std::shared_ptr<const CGridRowLook> CDlgDetailLog::RowLook(bool refund) const
{
    namespace Cols = ChargeDetailColumns;
    auto look = std::make_shared<CGridRowLook>();
    look->SetType<CGridCellTeech>(Column(Cols::kToothColumn));
    for (int i = 0; i < int(std::size(Cols::kColumns)); ++i)
        look->Cell(Column(i)).SetBackClr(Cols::GroupColour(Cols::kColumns[i].group));
    if (m_headOffice)
        look->Cell(1).SetBackClr(Cols::GroupColour(Cols::A));
    if (refund)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            look->Cell(c).SetTextClr(kDetailLogRefundText);
    return look;
}

// The tooth cell draws the positions its name holds.
void CDlgDetailLog::FillRow(int gridRow, const DetailRow &row, CChargeLogLookup &lookup)
{
    namespace Cols = ChargeDetailColumns;
    const QStringList texts = Cols::RowTexts(row, m_module.Cache(), lookup);
    QStringList cells(m_grid->GetColumnCount());
    QStringList names(m_grid->GetColumnCount());
    // The row number is the grid row itself, as the heading takes row 0.
    cells[0] = QString::number(gridRow);
    // Starts at 1 because text 0 is unused. Id columns are passed over and stay empty in the
    // window.
    for (int i = 1; i < texts.size(); ++i)
        if (!Cols::IsIdColumn(i))
            cells[Column(i)] = texts[i];
    if (m_headOffice)
        cells[1] = lookup.BranchName(row.section);
    // Removes the position text the loop has just put there; the cell draws from its name, set
    // below, and a repayment has no positions to draw.
    cells[Column(Cols::kToothColumn)] = QString();
    // OnGridNotify reads the patient from here, so the id must stay in this column even though its
    // cell is empty.
    names[Column(Cols::kPatientIdColumn)] = row.patientId;
    names[Column(Cols::kToothColumn)] = row.repayment ? QString() : row.description;
    m_grid->SetPackedRow(gridRow, cells, names, row.refund ? m_refundLook : m_rowLook);
}

// Rows go into the grid as they are read, packed, numbered on from the lines
// into the repayments; one repaint at the end.
void CDlgDetailLog::Query()
{
    const std::optional<DetailFilter> filter = Filter();
    if (!filter)
        return;
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    CChargeLogLookup lookup(m_busSend);
    // The next free grid row, counted on through the whole stream; after the last row it equals
    // the row count the grid should have.
    int next = 1;
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        // The reader gets two callbacks: one adds room for a number of rows it announces, the
        // other takes each row.
        StreamDetailLog(rs.Get(), *filter, CheckRight(m_busSend, kDetailLogRightPhones, false) != 0,
                        {[this](int count) { m_grid->SetRowCount(m_grid->GetRowCount() + count); },
                         [this, &next, &lookup](const DetailRow &row) {
                             // The lines' count is known only at their end: the grid grows by doubling.
                             if (next >= m_grid->GetRowCount())
                                 m_grid->SetRowCount(std::max(next + 1, m_grid->GetRowCount() * 2));
                             FillRow(next++, row, lookup);
                         }});
    }
    // Cuts off the spare rows left by doubling. After five rows the grid has 8 and next is 6,
    // which leaves the heading and the five.
    m_grid->SetRowCount(next);
    m_grid->Refresh();
}

void CDlgDetailLog::OnGridNotify(const NM_GRIDVIEW &nm)
{
    if (nm.code != GVN_SELCHANGED || nm.iRow < 1 || nm.iRow >= m_grid->GetRowCount())
        return;
    const QByteArray patient =
        m_grid->GetCellName(nm.iRow, Column(ChargeDetailColumns::kPatientIdColumn)).toUtf8();
    BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
}

bool CDlgDetailLog::ExportExcel()
{
    // Reads the controls afresh, so the workbook follows what they say now, even if the grid still
    // shows an earlier query.
    const std::optional<DetailFilter> filter = Filter();
    if (!filter)
        return false;
    return ChargeDetailExport::Export(m_busSend, this, *filter, m_module.IsHeadOffice(), m_module.Cache());
}
