/*
 * Shows one patient's registrations, bookings, relatives or first examinations in a grid whose
 * header is rebuilt for the kind asked for. Fill clears the old rows, leases a recordset, sets the
 * columns, runs the query of that kind and hands each record to the matching row writer. Create
 * has to run first, because the other methods use the grid it makes. Row 0 is the header, so data
 * rows count from 1. FindRow, FocusedId, UpdateFirstExam and RemoveRow depend on the name given to
 * a row's first cell.
 */
#include "historygrid.h"

#include "historyqueries.h"
#include "patientbus.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"
#include "workername.h"

#include <QColor>

#include <vector>
#include "recordsetlease.h"

namespace {

struct Column {
    const char *title;
    int width;
    bool whole = false;   // a time: widened to its text rather than cut
};

// The order must match the texts AddRegistration collects, since they are written by position.
const std::vector<Column> kRegistrationColumns = {
    {"挂号医生", 60}, {"希望服务医生", 85}, {"初/复诊", 55}, {"收费类型", 55},
    {"挂号时间", 130, true}, {"完成时间", 130, true}, {"就诊目的", 90}, {"门店", 90},
};
// Zero-based place of the fee type in the list above; it has to move if a column is inserted
// before it.
constexpr int kFeeTypeColumn = 3;
const std::vector<Column> kBookingColumns = {
    {"患者", 70}, {"预约医生", 70}, {"是否到诊", 70}, {"预约时间", 180, true}, {"预约目的", 90}, {"备注", 150},
};
const std::vector<Column> kRelativeColumns = {{"病历号", 85}, {"姓名", 120}, {"关系", 250}};
const std::vector<Column> kHistoryFirstExamColumns = {{"首诊时间", 150, true}, {"首诊医生", 85}, {"首诊护士", 85}, {"备注", 200}};

const QColor kOtherBranch(224, 224, 224);

QString WorkerOf(IDbRecordset *rs, const char *column)
{
    return GetWorkerName(PatientBus(), rs->GetField(column));
}

int QueryRows(IDbRecordset *rs, int kind, const QString &patientId)
{
    // A kind without a case of its own is treated as first examinations, here as well as in Fill
    // and SetColumns.
    switch (kind) {
    case CHistoryGrid::Registrations:
        return HistoryQueries::Registrations(rs, patientId);
    case CHistoryGrid::Bookings:
        return HistoryQueries::Bookings(rs, patientId);
    case CHistoryGrid::Relatives:
        return HistoryQueries::Relatives(rs, patientId);
    default:
        return HistoryQueries::FirstExams(rs, patientId);
    }
}

} // namespace

CHistoryGrid::CHistoryGrid() = default;

CHistoryGrid::~CHistoryGrid()
{
    // Only the manager is deleted here; the grid belongs to the parent given to Create.
    delete m_mgr;
}

void CHistoryGrid::Create(QWidget *parent, int id)
{
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 600, 150), parent, id);
    m_mgr = new CGridMgr;
    // Each kind of history fills in its own header.
    ListGrid::SetLook(m_grid, m_mgr);
    m_grid->SetFixedRowCount(1);
    m_grid->SetDefCellHeight(21);
    m_grid->SetRowCount(1);
    m_grid->SetHeaderSort(true);
}

void CHistoryGrid::Fill(int kind, const QString &patientId, const QString &patientName)
{
    // Clearing comes before the early returns, so with kind -1 or without a recordset no rows of
    // the previous patient remain.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    if (kind < 0)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    // Starts as false, so the fee type column is left out when nothing answers the message.
    // SetColumns and AddRegistration must get the same value, or texts and titles would shift
    // against each other.
    bool priceLevels = false;
    BusSend<PM_CHARGE_HAS_PRICE_LEVELS>(PatientBus(), 0, &priceLevels);
    SetColumns(kind, priceLevels);
    // The header is already set, so a patient without rows still sees the columns of the chosen
    // kind.
    if (QueryRows(rs, kind, patientId) <= 0) {
        return;
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        switch (kind) {
        case Registrations:
            AddRegistration(rs, priceLevels);
            break;
        case Bookings:
            AddBooking(rs, patientName);
            break;
        case Relatives:
            AddRelative(rs, patientId);
            break;
        default:
            SetFirstExam(NewRow(Field(rs, "id")), rs);
            break;
        }
    }
    // Runs after the rows are filled, because the width is measured from their text.
    WidenTimeColumns();
    m_grid->Refresh();
}

// A column given a width in pixels cuts its text in a larger font.
void CHistoryGrid::WidenTimeColumns()
{
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (!m_columns[c])
            continue;
        // The given width acts as a minimum: of a column given 130, an automatic width of 110 is
        // put back to 130, while 150 stays.
        const int given = m_grid->GetColumnWidth(c);
        m_grid->AutoSizeColumn(c);
        if (m_grid->GetColumnWidth(c) < given)
            m_grid->SetColumnWidth(c, given);
    }
}

void CHistoryGrid::SetColumns(int kind, bool priceLevels)
{
    std::vector<Column> columns = kind == Registrations ? kRegistrationColumns
                                  : kind == Bookings    ? kBookingColumns
                                  : kind == Relatives   ? kRelativeColumns
                                                        : kHistoryFirstExamColumns;
    if (kind == Registrations && !priceLevels)
        columns.erase(columns.begin() + kFeeTypeColumn);
    m_grid->SetColumnCount(int(columns.size()));
    m_columns.clear();
    // Rebuilt after the erase so the flags follow the shown positions: the registration times are
    // columns 4 and 5 with the fee type, 3 and 4 without it.
    for (const Column &column : columns)
        m_columns.push_back(column.whole);
    for (int c = 0; c < int(columns.size()); ++c) {
        m_grid->SetItemText(0, c, QString::fromUtf8(columns[c].title));
        m_grid->SetColumnWidth(c, columns[c].width);
    }
}

