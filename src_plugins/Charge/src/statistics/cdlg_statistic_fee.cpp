/*
 * Sums receipts per staff member over a range of days and shows them in a grid. The constructor
 * builds the filter row and settles the columns; Run then reads the filters, queries the sums and
 * writes the rows. m_columns drives both the list of summed receipt columns and the grid order, so
 * a figure has the same index in the totals and on screen. The head office flag is read once at
 * construction; it moves the figures one column to the right and turns on branch names and
 * subtotals.
 */
#include "cdlg_statistic_fee.h"

#include "chargemodule.h"
#include "chargestatqueries.h"

#include "formatamount.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "workername.h"
#include "summaryrearm.h"
#include "dayreceipts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {

struct FeeStaffKind {
    const char *label;
    const char *column;
};
// The combo box lists these in the same order, so its index picks the entry directly. Run bounds
// that index by 2, the last index here, and the bound must follow when an entry is added.
const FeeStaffKind kFeeStaffKinds[] = {{"医生", "server"}, {"护士", "business"}, {"收款员", "Receiver"}};

struct FeeBaseColumn {
    const char *header;
    const char *name;
};
const FeeBaseColumn kFeeBaseColumns[] = {
    {"收费总额", "fee_total"}, {"应收金额", "fee_need"},   {"补交欠费", "payBefore"},   {"实收金额", "fee_fact"},
    {"现金", "fact_cash"},     {"银行卡", "fact_creditcard"}, {"会员卡", "fact_card"}, {"其中:赠金", "fact_bonus"}};

// Item data in column 0 that marks a branch subtotal; staff rows and the grand total carry 0.
constexpr intptr_t kFeeSubtotalRow = 1;
const QColor kFeeSubtotalColour(254, 250, 201);
const QColor kFeeTotalColour(253, 245, 151);
constexpr unsigned kFeeFigureFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;

} // namespace

CDlg_Statistic_Fee::CDlg_Statistic_Fee(CChargeModule &module)
    : CChargeStatWindow(module, QStringLiteral("收费统计"))
{
    const QDate today = HostNow(m_busSend).date();
    AddDate(1273, QString())->setDate(today);
    AddDate(1274, QStringLiteral("到"))->setDate(today);
    auto *kinds = AddControl(1107, new QComboBox(this), QStringLiteral("类型"));
    for (const FeeStaffKind &kind : kFeeStaffKinds)
        kinds->addItem(QString::fromUtf8(kind.label));
    // Must be known before BuildColumns, which places the columns by it.
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    if (m_headOffice) {
        auto *branches = AddControl(2041, new QComboBox(this), QStringLiteral("门店"));
        StatisticScope::FillBranchList(m_busSend, branches);
    }
    connect(AddButton(1145, QStringLiteral("统计")), &QPushButton::clicked, this, &CDlg_Statistic_Fee::Run);
    connect(AddButton(1144, QStringLiteral("导出到Excel")), &QPushButton::clicked, this, [this] { ExportGrid(); });
    // The same caption holds more in "每日门店收费": say what this one holds.
    m_grid->setToolTip(QStringLiteral("应收金额 = 本次应收，不含补交欠费（“每日门店收费”的应收金额含补交欠费）"));
    connect(AddButton(1143, QStringLiteral("打印")), &QPushButton::clicked, this, [this] { PrintGrid(); });
    EndFilterRow();
    AddNoteRow(1195);
    BuildColumns();
}

int CDlg_Statistic_Fee::DoModal()
{
    return exec();
}

