/*
 * Shows the cash entries of a date range in an editable sheet and writes back the rows that were
 * touched. A query clears the sheet, then fills the brought-forward row, the entries, blank rows
 * and a totals row, and hangs a tag with the values read on each stored row's date cell. The end
 * of an edit marks that tag and recalculates the formulas. A save turns marked rows, and untagged
 * rows with a date, into changes, and renews the tags once they are stored. The grid's changed
 * flag decides whether a query or the destructor asks to save first.
 */
#include "caccountcashform.h"

#include "accountcashrecord.h"

#include "buttonrow.h"
#include "columnlimits.h"
#include "gridcell.h"
#include "gridcelldatetime.h"
#include "gridctrl.h"
#include "formatamount.h"
#include "messagebox.h"
#include "savewait.h"
#include "recordsetlease.h"
#include "savefailure.h"
#include "systemtexts.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bus for forms built without one of their own. It has to be set before the host creates such
// a form, because the constructor copies it once and runs a query straight away.
PFN_BUS_SEND cashFormBus = nullptr;

// Column 0 is the fixed header, so column n carries the letter 'A' + n - 1: income is C, expense
// D, balance E. FinishTotals writes C and D out in its sums, so moving a column means changing
// them there too.
constexpr int kCashDate = 1;
constexpr int kCashRemark = 2;
constexpr int kCashInput = 3;
constexpr int kCashOutput = 4;
constexpr int kCashBalance = 5;
constexpr int kCashColumns = 6;
constexpr int kCashInitialRows = 12;
constexpr int kCashFormattedRows = 12;   // rows 3-11 take the entry look at creation
const QColor kCashGrey(192, 192, 192);
const QColor kCashBalanceColour(0, 204, 255);
const char kCashQuestion[] = "表格内容被改变, 是否要保存?";

// Column 5 in row 4 gives "E4". The number is the grid's own row index, counted from 0, with no
// offset.
QString CashCell(int col, int row)
{
    return QString(QChar(u'A' + col - 1)) + QString::number(row);
}

// Padded with zeros, so 5 March 2024 reads "2024年03月05日". The save does not parse this text; it
// only tests whether it is empty.
QString CashDateText(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The read-only bit is added to the state a cell already has, so its other state bits survive.
void LookOfFixedRow(CGridCtrl *grid, int row)
{
    for (int col = 1; col < kCashColumns; ++col) {
        grid->SetItemBkColour(row, col, kCashGrey);
        grid->SetItemState(row, col, grid->GetItemState(row, col) | GVIS_READONLY);
    }
}

} // namespace

void CAccountCashForm::SetModuleBus(PFN_BUS_SEND busSend)
{
    cashFormBus = busSend;
}

CAccountCashForm::CAccountCashForm(QWidget *parent)
    : CAccountCashForm(nullptr, parent)
{
}

// Build makes the date fields and the grid that OnQuery reads, so it has to run first.
CAccountCashForm::CAccountCashForm(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend ? busSend : cashFormBus)
{
    setObjectName(QStringLiteral("cashJournal"));
    Build();
    OnQuery();
}

// Child widgets are deleted by QWidget's own destructor, after this body, and m_tags still exists
// here too, so the save can read the grid and its tags.
CAccountCashForm::~CAccountCashForm()
{
    if (m_grid && m_grid->GetGridChanged() && AskToSave())
        OnSave();
}

void CAccountCashForm::Build()
{
    setWindowTitle(QStringLiteral("现金日记"));
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, QColor(29, 84, 129));
    look.setColor(QPalette::ButtonText, QColor(29, 84, 129));
    setPalette(look);
    // A child widget does not fill its background by default; without this the white set above
    // would not show.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildFilters());
    CreateGrid();
    layout->addWidget(m_grid, 1);
}

// From the first of this month to today.
QWidget *CAccountCashForm::BuildFilters()
{
    auto *filters = new QWidget(this);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    const QDate today = QDate::currentDate();
    m_from = new QDateEdit(QDate(today.year(), today.month(), 1), filters);
    m_to = new QDateEdit(today, filters);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        edit->setAlignment(Qt::AlignRight);
    }
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    row->addWidget(new QLabel(QStringLiteral("日期:"), filters));
    row->addWidget(new QLabel(QStringLiteral("从"), filters));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), filters));
    row->addWidget(m_to);
    // The save button is taken as the last of the list, so a button added behind it would take its
    // place in m_save.
    m_save = AddButtons<CAccountCashForm>(row, filters, this,
                                          {{"查询", "query", &CAccountCashForm::OnQuery},
                                           {"导出到Excel", "export", &CAccountCashForm::OnExportExcel},
                                           {"保存", "save", &CAccountCashForm::OnSave}})
                 .last();
    row->addStretch();
    return filters;
}

