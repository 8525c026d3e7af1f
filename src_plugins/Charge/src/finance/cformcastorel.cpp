/*
 * Shows takings and visits in one grid, with fixed rows on top and item tables of varying length
 * below. The constructor first reads the charging mode, the head office flag and the enabled
 * payment methods, because the row and column numbers are computed from them. A report then runs
 * one way: clear the sheet, build a request from the controls, read the figures through
 * FinancialReportQueries, write them into cells. The item tables are found through memos in column
 * 1, while the rows above them keep their numbers.
 */
#include "cformcastorel.h"

#include "chargemodule.h"
#include "controltext.h"
#include "financialreportqueries.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "hostnow.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// Memos in column 1 that mark the banner row and the totals row of each item table. They move with
// their rows, so FindMarker still finds a table after rows were inserted or deleted above it.
const char kDetailStart[] = "Detail_StartRow";
const char kDetailEnd[] = "Detail_EndRow";
const char kRepayStart[] = "Repay_StartRow";
const char kRepayEnd[] = "Repay_EndRow";
const QColor kReportSky(0, 204, 255);
const QColor kReportYellow(255, 255, 200);
const QColor kReportLavender(200, 204, 255);
const QColor kReportGreen(150, 255, 150);
constexpr unsigned kReportRightFormat = GridFormat::Right | GridFormat::VCenter | GridFormat::SingleLine;

QString ReportMoney(double value) { return QString::asprintf("￥%.2f", value); }

// The exact sum, without trailing zeros.
QString ReportQuantity(double value)
{
    // Rounding to four places drops the binary noise of summing: 0.1 + 0.2 gives 0.3000 and then
    // 0.3. The fixed four decimals keep the pattern off whole numbers: 100.0000 loses .0000 and
    // stays 100.
    return QString::number(std::round(value * 10000) / 10000, 'f', 4).remove(QRegularExpression("\\.?0+$"));
}

} // namespace

// The charge module must exist by now, as its instance is dereferenced at once. The mode and the
// payment methods are read here and nowhere else in the form, so a later change of settings shows
// in a newly opened form. BuildControls creates the grid that BuildReportLayout fills, so their
// order matters.
CFormCastorel::CFormCastorel(QWidget *parent)
    : QWidget(parent)
    , m_module(*CChargeModule::Instance())
    , m_busSend(m_module.BusSend())
    , m_gridMgr(new CGridMgr)
{
    setWindowTitle(QStringLiteral("财务报告"));
    m_strict = m_module.Parameters().compact != 0;
    m_headOffice = m_module.IsHeadOffice();
    for (const PAY_METHOD &method : m_module.Cache().GetPaymentMethods(false))
        if (method.enabled) {
            // Both lists grow together: index k gives the label of row 9 + k and the receipt
            // column whose sum goes beside it.
            m_methodColumns << method.column;
            m_methodNames << method.name;
        }
    BuildControls();
    BuildReportLayout();
}

// The manager is a plain object without a Qt parent and is deleted by hand; the child widgets, the
// grid among them, go afterwards in QWidget's destructor.
CFormCastorel::~CFormCastorel() { delete m_gridMgr; }

