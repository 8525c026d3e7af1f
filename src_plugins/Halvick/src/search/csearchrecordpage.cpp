/*
 * Holds the common path of the record search pages: read the date range, borrow the search
 * window's grid over the bus, then write one row per hit. A page's Query calls Range and
 * SetUpGrid, and passes the grid on to Fill only when both succeed. The grid belongs to the search
 * window and is never kept here.
 */
#include "csearchrecordpage.h"

#include "treatmentbus.h"

#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listgrid.h"

#include <QDateEdit>

namespace {

constexpr int kRightPhoneNumbers = 201;

} // namespace

CSearchRecordPage::CSearchRecordPage(QWidget *parent)
    : CSearchWindowPage(parent)
    , m_start(new QDateEdit(this))
    , m_end(new QDateEdit(this))
{
    setWindowFlags(Qt::Widget);
    const QDate today = QDate::currentDate();
    // The default range runs from the first of the month to today, such as 2024-05-01 to
    // 2024-05-17; without a valid clock both ends are 2000-01-01.
    m_end->setDate(today.isValid() ? today : QDate(2000, 1, 1));
    m_start->setDate(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1));
    for (QDateEdit *edit : {m_start, m_end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
}

CGridCtrl *CSearchRecordPage::SetUpGrid(const Column (&columns)[6])
{
    CGridCtrl *grid = nullptr;
    // The pointer stays null when nobody answers, and callers must test for that.
    BusSend<PM_SEARCH_GET_GRID>(TreatmentBus(), 0, &grid);
    if (!grid)
        return nullptr;
    // The grid and its look are the search window's; only the columns are ours.
    grid->DeleteAllItems();
    ListGrid::SetHeader(grid, columns);
    grid->SetEditable(false);
    grid->SetListMode(true);
    return grid;
}

void CSearchRecordPage::Fill(CGridCtrl *grid, const QList<TreatmentData::SearchHit> &hits)
{
    const int rows = int(hits.size());
    // Row 0 is the header and the last row the total: 5 hits make 7 rows, with hits in 1 to 5 and
    // the total in 6.
    grid->SetRowCount(rows + 2);
    // Asked once for the whole list; without the right the numbers are not even fetched.
    const bool phones = CheckRight(TreatmentBus(), kRightPhoneNumbers, false) != 0;
    for (int i = 1; i <= rows; ++i) {
        const TreatmentData::SearchHit &hit = hits[i - 1];
        grid->SetRowHeight(i, 22);
        grid->SetCellType<CGridCellCheck>(i, 0);
        // The memo of the check cell carries the patient id, which no visible column shows.
        grid->SetItemMemo(i, 0, hit.patient);
        grid->SetItemText(i, 1, AskText<PM_PATIENT_GET_NUMBER>(TreatmentBus(), hit.patient));
        grid->SetItemText(i, 2, PatientName(hit.patient));
        grid->SetItemText(i, 3, phones ? AskText<PM_PATIENT_GET_MOBILE>(TreatmentBus(), hit.patient) : QStringLiteral("******"));
        grid->SetItemText(i, 4, hit.text);
        grid->SetItemText(i, 5, hit.doctorName);
    }
    grid->SetItemText(rows + 1, 1, QStringLiteral("合 计"));
    grid->SetItemText(rows + 1, 2, QStringLiteral("%1位").arg(rows));
}

bool CSearchRecordPage::Range(QString &start, QString &end) const
{
    if (!m_start->date().isValid() || !m_end->date().isValid())
        return false;
    // Eight digits without separators sort as text in date order, so the SQL can compare them as
    // strings.
    start = m_start->date().toString(QStringLiteral("yyyyMMdd"));
    end = m_end->date().toString(QStringLiteral("yyyyMMdd"));
    return true;
}