// Row 0 holds the column letters, row 1 the titles, row 2 the sums brought forward, and entries
// start at row 3. The last row becomes the totals row only in FinishTotals.
void CAccountCashForm::CreateGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->SetGridMgr(&m_mgr);
    m_mgr.SetGridCtrl(m_grid);
    m_mgr.SetGridStyle(1);
    m_grid->SetEditable(true);
    m_grid->SetDefCellHeight(21);
    m_grid->SetRowCount(kCashInitialRows);
    m_grid->SetColumnCount(kCashColumns);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    const int widths[kCashColumns] = {30, 120, 260, 100, 100, 100};
    const char *titles[kCashColumns] = {"", "日期", "摘要", "收入", "支出", "余额"};
    for (int col = 0; col < kCashColumns; ++col) {
        m_grid->SetColumnWidth(col, widths[col]);
        if (col > 0)
            m_grid->SetItemText(0, col, QString(QChar(u'A' + col - 1)));
        m_grid->SetItemText(1, col, QString::fromUtf8(titles[col]));
        for (int row : {0, 1})
            m_grid->SetItemFormat(row, col, GridFormat::FixedDefault);
    }
    for (int col : {kCashInput, kCashOutput})
        m_grid->SetColumnAmountRule(col, AmountRule::Payment());
    m_grid->SetColumnMaxLength(kCashRemark,
                               CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("account_cash"), QStringLiteral("Remark")));
    m_grid->SetRowHeight(1, 30);
    LookOfFixedRow(m_grid, 1);
    LookOfFixedRow(m_grid, 2);
    for (int col = 1; col < kCashColumns; ++col)
        m_grid->SetCellFont(1, col, 13, true, QStringLiteral("Tahoma"));
    for (int row = kFirstEntryRow; row < kCashFormattedRows; ++row)
        PrepareEntryRow(row);
    m_grid->SetCellFont(kFirstEntryRow, kCashDate, 11, false, QStringLiteral("Tahoma"));
    // The first entry's larger date decides that row's height.
    const QFontMetrics firstDate(m_grid->GetItemFont(kFirstEntryRow, kCashDate));
    // The larger of the default height and the font's height plus 6: a font 18 high gives 24, one
    // 14 high stays at 21.
    m_grid->SetRowHeight(kFirstEntryRow, std::max(m_grid->GetDefCellHeight(), firstDate.height() + 6));
    m_grid->SetWidenCutColumns();   // dates and sums widen into the room at the right
    connect(m_grid, &CGridCtrl::notify, this, &CAccountCashForm::OnGridNotice);
    m_mgr.UpdateRowIndex();
    m_mgr.SetAllCellName();
    m_grid->Refresh();
    // Cleared last, so that nothing done during set-up makes the first OnQuery ask whether to
    // save.
    m_grid->SetGridChanged(false);
}

// Every entry row has a date cell, the appended ones too: the save reads the
// date from it.
void CAccountCashForm::PrepareEntryRow(int row)
{
    // A cell that is a date cell already is left alone, so a row can be prepared again without
    // losing what it holds.
    if (!m_grid->GetCellAs<CGridCellDateTime>(row, kCashDate))
        m_grid->SetCellType<CGridCellDateTime>(row, kCashDate);
    m_grid->SetItemBkColour(row, kCashBalance, kCashBalanceColour);
}

// Cuts the sheet down to four rows, 0 to 3. The first entry row is blanked instead of deleted, so
// what an entry left in it has to be removed piece by piece.
void CAccountCashForm::ClearEntries()
{
    while (m_grid->GetRowCount() > kFirstEntryRow + 1)
        m_grid->DeleteRow(m_grid->GetRowCount() - 1);
    // The item data of the row that is kept may still point at a tag freed here. The loop below
    // sets it to 0, and Tag must not be used on that row before then.
    m_tags.clear();
    for (int col = 1; col < kCashColumns; ++col) {
        m_grid->SetItemData(kFirstEntryRow, col, 0);
        m_grid->SetItemText(kFirstEntryRow, col, QString());
    }
    // The old balance formula goes from the manager and the cell becomes a plain one. OnGridNotice
    // looks for the type CGridCellStat, so it can give the row a formula again.
    m_mgr.DeleteFormula(kFirstEntryRow, kCashBalance);
    m_grid->SetCellType<CGridCell>(kFirstEntryRow, kCashBalance);
    m_grid->SetCellType<CGridCellDateTime>(kFirstEntryRow, kCashDate);
}