void CFormCastorel::BuildControls()
{
    ApplyChargeViewLook(this);
    auto *layout = new QGridLayout(this);
    auto *filters = new QVBoxLayout;
    // Registers a widget under its numeric id, which Control looks up, and stacks it below the
    // earlier ones, so the order of the calls is the order on screen. Control returns null for an
    // id that was not registered, and the casts on its result do not check for that.
    const auto place = [this, filters](int id, QWidget *widget) {
        widget->setObjectName(QString::number(id));
        m_controls.insert(id, widget);
        filters->addWidget(widget);
        return widget;
    };
    const QDate today = HostNow(m_busSend).date();
    // The two radio buttons share a parent and so exclude each other, which is why OnMakeReport
    // asks only 2010 and takes the range when it is off.
    static_cast<QRadioButton *>(place(2010, new QRadioButton(QStringLiteral("单日"), this)))->setChecked(true);
    place(2009, new QDateEdit(today, this));
    place(2011, new QRadioButton(QStringLiteral("从"), this));
    place(2000, new QDateEdit(QDate(today.year(), today.month(), 1), this));
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    place(2001, new QDateEdit(today, this));
    for (int id : {2009, 2000, 2001}) {
        auto *date = static_cast<QDateEdit *>(Control(id));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    filters->addWidget(new QLabel(QStringLiteral("员工类型"), this));
    auto *kinds = static_cast<QComboBox *>(place(2023, new QComboBox(this)));
    for (const auto &[name, mask] : {std::pair {"医生", WORKER_SORT_DOCTOR}, {"助理医生", WORKER_SORT_ASSISTANT_DOCTOR},
                                     {"护士", WORKER_SORT_NURSE}, {"收款员", WORKER_SORT_CASHIER}})
        kinds->addItem(QString::fromUtf8(name), int(mask));
    kinds->setCurrentIndex(0);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so the first
    // filling is the explicit call at the end of this method.
    connect(kinds, &QComboBox::activated, this, &CFormCastorel::FillStaffList);
    place(2008, new QListWidget(this));
    connect(static_cast<QPushButton *>(place(1004, new QPushButton(QStringLiteral("选"), this))), &QPushButton::clicked,
            this, &CFormCastorel::OnPickStaff);
    auto *branchLabel = new QLabel(QStringLiteral("门店"), this);
    filters->addWidget(branchLabel);
    m_controls.insert(12043, branchLabel);
    auto *branches = static_cast<QComboBox *>(place(2041, new QComboBox(this)));
    if (m_headOffice)
        StatisticScope::FillBranchList(m_busSend, branches);
    // Away from the head office the branch box stays empty and hidden, but it still exists,
    // because OnMakeReport hands it to StatisticScope.
    branches->setVisible(m_headOffice);
    branchLabel->setVisible(m_headOffice);
    connect(static_cast<QPushButton *>(place(2025, new QPushButton(QStringLiteral("生成报告"), this))),
            &QPushButton::clicked, this, &CFormCastorel::OnMakeReport);
    connect(static_cast<QPushButton *>(place(2151, new QPushButton(QStringLiteral("导出到EXCEL"), this))),
            &QPushButton::clicked, this, &CFormCastorel::OnExportExcel);
    // The lambda reads m_grid when clicked, so it may be connected before the grid is created
    // below.
    connect(static_cast<QPushButton *>(place(1143, new QPushButton(QStringLiteral("打印"), this))),
            &QPushButton::clicked, this, [this] { m_grid->Print(); });
    filters->addStretch(1);
    layout->addLayout(filters, 0, 0);
    m_grid = new CGridCtrl(1, 1, 1, 1);
    m_grid->Create(QRect(), this, 2121);
    m_grid->setObjectName(QStringLiteral("2121"));
    m_controls.insert(2121, m_grid);
    layout->addWidget(m_grid, 0, 1);
    layout->setColumnStretch(1, 1);
    FillStaffList();
}

void CFormCastorel::FillStaffList()
{
    auto *kinds = static_cast<QComboBox *>(Control(2023));
    auto *list = static_cast<QListWidget *>(Control(2008));
    if (kinds->currentIndex() < 0)
        return;
    // The items hold pointers into m_staff, so they go before the elements they point to.
    list->clear();
    m_staff.clear();
    list->addItem(QStringLiteral("全部"));
    int32_t mask = kinds->currentData().toInt();
    // Only this local mask is widened; the combo box keeps the plain doctor value, which
    // OnMakeReport needs to choose the column.
    if (mask == WORKER_SORT_DOCTOR && m_module.Parameters().quick != 0)
        mask |= WORKER_SORT_QUICK_CHARGE;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, mask, &m_staff);
    for (WORKER_ITEM &worker : m_staff) {
        auto *item = new QListWidgetItem(worker.name, list);
        // Points at the element itself, so m_staff must not change while the items exist. The
        // entry for all staff carries no pointer and reads back as null.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(&worker)));
    }
    list->setCurrentRow(0);
}

void CFormCastorel::OnPickStaff()
{
    auto *kinds = static_cast<QComboBox *>(Control(2023));
    if (kinds->currentIndex() < 0)
        return;
    QString picked;
    BusSend<PM_STAFF_PICK>(m_busSend, kinds->currentData().toInt(), &picked);
    if (picked.isEmpty())
        return;
    auto *list = static_cast<QListWidget *>(Control(2008));
    // Starts at 1 because row 0, all staff, has a null pointer that must not be dereferenced. A
    // picked id that is not in the list leaves the selection as it was.
    for (int i = 1; i < list->count(); ++i)
        if (static_cast<WORKER_ITEM *>(list->item(i)->data(Qt::UserRole).value<void *>())->id == picked) {
            list->setCurrentRow(i);
            return;
        }
}

