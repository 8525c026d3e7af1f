// See cunsatisfiedsearchpage.h.
#include "cunsatisfiedsearchpage.h"

#include "reviewstore.h"

#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listpatients.h"
#include "listdate.h"
#include "listgrid.h"
#include "workername.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Lists dissatisfied revisits of a date range in a grid that belongs to the surrounding search
// window. The constructor builds the two date pickers; Run asks the bus for the grid, resets it,
// reads the hits and writes one row for each, then a closing total. Nothing is kept between runs,
// so each Run rebuilds header and rows. The order of the columns here must match the column
// numbers Run writes to.
const ListGridColumn kUnsatisfiedColumns[] = {
    {"", 30}, {"姓名", 60}, {"就诊日期", 80}, {"就诊医生", 60}, {"不满意原因", 230}, {"备注", 230},
};

} // namespace

CUnsatisfiedSearchPage::CUnsatisfiedSearchPage(PFN_BUS_SEND busSend, QWidget *parent)
    : CSearchWindowPage(parent)
    , m_busSend(busSend)
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
{
    setWindowFlags(Qt::Widget);
    const QDate today = QDate::currentDate();
    m_to->setDate(today.isValid() ? today : QDate(2000, 1, 1));
    // The range starts at the first of the current month: on 2024-05-17 it runs from 2024-05-01 to
    // 2024-05-17.
    m_from->setDate(today.isValid() ? QDate(today.year(), today.month(), 1) : QDate(2000, 1, 1));
    auto *row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("回访日期"), this));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        row->addWidget(edit);
    }
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    row->addStretch();
}

void CUnsatisfiedSearchPage::Run()
{
    if (!m_from->date().isValid() || !m_to->date().isValid())
        return;
    CGridCtrl *grid = nullptr;
    BusSend<PM_SEARCH_GET_GRID>(m_busSend, 0, &grid);
    if (!grid)
        return;
    grid->DeleteAllItems();
    ListGrid::SetHeader(grid, kUnsatisfiedColumns);
    grid->SetEditable(false);
    grid->SetListMode(true);
    const ReviewStore::Revisits hits = ReviewStore::Unsatisfied(
        m_busSend, m_from->date().toString(QStringLiteral("yyyyMMdd")), m_to->date().toString(QStringLiteral("yyyyMMdd")));
    const int rows = int(hits.size());
    // Two rows beyond the hits: the header in row 0 and the total. Three hits give five rows, with
    // hits in 1 to 3 and the total in 4.
    grid->SetRowCount(rows + 2);
    QStringList patientIds;
    for (const auto &hit : hits)
        patientIds << hit->GetPatient();
    const CListPatients patients(m_busSend, patientIds);
    for (int i = 1; i <= rows; ++i) {
        CReviewRecord &hit = *hits[i - 1];
        const QString name = patients.Name(hit.GetPatient());
        grid->SetRowHeight(i, 22);
        grid->SetCellType<CGridCellCheck>(i, 0);
        grid->SetItemMemo(i, 0, hit.GetPatient());
        grid->SetItemText(i, 1, name);
        grid->SetItemText(i, 2, ListDate(hit.GetTreatmentDate()));
        grid->SetItemText(i, 3, GetWorkerName(m_busSend, hit.GetDoctor()));
        grid->SetItemText(i, 4, hit.GetReason());
        grid->SetItemText(i, 5, hit.GetNote());
    }
    grid->SetItemText(rows + 1, 1, QStringLiteral("合 计"));
    // Counts revisits, so a patient with two hits counts twice.
    grid->SetItemText(rows + 1, 2, QStringLiteral("%1人次").arg(rows));
    grid->Refresh();
}
