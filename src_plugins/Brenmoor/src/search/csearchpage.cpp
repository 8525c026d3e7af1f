/*
 * Gives the search pages their common form inputs and result grid. A page builds its inputs in the
 * constructor; on a query it gets the window's grid from SetUpGrid and passes the same column
 * table to Fill or FillScreen. Fill runs the page's statement on a leased recordset and turns
 * fields into cell texts with CellText. The column table must be the same in both steps, because
 * cells are placed by position.
 */
#include "csearchpage.h"

#include "listdate.h"
#include "patientbus.h"
#include "patienthelpers.h"
#include "patientsearchqueries.h"

#include "asktext.h"
#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "recordsetlease.h"
#include "workername.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kRightPhoneNumbers = 201;
constexpr int kRowHeight = 22;
constexpr char kMasked[] = "******";

// Number and PatientName work from the patient id, so their columns may have no field. The other
// kinds convert the field's value, which is empty when the column names none.
QString CellText(IDbRecordset *rs, const CSearchPage::Column &column, const QString &patient, bool phones)
{
    using Show = CSearchPage::Show;
    const QString value = column.field ? Recordset::Field(rs, column.field) : QString();
    switch (column.show) {
    // Empty values are masked too, so the stars don't show whether a number is on file.
    case Show::Masked: return phones ? value : QString::fromLatin1(kMasked);
    case Show::Date: return ListDate(value);
    case Show::Doctor: return value.isEmpty() ? QString() : GetWorkerName(PatientBus(), value);
    case Show::State: return value.isEmpty() ? QString() : GetCureStateName(value.toInt());
    case Show::Number: return AskText<PM_PATIENT_GET_NUMBER>(PatientBus(), patient);
    case Show::PatientName: return PatientName(patient);
    // Anything but 1, an empty field included, reads as "复诊".
    case Show::Origin: return value.toInt() == 1 ? QStringLiteral("初诊") : QStringLiteral("复诊");
    case Show::Hours: return QString::number(value.toDouble(), 'f', 1);
    case Show::Text: break;
    }
    return value;
}

} // namespace