bool CFormCastorel::OnExportExcel()
{
    if (!m_gridMgr->ExportToExcel())
        return false;
    ShowMessageBox(QStringLiteral("导出完成！"), windowTitle());
    return true;
}

// extraRows and extraCols count the cells added to the first one, so 0 and 0 leave a single cell.
// An empty text or an invalid colour leaves what the cell already has.
void CFormCastorel::Span(int row, int col, int extraRows, int extraCols, const QString &text, const QColor &colour)
{
    if (extraRows > 0 || extraCols > 0)
        m_grid->SetCellCombine(row, col, extraRows, extraCols);
    if (!text.isEmpty())
        m_grid->SetItemText(row, col, text);
    if (colour.isValid())
        m_grid->SetItemBkColour(row, col, colour);
}

void CFormCastorel::BuildReportLayout()
{
    const int n = MethodRows();
    // Extra columns that stretch a cell from column 1 to the last: 1 + 5 = 6 of the seven columns
    // under strict charging, 1 + 4 = 5 of six otherwise.
    const int w = m_strict ? 5 : 4;
    const int valueExtra = m_strict ? 1 : 0;   // column 5 spans 6 under strict charging
    m_grid->SetGridMgr(m_gridMgr);
    m_gridMgr->SetGridCtrl(m_grid);
    m_gridMgr->SetGridStyle(1);
    m_grid->SetDefCellHeight(21);
    m_grid->SetColumnCount(m_strict ? 7 : 6);
    // With two methods (n = 2) the fixed rows end at 11, the detail banner is 12, its headers 13
    // and its totals 14, which makes 15 rows. Strict charging adds a banner, a header and a totals
    // row for repayments, 18 in all. Item rows come later.
    m_grid->SetRowCount(m_strict ? 16 + n : 13 + n);
    m_grid->SetEditable(false);
    m_grid->SetBkColor(Qt::white);
    for (int col = 1; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemText(0, col, QString(QChar('A' + col - 1)));
    for (const auto &[col, width] : {std::pair {0, 30}, {1, 100}, {2, 150}, {3, 50}, {4, 100}, {5, 100}})
        m_grid->SetColumnWidth(col, width);
    Span(1, 1, 0, w, QStringLiteral("财务报告"));
    m_grid->SetRowHeight(1, 30);
    m_grid->SetCellFont(1, 1, 15, true, QStringLiteral("黑体"));
    Span(2, 1, 0, 0, QStringLiteral("结算日期"), kReportSky);
    m_grid->SetCellFont(2, 1, 12, false, QStringLiteral("宋体"));
    Span(2, 2, 0, w - 1);
    Span(3, 1, 1, 0, QStringLiteral("就诊人次"), kReportSky);
    Span(3, 2, 1, 1);
    Span(3, 4, 0, 0, QStringLiteral("初诊人次"), kReportSky);
    Span(4, 4, 0, 0, QStringLiteral("复诊人次"), kReportSky);
    // Covers rows 5 to 7 + n, leaving row 8 + n for first visits, so that the left block ends
    // level with the four fixed payments and n methods on the right. For n = 2 that is rows 5 to
    // 9, then 10.
    Span(5, 1, 2 + n, 0, QStringLiteral("实收总额"), kReportYellow);
    Span(5, 2, 2 + n, 1);
    const char *const payments[] = {"现金", "银行卡", "会员卡", "其中：赠金"};
    for (int k = 0; k < 4; ++k)
        Span(5 + k, 4, 0, 0, QString::fromUtf8(payments[k]), kReportSky);
    for (int k = 0; k < n; ++k) {
        Span(9 + k, 4, 0, 0, m_methodNames[k], kReportSky);
        // Lies in column 4, out of reach of FindMarker, which compares column 1.
        m_grid->SetCellMemo(9 + k, 4, m_methodColumns[k]);
    }
    // Does nothing without strict charging: no extra cells, no text and no colour.
    for (int row = 3; row <= 9 + n; ++row)
        Span(row, ValueCol(), 0, valueExtra);
    Span(8 + n, 1, 0, 0, QStringLiteral("其中：初诊实收"), kReportYellow);
    Span(8 + n, 2, 0, 1);
    Span(9 + n, 1, 0, 0, QStringLiteral("补缴欠费"), kReportLavender);
    Span(9 + n, 2, 0, 1);
    Span(9 + n, 4, 0, 0, QStringLiteral("欠费"), kReportGreen);
    Span(10 + n, 1, 0, w, QStringLiteral("收费明细"), kReportSky);
    m_grid->SetCellMemo(10 + n, 1, QString::fromLatin1(kDetailStart));
    QStringList headers = {QStringLiteral("收费大类"), QStringLiteral("收费项目"), QStringLiteral("数量"), QStringLiteral("折后金额")};
    if (m_strict)
        headers << QStringLiteral("实收金额");
    headers << QStringLiteral("比例");
    for (int i = 0; i < headers.size(); ++i)
        Span(11 + n, 1 + i, 0, 0, headers[i], kReportSky);
    // The end marker sits on the totals row itself, directly below the headers while the table is
    // empty.
    m_grid->SetCellMemo(12 + n, 1, QString::fromLatin1(kDetailEnd));
    if (m_strict) {
        Span(13 + n, 1, 0, 5, QStringLiteral("补交欠费明细"), kReportGreen);
        m_grid->SetCellMemo(13 + n, 1, QString::fromLatin1(kRepayStart));
        Span(14 + n, 1, 0, 0, QStringLiteral("还款大类"), kReportGreen);
        Span(14 + n, 2, 0, 1, QStringLiteral("还款项目"), kReportGreen);
        Span(14 + n, 4, 0, 1, QStringLiteral("还款金额"), kReportGreen);
        Span(14 + n, 6, 0, 0, QStringLiteral("比例"), kReportGreen);
        m_grid->SetCellMemo(15 + n, 1, QString::fromLatin1(kRepayEnd));
        Span(15 + n, 2, 0, 1);
        Span(15 + n, 4, 0, 1);
    }
    for (int row = 0; row < m_grid->GetRowCount(); ++row)
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetItemFormat(row, col, ListGrid::kHeaderFormat);
    m_gridMgr->UpdateRowIndex();
    m_gridMgr->SetAllCellName();
    m_grid->Refresh();
}

// Returns the first row whose column 1 memo equals the marker, or -1; the callers then leave the
// table alone.
int CFormCastorel::FindMarker(const char *memo) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        if (m_grid->GetCellMemo(row, 1) == QLatin1String(memo))
            return row;
    return -1;
}