void CAccountCashForm::OnQuery()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The question has to come before ClearEntries, which drops both the typed text and the tags
    // that a save needs.
    if (m_grid->GetGridChanged() && AskToSave())
        OnSave();
    ClearEntries();
    // As yyyyMMdd the order of the texts is the order of the dates: "20240131" sorts before
    // "20240201".
    const QString start = m_from->date().toString(QStringLiteral("yyyyMMdd"));
    const QString end = m_to->date().toString(QStringLiteral("yyyyMMdd"));
    CRecordsetLease rs(m_busSend);
    if (rs) {
        // One recordset serves both steps in turn; the sums are read out before the query for the
        // entries replaces them.
        ShowBroughtForward(rs.Get(), start);
        ShowEntries(CashJournal::Entries(rs.Get(), start, end));
    }
    QApplication::restoreOverrideCursor();
}

void CAccountCashForm::ShowBroughtForward(IDbRecordset *recordset, const QString &start)
{
    // The sums start at 0 and stay so when BroughtForward finds no row, which is why its result is
    // not tested. With 1000 in and 300 out the balance is 700, and the chain of balance formulas
    // starts from it.
    double input = 0;
    double output = 0;
    CashJournal::BroughtForward(recordset, start, input, output);
    m_grid->SetItemText(2, kCashDate, QString());
    m_grid->SetItemText(2, kCashRemark, QStringLiteral("以往结转"));
    m_grid->SetItemText(2, kCashInput, FormatAmount(input));
    m_grid->SetItemText(2, kCashOutput, FormatAmount(output));
    m_grid->SetItemText(2, kCashBalance, FormatAmount(input - output));
}

// An entry whose date is not YYYYMMDD takes no row.
void CAccountCashForm::ShowEntries(const QList<CashJournal::Entry> &entries)
{
    QList<CashJournal::Entry> shown;
    for (const CashJournal::Entry &entry : entries)
        if (entry.date.size() == 8)
            shown.append(entry);
    // Three rows on top, the entries, 14 blank rows and the totals: 5 entries give 23 rows, with
    // entries in rows 3 to 7, blanks in 8 to 21 and the totals in 22.
    m_grid->SetRowCount(int(shown.size()) + kFirstEntryRow + kBlankRows + 1);
    for (int row = kFirstEntryRow; row < m_grid->GetRowCount() - 1; ++row)
        PrepareEntryRow(row);
    int row = kFirstEntryRow;
    for (const CashJournal::Entry &entry : shown)
        ShowEntry(row++, entry);
    FinishTotals();
}

void CAccountCashForm::ShowEntry(int row, const CashJournal::Entry &entry)
{
    const QDate date = QDate::fromString(entry.date, QStringLiteral("yyyyMMdd"));
    // The cell holds the date twice: as a time, which the save reads, and as text, which tells
    // whether the row has a date at all. The text is set second so that the padded form is the one
    // that stays.
    if (auto *cell = m_grid->GetCellAs<CGridCellDateTime>(row, kCashDate))
        cell->SetTime(date.startOfDay());
    m_grid->SetItemText(row, kCashDate, CashDateText(date));
    m_grid->SetItemText(row, kCashRemark, entry.remark);
    m_grid->SetItemText(row, kCashInput, FormatAmount(entry.input.toDouble()));
    m_grid->SetItemText(row, kCashOutput, FormatAmount(entry.output.toDouble()));
    SetBalanceFormula(row);
    // The tag is what makes this a stored row; without it CollectChanges would insert the entry
    // again.
    SetTag(row, entry);
}

// The balance above plus this row's income less its expense: row 4 gets "E3+C4-D4". Row 3 refers
// to E2, the balance brought forward.
void CAccountCashForm::SetBalanceFormula(int row)
{
    m_mgr.SetCellFormula2(row, kCashBalance, QStringLiteral("%1+%2-%3")
                                                  .arg(CashCell(kCashBalance, row - 1), CashCell(kCashInput, row),
                                                       CashCell(kCashOutput, row)));
}