CSearchPage::CSearchPage(QWidget *parent)
    : CSearchWindowPage(parent)
    , m_form(new QGridLayout(this))
{
    // Clears any window type set by the base class, so the page is embedded in its parent.
    setWindowFlags(Qt::Widget);
    QFont pageFont(QStringLiteral("宋体"));
    pageFont.setPointSize(9);
    setFont(pageFont);
    m_form->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

CGridCtrl *CSearchPage::SetUpGrid(std::span<const Column> columns)
{
    CGridCtrl *grid = nullptr;
    BusSend<PM_SEARCH_GET_GRID>(PatientBus(), 0, &grid);
    // The pointer stays null when nobody answers the request.
    if (!grid)
        return nullptr;
    grid->Clear();
    grid->DeleteAllItems();
    // One more than the page's columns, for the check box column at 0; the page's columns
    // therefore start at 1.
    ListGrid::SetHeaderSize(grid, int(columns.size()) + 1);
    ListGrid::SetHeaderCell(grid, 0, QString(), 30);
    int col = 1;
    for (const Column &column : columns)
        ListGrid::SetHeaderCell(grid, col++, column.header, column.width);
    // Leaves the header row alone until Fill knows how many rows it needs.
    grid->SetRowCount(1);
    grid->SetEditable(false);
    grid->SetListMode(true);
    return grid;
}

int CSearchPage::Fill(CGridCtrl *grid, std::span<const Column> columns, const Statement &statement, const char *idField)
{
    CRecordsetLease rs(PatientBus());
    if (!rs)
        return kNoConnection;
    const int found = statement(rs.Get());
    // A negative count returns before the grid is touched, so the header stays without a totals
    // row.
    if (found < 0)
        return found;
    // Header, rows and totals: 3 patients need 5 grid rows, with the totals in row 4. With none
    // found the totals stand in row 1 and show 0.
    grid->SetRowCount(found + 2);
    // Asked once for the whole result, not for each cell.
    const bool phones = CheckRight(PatientBus(), kRightPhoneNumbers, false) != 0;
    int row = 1;
    // Bounded by the count as well as the recordset's end, so surplus records can't overwrite the
    // totals row.
    for (; !rs->IsEOF() && row <= found; rs->MoveNext(), ++row) {
        const QString patient = rs.Field(idField);
        grid->SetRowHeight(row, kRowHeight);
        grid->SetCellType<CGridCellCheck>(row, 0);
        grid->SetItemMemo(row, 0, patient);
        int col = 1;
        for (const Column &column : columns)
            grid->SetItemText(row, col++, CellText(rs.Get(), column, patient, phones));
    }
    grid->SetItemText(found + 1, 1, QStringLiteral("合 计"));
    grid->SetItemText(found + 1, 2, QStringLiteral("%1位").arg(found));
    return found;
}

void CSearchPage::FillScreen(CGridCtrl *grid, std::span<const Column> columns, const Statement &statement, int *page,
                             const char *idField)
{
    const int found = Fill(grid, columns, statement, idField);
    // With 100 rows a screen, 40 rows on *page 2 lower it to 1. A full screen leaves it, even if
    // nothing follows; the next, empty screen then lowers it. A failed statement (-1) counts as
    // short, but a missing connection does not.
    if (found != kNoConnection && found < PatientSearchQueries::kScreenRows)
        --*page;
}

void CSearchPage::AddToRow(QWidget *widget)
{
    // The running column places widgets side by side in call order; a labelled input takes two
    // columns.
    m_form->addWidget(widget, 0, m_column++);
}

QLineEdit *CSearchPage::AddEdit(const QString &label, const QString &name)
{
    AddToRow(new QLabel(label, this));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(120);
    AddToRow(edit);
    return edit;
}

QDateEdit *CSearchPage::AddDate(const QString &label, const QString &name)
{
    AddToRow(new QLabel(label, this));
    auto *edit = new QDateEdit(this);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AddToRow(edit);
    return edit;
}

QComboBox *CSearchPage::AddBox(const QString &label, const QString &name)
{
    AddToRow(new QLabel(label, this));
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setMinimumWidth(90);
    AddToRow(box);
    return box;
}

void CSearchPage::FillDoctorBox(QComboBox *box)
{
    box->clear();
    // Its empty id is what a query receives as the doctor when nobody is chosen. It is added
    // before the request, so the box has an entry even when no list comes back.
    box->addItem(QStringLiteral("全部"), QString());
    WORKER_LIST doctors;
    BusSend<PM_STAFF_LIST_ACTIVE>(PatientBus(), WORKER_SORT_DOCTOR, &doctors);
    for (const WORKER_ITEM &doctor : doctors)
        box->addItem(doctor.name, doctor.id);
    box->setCurrentIndex(0);
}

void CSearchPage::FillTermBox(QComboBox *box, int termClass)
{
    box->clear();
    // Carries no data: pages recognise it by index 0 and take the text of any other entry as the
    // filter.
    box->addItem(QStringLiteral("全部"));
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), termClass, &terms);
    for (const TERM_ITEM *term : terms) {
        // The list holds pointers, and null entries are skipped.
        if (term)
            box->addItem(term->name);
    }
    box->setCurrentIndex(0);
}

// An invalid date gives an empty text.
QString CSearchPage::DateText(const QDateEdit *edit)
{
    return edit->date().toString(QStringLiteral("yyyyMMdd"));
}

// Must run before RangeValid or a read of m_from and m_to, which are null until then.
void CSearchPage::AddRange()
{
    m_from = AddDate(QStringLiteral("从"), QStringLiteral("from"));
    m_to = AddDate(QStringLiteral("到"), QStringLiteral("to"));
    const QDate today = QDate::currentDate();
    m_to->setDate(today);
    // On the 15th the range runs from the 1st to the 15th. The fixed day is used only if the
    // system gives no valid date.
    m_from->setDate(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1));
}

bool CSearchPage::RangeValid() const
{
    return m_from->date().isValid() && m_to->date().isValid();
}