// The item rows of the last report, and the texts of its totals row.
void CFormCastorel::DeleteRowsBetween(const char *start, const char *end)
{
    const int first = FindMarker(start);
    const int last = FindMarker(end);
    if (first < 0 || last < 0)
        return;
    // Goes from the bottom up so that the rows still to be deleted keep their numbers. The banner
    // and header rows, first and first + 1, stay. With the banner at 12 and the totals at 17, rows
    // 16, 15 and 14 go.
    for (int row = last - 1; row >= first + 2; --row)
        m_gridMgr->DeleteRow(row);
    // The deletions moved the end marker up, from 17 to 14 in that case, so it is looked up again.
    const int totals = FindMarker(end);
    for (int col = 1; col < m_grid->GetColumnCount(); ++col)
        m_grid->SetItemText(totals, col, QString());
}

// Empties values but leaves labels, colours and merged cells. The fixed rows can be addressed by
// number because they lie above both tables. Afterwards each cleared table has its totals row at
// banner + 2, which FillItems relies on.
void CFormCastorel::ClearReport()
{
    const int n = MethodRows();
    m_grid->SetItemText(1, 1, QStringLiteral("财务报告"));
    for (const auto &[row, col] : {std::pair {2, 2}, {3, 2}, {3, 5}, {4, 5}, {5, 2}, {8 + n, 2}, {9 + n, 2}, {9 + n, 5}})
        m_grid->SetItemText(row, col, QString());
    for (int row = 5; row <= 8 + n; ++row)
        m_grid->SetItemText(row, ValueCol(), QString());
    DeleteRowsBetween(kDetailStart, kDetailEnd);
    if (m_strict)
        DeleteRowsBetween(kRepayStart, kRepayEnd);
}