// Needs the final row count, since both the place of the totals row and the range of its sums come
// from it.
void CAccountCashForm::FinishTotals()
{
    const int last = m_grid->GetRowCount() - 1;
    for (int col = 1; col < kCashColumns; ++col) {
        m_grid->SetItemText(last, col, QString());
        m_grid->SetItemBkColour(last, col, kCashGrey);
        m_grid->SetItemState(last, col, m_grid->GetItemState(last, col) | GVIS_READONLY);
        m_grid->SetCellFont(last, col, 11, true, QStringLiteral("Tahoma"));
    }
    m_grid->SetCellType<CGridCell>(last, kCashDate);
    m_grid->SetCellType<CGridCell>(last, kCashBalance);
    // With 23 rows, last is 22 and the range is C3:C21. It leaves out row 2, so the sum covers
    // this period alone, and the totals row, which would otherwise add itself.
    m_mgr.SetCellFormula2(last, kCashInput, QStringLiteral("SUM(C3:C%1)").arg(last - 1));
    m_mgr.SetCellFormula2(last, kCashOutput, QStringLiteral("SUM(D3:D%1)").arg(last - 1));
    m_grid->SetItemText(last, kCashRemark, QStringLiteral("本期合计"));
    m_mgr.UpdateRowIndex();
    m_mgr.SetAllCellName();
    m_mgr.CalAllMath();
    m_grid->Refresh();
    // What the program filled in is not an edit, so the flag and the save button are reset after
    // the last write to the sheet.
    MarkUnchanged();
}

void CAccountCashForm::OnSave()
{
    QList<CashJournal::Change> changes;
    QList<int> rows;
    // This has to come before the changes are collected: further down, an amount that does not
    // parse is stored as 0.
    if (!AmountsValid())
        return;
    if (!CollectChanges(changes, rows)) {
        MarkUnchanged();
        return;
    }
    // The journal stays painted while the save waits for the server.
    const PFN_BUS_SEND busSend = m_busSend;
    CAccountCashRecord captions;   // names the refused column as the journal shows it
    CSaveWait wait(this, busSend, &captions);
    const CashJournal::SaveResult saved = wait.RunFor<CashJournal::SaveResult>(
        [&] { return CashJournal::Save(busSend, changes); }, {CashJournal::SaveResult::Failed});
    switch (saved) {
    case CashJournal::SaveResult::Done:
        // The changes now hold the rows as the server stored them, and new tags are made from
        // them. After the other two outcomes the tags and the changed flag stay as they are, so
        // the save can be tried again.
        TakeSaved(changes, rows);
        MarkUnchanged();
        break;
    case CashJournal::SaveResult::ChangedElsewhere:
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
        break;
    case CashJournal::SaveResult::Failed:
        ShowMessageBox(wait.FailureText(), QStringLiteral("提示"));
        break;
    }
}

// Income and expense are amounts of their own, never below zero: a cell that
// is none ("50元", "1,234") is told and selected, and nothing is written.
bool CAccountCashForm::AmountsValid() const
{
    for (int row = kFirstEntryRow; row < m_grid->GetRowCount() - 1; ++row) {
        for (int col : {kCashInput, kCashOutput}) {
            // Blank rows are walked too, so an empty cell has to count as a valid amount or no
            // save would get past this point.
            if (ParseAmount(m_grid->GetItemText(row, col)))
                continue;
            ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
            m_grid->SetFocusCell(row, col);
            return false;
        }
    }
    return true;
}

