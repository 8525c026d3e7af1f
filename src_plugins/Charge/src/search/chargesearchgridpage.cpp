/*
 * Lays out a search form in one row and runs its query into the grid of the search window. A
 * derived page adds controls in its constructor and reads them in ReadFilters; Run then heads the
 * grid from the page definition, builds the statement for the requested screen and passes the rows
 * to FillRows, which gets each cell's text from CellText. The date pickers m_from and m_to stay
 * null on a page without a range, and a page must set them before it calls StartRangeAtMonth or
 * RangeText.
 */
#include "chargesearchgridpage.h"

#include "checkright.h"
#include "formatamount.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listgrid.h"
#include "listpatients.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kSearchRightContact = 201;
constexpr int kSearchRowHeight = 22;
constexpr char kSearchMasked[] = "******";
constexpr int kSearchNoteTermClass = 17;   // "收费备注信息"

} // namespace

CChargeSearchGridPage::CChargeSearchGridPage(PFN_BUS_SEND busSend, ChargeSearchQueries::Page page, QWidget *parent)
    : CChargeSearchPage(parent)
    , m_busSend(busSend)
    , m_page(page)
    , m_form(new QGridLayout(this))
{
    setWindowFlags(Qt::Widget);
    QFont pageFont(QStringLiteral("宋体"));
    pageFont.setPointSize(9);
    setFont(pageFont);
    m_form->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

CGridCtrl *CChargeSearchGridPage::SearchGrid(PFN_BUS_SEND busSend)
{
    CGridCtrl *grid = nullptr;
    BusSend<PM_SEARCH_GET_GRID>(busSend, 0, &grid);
    return grid;
}

void CChargeSearchGridPage::Run(int32_t *page)
{
    CGridCtrl *grid = SearchGrid(m_busSend);
    if (!grid || !page)
        return;
    ChargeSearchQueries::Filters filters;
    if (!ReadFilters(filters))
        return;
    const ChargeSearchQueries::PageDef &def = ChargeSearchQueries::Definition(m_page);
    grid->Clear();
    grid->DeleteAllItems();
    // Column 0 holds the check boxes, so column i of the definition stands at i + 1 throughout the
    // grid.
    ListGrid::SetHeaderSize(grid, int(def.columns.size()) + 1);
    ListGrid::SetHeaderCell(grid, 0, QString(), 30);
    int col = 1;
    for (const ChargeSearchQueries::Column &column : def.columns)
        ListGrid::SetHeaderCell(grid, col++, column.header, column.width);
    grid->SetRowCount(1);
    grid->SetEditable(false);

    // Screens count from 0: with 100 rows to a screen, screen 2 starts at offset 200.
    const QString sql = ChargeSearchQueries::Statement(m_page, filters, *page * ChargeSearchQueries::kScreenRows);
    if (sql.isEmpty()) {
        --*page;   // as a statement that failed: header only, no next screen
        return;
    }
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    const int found = rs.Query(sql);
    // A short screen is the last, and a failed query, with its negative count, is treated
    // likewise. With 250 matches, screen 2 finds 50 and *page falls to 1; a full screen leaves it
    // alone even if nothing follows.
    if (found < ChargeSearchQueries::kScreenRows)
        --*page;
    if (found < 0)
        return;
    FillRows(grid, rs.Get(), found, filters);
}

void CChargeSearchGridPage::FillRows(CGridCtrl *grid, IDbRecordset *rs, int found, const ChargeSearchQueries::Filters &filters)
{
    const ChargeSearchQueries::PageDef &def = ChargeSearchQueries::Definition(m_page);
    // Header, found rows and totals: 3 found rows take rows 1 to 3 of 5, and the totals stand in
    // row 4.
    grid->SetRowCount(found + 2);
    const bool contact = CheckRight(m_busSend, kSearchRightContact, false) != 0;
    std::vector<double> totals(def.columns.size(), 0.0);
    const CListPatients patients = CListPatients::OfColumn(m_busSend, rs, "client");
    int row = 1;
    // Bounded by found as well as by the end of the recordset, so that no row can spill into the
    // totals.
    for (; !rs->IsEOF() && row <= found; rs->MoveNext(), ++row) {
        const QString patient = Recordset::Field(rs, "client");
        grid->SetRowHeight(row, kSearchRowHeight);
        grid->SetCellType<CGridCellCheck>(row, 0);
        grid->SetItemMemo(row, 0, patient);
        for (size_t i = 0; i < def.columns.size(); ++i) {
            // CellText writes this for Amount and Debt cells only; elsewhere 0 keeps the sum
            // unchanged.
            double amount = 0;
            grid->SetItemText(row, int(i) + 1, CellText(rs, def.columns[i], {patient, patients}, filters, contact, &amount));
            totals[i] += amount;
        }
    }
    const int last = found + 1;
    grid->SetItemText(last, 1, QStringLiteral("合计"));
    grid->SetItemText(last, def.countColumn, QStringLiteral("%1位").arg(found));
    for (size_t i = 0; i < def.columns.size(); ++i) {
        // The totals cover the rows of this screen, not all matches, and add the amounts as read,
        // not as formatted.
        if (def.columns[i].summed)
            grid->SetItemText(last, int(i) + 1, QString::number(totals[i], 'f', 2));
    }
}

QString CChargeSearchGridPage::CellText(IDbRecordset *rs, const ChargeSearchQueries::Column &column, const RowPatient &row,
                                        const ChargeSearchQueries::Filters &filters, bool contact, double *amount)
{
    const QString value = column.field ? Recordset::Field(rs, column.field) : QString();
    switch (column.cell) {
    case ChargeSearchQueries::Cell::Amount:
        *amount = value.toDouble();
        return FormatAmount(*amount);
    // Worked out here rather than read: fee_need 300 and fee_fact 250 give 50, so the statement
    // has to select both.
    case ChargeSearchQueries::Cell::Debt:
        *amount = Recordset::Field(rs, "fee_need").toDouble() - Recordset::Field(rs, "fee_fact").toDouble();
        return FormatAmount(*amount);
    case ChargeSearchQueries::Cell::Number: return row.patients.Number(row.id);
    case ChargeSearchQueries::Cell::Name: return row.patients.Name(row.id);
    case ChargeSearchQueries::Cell::Mobile:
        return contact ? row.patients.Mobile(row.id) : QString::fromLatin1(kSearchMasked);
    case ChargeSearchQueries::Cell::Worker: return GetWorkerName(m_busSend, value);
    case ChargeSearchQueries::Cell::Typed: return filters.text;
    case ChargeSearchQueries::Cell::BillState:
        return QString::fromUtf8(Recordset::Field(rs, "ispayed").toInt() != 0 ? "已付费," : "未付费,")
               + QString::fromUtf8(Recordset::Field(rs, "iscancel").toInt() != 0 ? "作废" : "正常");
    case ChargeSearchQueries::Cell::Text: break;
    }
    return value;
}

void CChargeSearchGridPage::AddToForm(QWidget *widget)
{
    // Each widget takes the next column of row 0, so the order of the calls is the order on
    // screen.
    m_form->addWidget(widget, 0, m_formColumn++);
}

void CChargeSearchGridPage::AddLabel(const char *text)
{
    AddToForm(new QLabel(QString::fromUtf8(text), this));
}

QLineEdit *CChargeSearchGridPage::AddEdit(const char *label, const QString &name)
{
    if (label)
        AddLabel(label);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(90);
    AddToForm(edit);
    return edit;
}

QComboBox *CChargeSearchGridPage::AddBox(const char *label, const QString &name)
{
    if (label)
        AddLabel(label);
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setMinimumWidth(90);
    AddToForm(box);
    return box;
}

QDateEdit *CChargeSearchGridPage::AddDate(const char *label, const QString &name)
{
    if (label)
        AddLabel(label);
    auto *edit = new QDateEdit(this);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AddToForm(edit);
    return edit;
}

void CChargeSearchGridPage::AddRange(const char *fromLabel, const char *toLabel)
{
    m_from = AddDate(fromLabel, QStringLiteral("1185"));
    m_to = AddDate(toLabel, QStringLiteral("1186"));
    StartRangeAtMonth();
}

QDateTime CChargeSearchGridPage::StartRangeAtMonth()
{
    const QDateTime now = HostNow(m_busSend);
    const QDate today = now.date();
    // On 17 May the range is 1 to 17 May; when the host's date is invalid both ends become 1
    // January 2000.
    m_to->setDate(today.isValid() ? today : QDate(2000, 1, 1));
    m_from->setDate(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1));
    return now;
}

void CChargeSearchGridPage::InitPage()
{
    if (m_from && m_to)
        StartRangeAtMonth();
    FillOptions();
}

bool CChargeSearchGridPage::RangeValid() const
{
    return m_from && m_to && m_from->date().isValid() && m_to->date().isValid();
}

QString CChargeSearchGridPage::RangeText(const QString &format, bool to) const
{
    return (to ? m_to : m_from)->date().toString(format);
}

void CChargeSearchGridPage::FillNoteBox(QComboBox *box, const QStringList &first)
{
    box->clear();
    QStringList names = first;
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(m_busSend, kSearchNoteTermClass, &terms);
    for (const TERM_ITEM *term : terms) {
        if (term)
            names << term->name;
    }
    // Sorting comes after the merge, so a fixed phrase from first takes its place among the others
    // rather than leading the list.
    names.sort();
    box->addItems(names);
    // addItems on an empty box selects the first entry; this and the line below undo that, and
    // drop typed text too.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}
