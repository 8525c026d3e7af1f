/*
 * Runs an editable grid over the records of a date range and writes the edits back row by row. A
 * query fills the grid through the derived register's hooks and keeps a copy of each row's values
 * by table id; an edit marks its row and enables the save button; a save turns the rows into
 * inserts, updates or deletes and compares stored rows with the kept copy. The table id of a row
 * decides whether it counts as stored, and the change mark whether a stored one is written. Build
 * has to run before the other operations, as it creates the controls they use.
 */
#include "registerview.h"

#include "buttonrow.h"
#include "formatamount.h"
#include "gridcellcombo.h"
#include "gridcelldatetime.h"
#include "gridctrl.h"
#include "listgrid.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "systemtexts.h"
#include "tablerecord.h"
#include "viewlook.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fallback for views constructed without a bus; it has to be set before such a view is made,
// because the constructor copies it.
PFN_BUS_SEND moduleBus = nullptr;

constexpr int kChangeMark = 2;   // item data of this column: 1 after an edit
constexpr int kEmptyRows = 9;
constexpr int kCellHeight = 22;
constexpr int kNumberWidth = 30;
constexpr int kHeaderHeight = 25;

QDateEdit *NewDateEdit(const char *name, bool calendar, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setAlignment(Qt::AlignRight);
    edit->setCalendarPopup(calendar);
    return edit;
}

} // namespace

void CRegisterView::SetModuleBus(PFN_BUS_SEND busSend)
{
    moduleBus = busSend;
}

// Does no more than store the bus: the columns and choices come from pure virtual methods, which
// cannot be reached until the derived constructor runs. That is why Build is a separate call.
CRegisterView::CRegisterView(PFN_BUS_SEND busSend, QWidget *parent)
    : QWidget(parent)
    , m_busSend(busSend ? busSend : moduleBus)
{
}

// The order matters: the filters create the date edits and the save button, the grid comes next,
// and the closing query uses them together.
void CRegisterView::Build(const QString &title, const QString &hint)
{
    setWindowTitle(title);
    ViewLook::PaintPage(this, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 10, 10);
    layout->addWidget(BuildFilters(hint));
    BuildGrid();
    layout->addWidget(m_grid, 1);
    OnQuery();
}

// From the first of this month to today.
QWidget *CRegisterView::BuildFilters(const QString &hint)
{
    auto *filters = new QWidget(this);
    auto *column = new QVBoxLayout(filters);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    const QDate today = QDate::currentDate();
    m_from = NewDateEdit("from", false, filters);
    // On 17 May this gives 1 May, so the first query covers 1 to 17 May.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to = NewDateEdit("to", true, filters);
    m_to->setDate(today);
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("到"), filters));
    row->addWidget(m_to);
    // The save button is kept, to be enabled and disabled with the edits. It is taken by position,
    // so at(1) must follow if the order of the buttons changes.
    m_save = AddButtons<CRegisterView>(row, filters, this,
                                       {{"查 询", "query", &CRegisterView::OnQuery},
                                        {"保存", "save", &CRegisterView::OnSave},
                                        {"导出到Excel", "export", &CRegisterView::OnExportExcel}})
                 .at(1);
    row->addStretch();
    column->addWidget(new QLabel(hint, filters));
    return filters;
}

void CRegisterView::BuildGrid()
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(), this, kGridId);
    m_grid->setObjectName(QStringLiteral("grid"));
    ListGrid::SetLook(m_grid, &m_mgr);
    m_grid->SetEditable(true);
    m_grid->SetHeaderSort(true);
    m_grid->SetDefCellHeight(kCellHeight);
    const std::span<const Column> columns = Columns();
    // One more than the register's columns, for the row number in column 0. Hence grid column n
    // belongs to Columns()[n - 1] throughout.
    m_grid->SetColumnCount(int(columns.size()) + 1);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetRowCount(1);
    ListGrid::SetHeaderCell(m_grid, 0, QString(), kNumberWidth);
    int col = 1;
    for (const Column &column : columns)
        ListGrid::SetHeaderCell(m_grid, col++, column.header, column.width);
    m_grid->SetRowHeight(0, kHeaderHeight);
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    connect(m_grid, &CGridCtrl::notify, this, &CRegisterView::OnGridNotice);
}