// Column order is the fixed receipt columns, the enabled payment methods, the dividend and last
// the two computed amounts. Run fills those two by their position from the end, so nothing may be
// appended after them.
void CDlg_Statistic_Fee::BuildColumns()
{
    for (const FeeBaseColumn &column : kFeeBaseColumns)
        m_columns.append({QString::fromUtf8(column.header), QString::fromLatin1(column.name), 80});
    // The enabled payment methods as the window opens; later changes need a new window.
    for (const PAY_METHOD &method : m_module.Cache().GetPaymentMethods(false))
        if (method.enabled)
            m_columns.append({method.name, method.column, 70});
    m_columns.append({QStringLiteral("提成"), QStringLiteral("dividend"), 80});
    // This column and the next have no receipt column behind them; the empty name keeps them out
    // of the query, and Run computes them.
    m_columns.append({QStringLiteral("优惠额"), QString(), 80});
    m_columns.append({QStringLiteral("欠费金额"), QString(), 80});
    const int first = FirstFigureColumn();
    ListGrid::SetHeaderSize(m_grid, first + int(m_columns.size()));
    if (m_headOffice)
        ListGrid::SetHeaderCell(m_grid, 0, "域", 80);
    // The name column sits just left of the figures: column 1 at the head office, where column 0
    // holds the branch, and column 0 elsewhere.
    ListGrid::SetHeaderCell(m_grid, first - 1, "姓名", 80);
    for (int i = 0; i < m_columns.size(); ++i) {
        ListGrid::SetHeaderCell(m_grid, first + i, m_columns[i].header, m_columns[i].width);
        if (!m_columns[i].name.isEmpty())
            m_grid->SetCellName(0, first + i, m_columns[i].name);
    }
    m_grid->SetRowHeight(0, 27);
    m_grid->AutoSize();
}

// At the head office first goes to the branch column and second to the name column. Elsewhere
// there is only the name column, which takes first, and second is not used. figures must be in
// m_columns order.
void CDlg_Statistic_Fee::AppendFigureRow(const QString &first, const QString &second,
                                         const std::vector<double> &figures, const QColor &background,
                                         intptr_t kind)
{
    const int row = m_grid->InsertRow(QString());
    const int figureColumn = FirstFigureColumn();
    if (m_headOffice)
        m_grid->SetItemText(row, 0, first);
    m_grid->SetItemText(row, figureColumn - 1, m_headOffice ? second : first);
    m_grid->SetItemData(row, 0, kind);
    for (size_t i = 0; i < figures.size(); ++i) {
        m_grid->SetItemText(row, figureColumn + int(i), FormatAmount(figures[i]));
        m_grid->SetItemFormat(row, figureColumn + int(i), kFeeFigureFormat);
    }
    // An invalid colour, as QColor() gives, leaves the row's background alone.
    if (background.isValid())
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            m_grid->SetItemBkColour(row, c, background);
}