int CHistoryGrid::NewRow(const QString &name)
{
    // A null name leaves the first cell unnamed, which is how booking rows are made.
    const int row = m_grid->InsertRow(QString());
    if (!name.isNull())
        m_grid->SetCellName(row, 0, name);
    return row;
}

void CHistoryGrid::AddRegistration(IDbRecordset *rs, bool priceLevels)
{
    const int row = NewRow(Field(rs, "id"));
    QStringList texts{WorkerOf(rs, "doctor"), WorkerOf(rs, "favorit"),
                      QString::fromUtf8(atoi(rs->GetField("bOrigin")) == 1 ? "初诊" : "复诊")};
    // Appended as the fourth text, which puts it at kFeeTypeColumn.
    if (priceLevels) {
        int32_t level = atoi(rs->GetField("feeType"));
        QString levelName;   // fresh per row: an unknown level leaves it alone
        BusSend<PM_CHARGE_GET_PRICE_LEVEL_NAME>(PatientBus(), &level, &levelName);
        texts << levelName;
    }
    // A filled section adds the branch name and greys every cell of the row; an empty one leaves
    // the name blank and the colour unchanged.
    const QString section = Field(rs, "section");
    texts << Field(rs, "start_patient") << Field(rs, "end_doctor") << Field(rs, "aim")
          << (section.isEmpty() ? QString() : AskText<PM_ORG_GET_NAME>(PatientBus(), section));
    for (int c = 0; c < texts.size(); ++c) {
        m_grid->SetItemText(row, c, texts[c]);
        if (!section.isEmpty())
            m_grid->SetItemBkColour(row, c, kOtherBranch);
    }
}

void CHistoryGrid::AddBooking(IDbRecordset *rs, const QString &patientName)
{
    const int row = NewRow(QString());
    const QString begin = Field(rs, "begin");
    const QString end = Field(rs, "end");
    // Begin "2024-03-05 09:00:00" and end "2024-03-05 09:30:00" give "2024-03-05 09:00-09:30". The
    // end's date is dropped, and if either time is missing the cell stays empty.
    const QString time = begin.isEmpty() || end.isEmpty()
                             ? QString()
                             : QStringLiteral("%1-%2").arg(begin.left(16), end.mid(11, 5));
    const QStringList texts{patientName,
                            WorkerOf(rs, "doctor"),
                            atoi(rs->GetField("missed")) == 1 ? QStringLiteral("未到") : QString(),
                            time,
                            AskText<PM_BOOKING_ITEM_NAMES>(PatientBus(), Field(rs, "aim")),
                            Field(rs, "note")};
    for (int c = 0; c < texts.size(); ++c)
        m_grid->SetItemText(row, c, texts[c]);
}

void CHistoryGrid::AddRelative(IDbRecordset *rs, const QString &patientId)
{
    const QString ida = Field(rs, "ida");
    // The patient may stand on either side of the pair: for patient 7, both 7/9 and 9/7 give 9.
    // The row is named by that other patient's id, not by the id of the relation.
    const QString other = ida == patientId ? Field(rs, "idb") : ida;
    const int row = NewRow(other);
    m_grid->SetItemText(row, 0, AskText<PM_PATIENT_GET_NUMBER>(PatientBus(), other));
    m_grid->SetItemText(row, 1, PatientName(other));
    m_grid->SetItemText(row, 2, Field(rs, "note"));
}

void CHistoryGrid::SetFirstExam(int row, IDbRecordset *rs)
{
    m_grid->SetItemText(row, 0, Field(rs, "date"));
    m_grid->SetItemText(row, 1, WorkerOf(rs, "doctor"));
    m_grid->SetItemText(row, 2, WorkerOf(rs, "nurse"));
    m_grid->SetItemText(row, 3, Field(rs, "note"));
}

int CHistoryGrid::FindRow(const QString &id) const
{
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 0) == id)
            return row;
    }
    return -1;
}

QString CHistoryGrid::FocusedId() const
{
    const CCellID cell = m_grid->GetFocusCell();
    // Leaves out the header row and a focus cell that lies outside the present rows.
    return cell.row > 0 && cell.row < m_grid->GetRowCount() ? m_grid->GetCellName(cell.row, 0) : QString();
}

void CHistoryGrid::UpdateFirstExam(const QString &id)
{
    // Expects first examinations to be showing, since it writes their four columns. A row is added
    // only once the record has been read, so an id that yields none leaves the grid as it was.
    int row = FindRow(id);
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (HistoryQueries::FirstExam(rs, id) > 0) {
        if (row < 0)
            row = NewRow(id);
        m_grid->SetCellName(row, 0, id);
        SetFirstExam(row, rs);
        m_grid->Refresh();
    }
}

void CHistoryGrid::RemoveRow(const QString &id)
{
    // An id that is not shown is ignored.
    const int row = FindRow(id);
    if (row < 0)
        return;
    m_grid->DeleteRow(row);
    m_grid->Refresh();
}