void CFormCastorel::OnMakeReport()
{
    // Comes before the checks, so a request that stops early leaves no figures of the previous
    // report under the new choices.
    ClearReport();
    const bool singleDay = static_cast<QRadioButton *>(Control(2010))->isChecked();
    FinancialReportQueries::Request request;
    if (singleDay) {
        // One day is a range with equal ends, so the rest of the method needs no second path.
        request.begin = request.end = static_cast<QDateEdit *>(Control(2009))->date();
        if (!request.begin.isValid())
            return;
    } else {
        request.begin = static_cast<QDateEdit *>(Control(2000))->date();
        request.end = static_cast<QDateEdit *>(Control(2001))->date();
        if (!request.begin.isValid() || !request.end.isValid())
            return;
        if (request.begin > request.end) {
            ShowMessageBox(QStringLiteral("开始日期应小于结束日期!"), windowTitle());
            return;
        }
    }
    // A user limited to today gets today in either mode.
    StatisticScope::ApplyDateRule(m_busSend, request.begin, request.end);
    const StatisticScope::BranchChoice branch =
        StatisticScope::Chosen(m_busSend, m_headOffice, static_cast<QComboBox *>(Control(2041)));
    // Visits and receipts come from different tables, so the same branch choice is turned into one
    // condition for each.
    request.visitBranch = StatisticScope::BranchCondition(branch, QStringLiteral("patlog.section"));
    request.receiptBranch = StatisticScope::BranchCondition(branch, QStringLiteral("receipt.section"));
    auto *list = static_cast<QListWidget *>(Control(2008));
    auto *kinds = static_cast<QComboBox *>(Control(2023));
    if (!list->currentItem() || kinds->currentIndex() < 0)
        return;
    const auto *member = static_cast<const WORKER_ITEM *>(list->currentItem()->data(Qt::UserRole).value<void *>());
    // A null pointer means the first list entry, all staff; staffId then stays unset.
    request.allStaff = member == nullptr;
    if (member)
        request.staffId = member->id;
    m_grid->SetItemText(1, 1, member ? QStringLiteral("%1财务报告").arg(member->name) : QStringLiteral("全部财务报告"));
    const QString day = QStringLiteral("yyyy.MM.dd");
    m_grid->SetItemText(2, 2, singleDay ? request.begin.toString(day)
                                        : request.begin.toString(day) + QStringLiteral(" - ") + request.end.toString(day));
    // Each kind of staff is recorded in its own receipt column; doctors take the default. The
    // column also goes into the receipt scope below, while the visit scope uses patlog.doctor for
    // every kind.
    switch (kinds->currentData().toInt()) {
    case WORKER_SORT_ASSISTANT_DOCTOR:
        request.staffColumn = QStringLiteral("assist_server");
        break;
    case WORKER_SORT_NURSE:
        request.staffColumn = QStringLiteral("Business");
        break;
    case WORKER_SORT_CASHIER:
        request.staffColumn = QStringLiteral("receiver");
        break;
    default:
        request.staffColumn = QStringLiteral("Server");
    }
    request.visitScope = StatisticScope::StaffCondition(m_busSend, "patlog.doctor");
    request.receiptScope = StatisticScope::StaffCondition(m_busSend, ("receipt." + request.staffColumn).toLatin1().constData());
    CRecordsetLease rs(m_busSend);
    // Stops with the title and the dates already written and the figures blank.
    if (!rs)
        return;
    const int n = MethodRows();
    const FinancialReportQueries::Report report =
        FinancialReportQueries::ReadReport(m_busSend, rs.Get(), request, m_methodColumns, m_strict);
    const FinancialReportQueries::Visits &visits = report.visits;
    m_grid->SetItemText(3, 2, QString::number(visits.first + visits.returning));
    m_grid->SetItemText(3, 5, QString::number(visits.first));
    m_grid->SetItemText(4, 5, QString::number(visits.returning));
    const FinancialReportQueries::Money &money = report.money;
    m_grid->SetItemText(5, 2, ReportMoney(money.received));
    const double payments[] = {money.cash, money.bank, money.card, money.bonus};
    for (int k = 0; k < 4; ++k)
        m_grid->SetItemText(5 + k, ValueCol(), ReportMoney(payments[k]));
    for (int k = 0; k < n; ++k)
        m_grid->SetItemText(9 + k, ValueCol(), ReportMoney(money.byColumn.value(m_methodColumns[k])));
    m_grid->SetItemText(9 + n, 2, ReportMoney(money.repaid));
    // Repaid money settles older debt, so it is added back before takings are compared with the
    // amount due. With 1000 due and 900 received, 100 of it repaid, the new debt is 1000 - 900 +
    // 100 = 200.
    m_grid->SetItemText(9 + n, ValueCol(), ReportMoney(money.due - money.received + money.repaid));
    m_grid->SetItemText(8 + n, 2, ReportMoney(money.firstVisits));
    // Filling the details pushes the repayment table down; the second call still finds it, as each
    // call looks its markers up afresh.
    FillItems(report.items, kDetailStart, kDetailEnd, false);
    if (m_strict)
        FillItems(report.repaid, kRepayStart, kRepayEnd, true);
    // Repeated after each report, since the item rows have changed the row numbers.
    m_gridMgr->UpdateRowIndex();
    m_grid->Refresh();
}