void CDlg_Statistic_Fee::Run()
{
    QDate begin, end;
    if (!ReadDates(1273, 1274, begin, end))
        return;
    if (begin > end) {
        ShowMessageBox(QStringLiteral("开始日期应该小于等于结束日期！"), windowTitle());
        return;
    }
    // The note text and the request below both use the dates as they stand after this call.
    StatisticScope::ApplyDateRule(m_busSend, begin, end);
    // A combo box without a selection gives -1, which becomes the first entry.
    const int kindIndex = qBound(0, static_cast<QComboBox *>(Control(1107))->currentIndex(), 2);
    const FeeStaffKind &kind = kFeeStaffKinds[kindIndex];
    const QString label = QString::fromUtf8(kind.label);
    static_cast<QLabel *>(Control(1195))
        ->setText(QStringLiteral("从%1到%2,全部%3的收费统计(注：无任何收费记录的不列出)")
                      .arg(begin.toString(QStringLiteral("yyyy年MM月dd日")),
                           end.toString(QStringLiteral("yyyy年MM月dd日")), label));
    m_grid->SetItemText(0, FirstFigureColumn() - 1, label);

    ChargeStatQueries::StaffSumRequest request;
    request.begin = begin;
    request.end = end;
    request.staffColumn = QString::fromLatin1(kind.column);
    request.byBranch = m_headOffice;
    request.branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(m_busSend, m_headOffice, static_cast<QComboBox *>(Control(2041))),
        QStringLiteral("section"));
    request.staffCondition = StatisticScope::StaffCondition(m_busSend, kind.column);
    // Skips the two computed columns, whose names are empty.
    for (const FeeColumn &column : m_columns)
        if (!column.name.isEmpty())
            request.sumColumns << column.name;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // While the summary these sums are served from is being rebuilt, the grid is emptied, so that
    // earlier figures do not stay under the new note and caption.
    if (DayReceipts::Serves(request.staffColumn)
        && CSummaryRearm::ToldRebuilding(rs.Get(), {&DayReceipts::Summary()}, windowTitle())) {
        m_grid->DeleteNonFixedRows();
        m_grid->Refresh();
        return;
    }
    QList<ChargeStatQueries::StaffSumRow> rows;
    ChargeStatQueries::SumByStaff(rs.Get(), request, rows);
    // The rows are complete in memory, so the recordset is not held during the name lookups below.
    rs = CRecordsetLease();

    m_grid->DeleteNonFixedRows();
    const size_t figureCount = size_t(m_columns.size());
    std::vector<double> subtotal(figureCount, 0.0), total(figureCount, 0.0);
    QString section;
    bool anyRow = false;
    // Writes the subtotal of the branch in section and starts the next one at zero; total runs on.
    // It must be called before section moves on to the new row's branch.
    const auto closeBranch = [&] {
        QString name;
        const QByteArray id = section.toUtf8();
        BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &name);
        AppendFigureRow(name, QStringLiteral("小计"), subtotal, kFeeSubtotalColour, kFeeSubtotalRow);
        std::fill(subtotal.begin(), subtotal.end(), 0.0);
    };
    for (const ChargeStatQueries::StaffSumRow &row : rows) {
        // Relies on rows arriving grouped by branch: a branch split into two runs would get two
        // subtotals. anyRow prevents a subtotal above the very first row, whose branch already
        // differs from the empty start value.
        if (m_headOffice && row.section != section && anyRow)
            closeBranch();
        section = row.section;
        anyRow = true;
        std::vector<double> figures(figureCount, 0.0);
        // Stops two short, at the computed columns. Adding 2 on the left avoids the wrap-around
        // that subtracting from an unsigned count could cause.
        for (size_t i = 0; i + 2 < figureCount; ++i)
            figures[i] = row.sums.value(m_columns[int(i)].name);
        const auto sum = [&row](const char *column) { return row.sums.value(QString::fromLatin1(column)); };
        // With a full price of 100 and 80 due, the discount is 20. If 30 of earlier debt was also
        // paid and 90 came in, the next line gives 80 + 30 - 90 = 20 still owed.
        figures[figureCount - 2] = sum("fee_total") - sum("fee_need");
        figures[figureCount - 1] = sum("fee_need") + sum("payBefore") - sum("fee_fact");
        // Both sums are fed from the staff rows, so subtotals are never counted into the grand
        // total.
        for (size_t i = 0; i < figureCount; ++i) {
            subtotal[i] += figures[i];
            total[i] += figures[i];
        }
        QString branchName;
        if (m_headOffice) {
            const QByteArray id = row.section.toUtf8();
            BusSend<PM_ORG_GET_NAME>(m_busSend, id.constData(), &branchName);
        }
        const QString name = GetWorkerName(m_busSend, row.staffId);
        AppendFigureRow(m_headOffice ? branchName : name, name, figures, QColor(), 0);
        // Keeps the staff id behind the displayed name in the row just added.
        m_grid->SetCellName(m_grid->GetRowCount() - 1, FirstFigureColumn() - 1, row.staffId);
    }
    // The loop closes a branch only when the next one begins, so the last one is closed here.
    if (m_headOffice && anyRow && !section.isEmpty())
        closeBranch();
    // Written even when no staff row was found, with zeros.
    AppendFigureRow(QStringLiteral("合计"), QString(), total, kFeeTotalColour, 0);
    if (m_headOffice)
        m_grid->SetItemText(m_grid->GetRowCount() - 1, 1, QString());
    m_grid->AutoSize();
    m_grid->Refresh();
}