// The grid is emptied each time, so rows below the entries never carry a
// former query's texts.
void CRegisterView::OnQuery()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    // With an invalid date the grid stays as it is.
    if (!from.isValid() || !to.isValid())
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    const int found = Recordset::Query(rs.Get(), SelectByDate(from, to));
    m_grid->DeleteNonFixedRows();
    // The header, the entries found and the blank rows for new ones: 4 entries give 4 + 1 + 9 = 14
    // rows, with rows 5 to 13 blank.
    m_grid->SetRowCount(found + 1 + kEmptyRows);
    // The cell types must be in place before the rows are shown, because SetCellDate sets the time
    // only in a cell that is already a date cell.
    for (int row = 1; row < m_grid->GetRowCount(); ++row)
        PrepareRow(row);
    ShowRows(rs.Get(), found);
    // A negative count would make found + 1 zero or less; qMax then starts at row 1 and keeps the
    // header row out of the loop.
    for (int row = qMax(found + 1, 1); row < m_grid->GetRowCount(); ++row) {
        // An empty id makes the row a new entry, and the emptied required date lets a save pass
        // over it until the user fills one in.
        SetRowId(row, QString());
        for (int col = 1; col < m_grid->GetColumnCount(); ++col)
            if (Columns()[col - 1].kind == CellKind::Date)
                m_grid->SetItemText(row, col, QString());
    }
    m_grid->Refresh();
    // Filling the grid is no edit, so the view starts out unchanged with the save button disabled.
    MarkSaved();
}

// Gives one row its number, a cleared change mark and the editor that suits each column's kind. It
// sets no entry's values; those come with ShowRecord.
void CRegisterView::PrepareRow(int row)
{
    m_grid->SetItemText(row, 0, QString::number(row));
    m_grid->SetItemData(row, kChangeMark, 0);
    int col = 1;
    for (const Column &column : Columns()) {
        switch (column.kind) {
        case CellKind::Choice: {
            auto *cell = m_grid->SetCellType<CGridCellCombo>(row, col);
            cell->SetOptions(Choices(col));
            cell->SetStyle(CGridCellCombo::DropDownList);
            break;
        }
        case CellKind::Date:
            m_grid->SetCellType<CGridCellDateTime>(row, col)->SetStyle(CGridCellDateTime::ShortDate);
            break;
        case CellKind::ReadOnly:
            // Adds the flag to the present state, so other state bits of the cell survive.
            m_grid->SetItemState(row, col, m_grid->GetItemState(row, col) | GVIS_READONLY);
            break;
        // These keep the grid's default cell; an amount is checked when its edit ends, not by a
        // special editor.
        case CellKind::Text:
        case CellKind::Amount:
            break;
        }
        ++col;
    }
}

void CRegisterView::ShowRows(IDbRecordset *recordset, int found)
{
    if (found <= 0)
        return;
    const std::unique_ptr<CTableRecord> record = NewRecord(recordset);
    m_stored.clear();
    // Stops at the end of the grid or of the recordset, whichever comes first, so a count that
    // disagrees with the rows cannot run past either.
    for (int row = 1; row < m_grid->GetRowCount() && !recordset->IsEOF(); ++row, recordset->MoveNext()) {
        ShowRecord(row, *record);
        record->CopyRow();
        KeepStoredValues(*record);
    }
}

void CRegisterView::KeepStoredValues(CTableRecord &record)
{
    // An insert under a known id replaces the former copy, so after a write the next comparison
    // starts from the new values.
    m_stored.insert(record.GetValue(record.GetKeyName()), *record.GetValueMap());
}

// The record holding the row as last read, so that a write compares it.
void CRegisterView::LoadStoredValues(CTableRecord &record, const QString &id)
{
    record.Clear();
    const QMap<QString, QString> stored = m_stored.value(id);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        record.SetStoredValue(it.key(), it.value());
    // Set even if no copy is kept for the id, in which case the key is the only value the record
    // gets here.
    record.SetValue(record.GetKeyName(), id);
}