// Rows before the end marker, which becomes their totals row.
void CFormCastorel::FillItems(const QList<FinancialReportQueries::ItemRow> &items, const char *startMemo,
                              const char *endMemo, bool repaid)
{
    const int start = FindMarker(startMemo);
    const int end = FindMarker(endMemo);
    if (start < 0 || end < 0)
        return;
    // Each row goes in at the same index and pushes the totals row down by one. With the banner at
    // 12 and the totals at 14, three items take rows 14 to 16 and the totals move to 17. This
    // needs a table already emptied by ClearReport.
    for (int i = 0; i < items.size(); ++i)
        m_gridMgr->AddRow(end);
    double quantity = 0, due = 0, paid = 0;
    for (int i = 0; i < items.size(); ++i) {
        const FinancialReportQueries::ItemRow &item = items[i];
        const int row = start + 2 + i;
        CCategoryRecord *category = m_module.Cache().FindCategory(item.category);
        // The cell name keeps the category id even when the cache does not know the category and
        // the visible text stays empty.
        m_grid->SetCellName(row, 1, item.category);
        m_grid->SetItemText(row, 1, category ? category->GetName() : QString());
        m_grid->SetItemText(row, 2, item.name);
        if (repaid) {
            // New rows have to repeat the merging of the repayment headers: the name over columns
            // 2 and 3, the amount over 4 and 5, with the share in 6.
            Span(row, 2, 0, 1);
            Span(row, 4, 0, 1);
            m_grid->SetItemFormat(row, 2, kReportRightFormat);
            m_grid->SetItemText(row, 4, FormatAmount(item.paid));
            // For repayments due adds up the paid amounts, so the shares and the total below work
            // alike for both tables.
            due += item.paid;
        } else {
            m_grid->SetItemText(row, 3, item.quantity);
            // A quantity that is not a number is shown as it is and counts as 0 in the sum.
            quantity += item.quantity.toDouble();
            m_grid->SetItemText(row, 4, FormatAmount(item.due));
            due += item.due;
            if (m_strict) {
                m_grid->SetItemText(row, 5, FormatAmount(item.paid));
                paid += item.paid;
            }
            for (int col = 4; col <= (m_strict ? 6 : 5); ++col)
                m_grid->SetItemFormat(row, col, kReportRightFormat);
        }
        m_grid->SetItemFormat(row, 4, kReportRightFormat);
    }
    // Shares need the finished total, hence a second pass. A total of 0.001 or less leaves them
    // blank, which also prevents a division by zero.
    if (due > 0.001)
        for (int i = 0; i < items.size(); ++i) {
            const int row = start + 2 + i;
            m_grid->SetItemFormat(row, ShareCol(), kReportRightFormat);
            // Reads the amount back from its cell, so the share follows the figure shown: 60 of
            // 240 gives 25.00%.
            m_grid->SetItemText(row, ShareCol(), QString::asprintf("%.2f%%", m_grid->GetItemText(row, 4).toDouble() * 100 / due));
        }
    // The same row as the end marker after the insertions. It is filled for an empty table too,
    // with zero sums.
    const int totals = start + 2 + int(items.size());
    m_grid->SetItemText(totals, 1, QStringLiteral("合 计"));
    m_grid->SetItemFormat(totals, 4, kReportRightFormat);
    m_grid->SetItemText(totals, 4, FormatAmount(due));
    if (!repaid) {
        m_grid->SetItemText(totals, 3, ReportQuantity(quantity));
        m_grid->SetItemFormat(totals, 5, kReportRightFormat);
        if (m_strict)
            m_grid->SetItemText(totals, 5, FormatAmount(paid));
    }
}