// The rows to write, each with its grid row; false when there is nothing.
bool CAccountCashForm::CollectChanges(QList<CashJournal::Change> &changes, QList<int> &rows) const
{
    for (int row = kFirstEntryRow; row < m_grid->GetRowCount() - 1; ++row) {
        const CashRowTag *tag = Tag(row);
        // A stored row nobody edited since it was read or last saved is not written.
        if (tag && tag->changed == 0)
            continue;
        const QString dateText = m_grid->GetItemText(row, kCashDate);
        auto *dateCell = m_grid->GetCellAs<CGridCellDateTime>(row, kCashDate);
        CashJournal::Change change;
        change.wanted.remark = m_grid->GetItemText(row, kCashRemark);
        change.wanted.input = m_grid->GetItemText(row, kCashInput);
        change.wanted.output = m_grid->GetItemText(row, kCashOutput);
        if (!dateText.isEmpty()) {
            if (!dateCell)
                continue;
            change.wanted.date = dateCell->GetTime().date().toString(QStringLiteral("yyyyMMdd"));
        }
        // A row without a tag is new. It needs a date to be inserted, which also keeps the blank
        // rows out.
        if (!tag) {
            if (dateText.isEmpty())
                continue;
            change.kind = CashJournal::Change::Insert;
        } else if (dateText.isEmpty()) {
            // A stored row is deleted only when all four cells are blank. One that lost its date
            // but still has a remark or an amount is left out and keeps its mark.
            if (!change.wanted.remark.isEmpty() || !change.wanted.input.isEmpty() || !change.wanted.output.isEmpty())
                continue;
            change.kind = CashJournal::Change::Delete;
        } else {
            change.kind = CashJournal::Change::Update;
        }
        if (tag)
            change.loaded = tag->loaded;
        // Both lists grow together, because TakeSaved pairs them by index.
        changes.append(change);
        rows.append(row);
    }
    return !changes.isEmpty();
}

// Ids and the values read enter the rows only now that they are stored, so a
// retry after a failure writes each row once.
void CAccountCashForm::TakeSaved(const QList<CashJournal::Change> &changes, const QList<int> &rows)
{
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const CashJournal::Change &change = changes[i];
        const int row = rows[i];
        if (change.kind == CashJournal::Change::Delete) {
            // Without a tag the emptied row counts as a blank one, so a date typed there later
            // makes a new entry.
            m_grid->SetItemData(row, kCashDate, 0);
            continue;
        }
        SetTag(row, change.wanted);
    }
}

// Cancel means "do not save", not "stop": both callers carry on with what they were doing.
bool CAccountCashForm::AskToSave()
{
    return ShowMessageBox(QString::fromUtf8(kCashQuestion), QStringLiteral("提示"),
                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information)
        != QMessageBox::Cancel;
}

// The marks on the tags are not touched here; a mark ends when SetTag puts a new tag in place of
// the old one.
void CAccountCashForm::MarkUnchanged()
{
    m_grid->SetGridChanged(false);
    m_save->setEnabled(false);
}

void CAccountCashForm::OnExportExcel()
{
    m_mgr.ExportToExcel();
}

void CAccountCashForm::OnGridNotice(const NM_GRIDVIEW &nm)
{
    if (nm.idFrom != kGridId || nm.code != GVN_ENDLABELEDIT)
        return;
    m_save->setEnabled(true);
    m_grid->SetGridChanged(true);
    const int row = nm.iRow;
    // Titles, the brought-forward row and the totals have neither a tag nor a running balance, so
    // the rest is for entry rows.
    if (row < kFirstEntryRow || row >= m_grid->GetRowCount() - 1)
        return;
    // A blank row gets its balance formula with the first text typed into it. Emptying a cell adds
    // none, and a row that has one keeps it.
    if (!m_grid->GetItemText(row, nm.iColumn).isEmpty()
        && m_grid->GetCellType(row, kCashBalance) != QLatin1String("CGridCellStat"))
        SetBalanceFormula(row);
    // A row without a tag needs no mark, since CollectChanges takes it as new once it has a date.
    if (CashRowTag *tag = Tag(row))
        tag->changed = 1;
    // An amount changed in row 5 also moves the balances below it and the totals, so everything is
    // calculated again.
    m_mgr.CalAllMath();
    m_grid->Refresh();
}

// Item data of 0 comes back as null and means the row is not stored yet. The pointer holds only
// until ClearEntries empties m_tags.
CAccountCashForm::CashRowTag *CAccountCashForm::Tag(int row) const
{
    return reinterpret_cast<CashRowTag *>(m_grid->GetItemData(row, kCashDate));
}

// The grid keeps a bare pointer while m_tags owns the tag. Each tag is allocated on its own, so
// its address stays the same when the vector grows; a replaced tag lives on until ClearEntries.
void CAccountCashForm::SetTag(int row, const CashJournal::Entry &loaded)
{
    m_tags.push_back(std::make_unique<CashRowTag>(CashRowTag{loaded, 0}));
    m_grid->SetItemData(row, kCashDate, reinterpret_cast<intptr_t>(m_tags.back().get()));
}