// Rows are written one by one: those before a failing row stay written and
// unmarked, it and those after keep their marks for the next save. A row
// another desk changed keeps its mark and is told once, the others are saved.
void CRegisterView::OnSave()
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    QString userId;
    ::BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    // Checked over the whole grid before the first write, so a wrong amount in a late row does not
    // leave the earlier ones half saved.
    if (!AmountsParse()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        return;
    }
    // One record serves all rows; SaveRow clears it before filling it again.
    const std::unique_ptr<CTableRecord> record = NewRecord(rs.Get());
    // The register stays painted while each row waits for the server.
    CSaveWait wait(this, m_busSend, record.get());
    bool changedElsewhere = false;
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        const CTableRecord::WriteResult result = SaveRow(row, *record, userId, wait);
        if (result == CTableRecord::WriteResult::ChangedElsewhere) {
            changedElsewhere = true;
        } else if (result != CTableRecord::WriteResult::Done) {
            // A busy server or a text too long for its column is named; any
            // other failure keeps its text.
            const QString failure = wait.FailureText();
            const bool named = wait.ServerTrouble() || failure.startsWith(QString::fromUtf8(SystemText::kTooLong));
            ShowMessageBox(named ? failure : QStringLiteral("出现数据库操作错误!"), QStringLiteral("提示"));
            return;
        }
    }
    // After a conflict the grid stays marked as changed and the save button enabled, so closing
    // the view still asks about the rows left over.
    if (changedElsewhere)
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QStringLiteral("提示"));
    else
        MarkSaved();
}

// The id and the required date choose the action. Without an id, an empty date means nothing to do
// and a filled one an insert. With an id, an unmarked row is skipped, an empty date deletes the
// entry and a filled one updates it.
CTableRecord::WriteResult CRegisterView::SaveRow(int row, CTableRecord &record, const QString &userId, CSaveWait &wait)
{
    using Result = CTableRecord::WriteResult;
    const QString id = RowId(row);
    const bool stored = !id.isEmpty();
    // The mark counts for stored rows only; a new row is judged by its date alone.
    if (stored && m_grid->GetItemData(row, kChangeMark) != 1)
        return Result::Done;
    record.Clear();
    if (m_grid->GetItemText(row, kRequiredDate).isEmpty()) {
        if (!stored)
            return Result::Done;
        LoadStoredValues(record, id);
        const Result deleted = wait.RunWrite([&] { return DeleteRow(record); });
        if (deleted != Result::Done)
            return deleted;
        // Reached only after the entry is gone. The row becomes a new one whose other texts
        // remain, so a date typed into it again inserts an entry under a fresh id.
        m_stored.remove(id);
        SetRowId(row, QString());
    } else {
        // The kept values go in before the grid's, so that the update can tell which columns
        // changed and what the server should still hold.
        if (stored)
            LoadStoredValues(record, id);
        TakeRow(row, record);
        // On an update too, so the entry names the user who saved it last.
        record.SetValue(QStringLiteral("register"), userId);
        QString newId;
        if (!stored) {
            ::BusSend<PM_DB_NEW_ID>(m_busSend, 0, &newId);
            // No id from the bus ends the row here, before anything is written.
            if (newId.isEmpty())
                return Result::Failed;
            record.SetValue(record.GetKeyName(), newId);
        }
        // Kept apart from the result, because an insert can succeed while the read after it fails.
        // The row then still gets its id below, and the next save treats it as stored instead of
        // inserting it twice.
        bool inserted = false;
        const Result written = wait.RunWrite([&] {
            if (stored) {
                const Result updated = record.Update();
                if (updated != Result::Done)
                    return updated;
            } else if (!(inserted = record.Insert())) {
                return Result::Failed;
            }
            // The next save of the row compares what the server stored.
            return record.LoadStored() == Result::Done ? Result::Done : Result::Failed;
        });
        if (inserted)
            SetRowId(row, newId);
        if (written != Result::Done)
            return written;
        KeepStoredValues(record);
    }
    // The failing paths return above this line, so their rows keep the mark.
    m_grid->SetItemData(row, kChangeMark, 0);
    m_grid->Refresh();
    return Result::Done;
}

// Only as it was read; one already gone counts as removed.
CTableRecord::WriteResult CRegisterView::DeleteRow(CTableRecord &record)
{
    using Result = CTableRecord::WriteResult;
    const Result deleted = record.DeleteUnchanged();
    if (deleted != Result::ChangedElsewhere)
        return deleted;
    // The refused delete does not say whether the entry was removed or altered. Reading it again
    // by its key tells the two apart.
    switch (record.LoadStored()) {
    case Result::ChangedElsewhere: return Result::Done;   // gone
    case Result::Done: return Result::ChangedElsewhere;   // changed
    case Result::Failed: break;
    }
    return Result::Failed;
}

void CRegisterView::OnExportExcel()
{
    m_mgr.ExportToExcel();
}

bool CRegisterView::IsAmountColumn(int col) const
{
    const std::span<const Column> columns = Columns();
    // Shuts out the row number column and anything past the last column before indexing; with 8
    // columns, 1 to 8 pass.
    return col >= 1 && col <= int(columns.size()) && columns[col - 1].kind == CellKind::Amount;
}

bool CRegisterView::AmountsParse() const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        for (int col = 1; col < m_grid->GetColumnCount(); ++col) {
            if (IsAmountColumn(col) && !ParseAmount(m_grid->GetItemText(row, col), AmountRule::Payment()))
                return false;
        }
    }
    return true;
}

// A text that does not parse counts as 0. In a save this cannot hide a wrong amount, since OnSave
// has checked the amount cells before.
double CRegisterView::CellAmount(int row, int col) const
{
    return ParseAmount(m_grid->GetItemText(row, col), AmountRule::Payment()).value_or(0);
}

void CRegisterView::OnGridNotice(const NM_GRIDVIEW &nm)
{
    // Row 0 is the header; edits count from row 1 on.
    if (nm.iRow < 1)
        return;
    // Kept because the cell already holds the new text when the edit ends.
    if (nm.code == GVN_BEGINLABELEDIT)
        m_editStart = m_grid->GetItemText(nm.iRow, nm.iColumn);
    if (nm.code != GVN_ENDLABELEDIT)
        return;
    // A refused amount gets its former text back and returns before the marking, so it neither
    // marks the row nor enables the save button.
    if (IsAmountColumn(nm.iColumn) && !ParseAmount(m_grid->GetItemText(nm.iRow, nm.iColumn), AmountRule::Payment())) {
        ShowMessageBox(QString::fromUtf8(SystemText::kWrongAmount), QStringLiteral("提示"));
        m_grid->SetItemText(nm.iRow, nm.iColumn, m_editStart);
        m_grid->Refresh();
        return;
    }
    m_save->setEnabled(true);
    // An edit that ends with the same text marks the row as well; nothing here compares the two.
    m_grid->SetItemData(nm.iRow, kChangeMark, 1);
    m_grid->SetGridChanged(true);
}

void CRegisterView::MarkSaved()
{
    m_grid->SetGridChanged(false);
    m_save->setEnabled(false);
}

// Must be called while the derived object still exists, because OnSave relies on its virtual
// methods. The grid is null if Build never ran, and any answer but Cancel saves.
void CRegisterView::SaveBeforeClosing(const QString &question)
{
    if (!m_grid || !m_grid->GetGridChanged())
        return;
    if (ShowMessageBox(question, QStringLiteral("提示"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question)
        != QMessageBox::Cancel)
        OnSave();
}

// The text is what the user sees; a cell set only through its editor has
// its date too.
QString CRegisterView::CellDate(int row, int col) const
{
    const QString text = m_grid->GetItemText(row, col);
    if (text.isEmpty())
        return QString();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        if (auto *cell = m_grid->GetCellAs<CGridCellDateTime>(row, col))
            date = cell->GetTime().date();
    }
    // If neither the text nor the editor gave a valid date, QDate turns into an empty string here.
    return date.toString(Qt::ISODate);
}

void CRegisterView::SetCellDate(int row, int col, const QString &stored)
{
    const QDate date = QDate::fromString(stored, Qt::ISODate);
    if (auto *cell = m_grid->GetCellAs<CGridCellDateTime>(row, col); cell && date.isValid())
        cell->SetTime(date.startOfDay());
    // Set after the editor's time, so the cell ends up showing the stored text itself, even one
    // that is no date.
    m_grid->SetItemText(row, col, stored);
}
