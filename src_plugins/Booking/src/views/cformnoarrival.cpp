// The missed-appointments panel; see cformnoarrival.h.
#include "cformnoarrival.h"

#include "bookingclock.h"
#include "bookinggridrows.h"
#include "bookinglistdata.h"
#include "bookingmodule.h"
#include "bookingrecord.h"
#include "cdlgbooking.h"

#include "asktext.h"
#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "listpatients.h"
#include "messagebox.h"
#include "workername.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

// Fills a grid once from the database and lets a five-second timer recolour it against the clock.
// Build collects the bookings first, reads their patients together, then hands each to AddRow.
// AddRow keeps raw values as cell names beside the shown texts: the patient in column 1, the begin
// in column 2, the doctor in column 4. The handlers work from the grid and these names, not from
// kept records, so a change to a column's number or name must be carried through all of them.
constexpr int kNoArrivalRightOwnOnly = 807;
// Confirmation, time, patient and mobile.
constexpr int kNoArrivalLeadColumns = 4;
// Year first and zero-padded, so comparing two stamps as text also compares them in time; OnTimer
// depends on that.
const char kNoArrivalStamp[] = "yyyy-MM-dd HH:mm:ss";

} // namespace

// Needs the module instance to exist already, since the pointer is dereferenced at once.
CFormNoArrival::CFormNoArrival(QWidget *parent)
    : CFormNoArrival(*CBookingModule::Instance(), parent)
{
}

// The module is held by reference and used by later clicks, so it must outlive the panel.
CFormNoArrival::CFormNoArrival(CBookingModule &module, QWidget *parent)
    : QWidget(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("今日未到预约"));
    Build();
}

void CFormNoArrival::Build()
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 3, 0, 0);
    // Two short rows: the pane is a narrow one beside the list.
    auto *head = new QHBoxLayout;
    head->setContentsMargins(5, 0, 5, 0);
    page->addLayout(head);
    head->addWidget(new QLabel(QStringLiteral("今日未到预约"), this));
    auto *registerButton = new QPushButton(QStringLiteral("挂号"), this);
    registerButton->setObjectName(QStringLiteral("register"));
    head->addWidget(registerButton);
    head->addStretch(1);
    connect(registerButton, &QPushButton::clicked, this, &CFormNoArrival::OnRegister);
    auto *state = new QHBoxLayout;
    state->setContentsMargins(5, 0, 5, 0);
    page->addLayout(state);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("clock"));
    state->addWidget(m_clock);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    state->addWidget(m_count);
    state->addStretch(1);

    // This order fixes the column numbers 0 to 6 that AddRow and the handlers use; the first four
    // are the lead columns.
    m_grid = BookingGridRows::NewGrid(this, {{"确认", 35}, {"时间", 50}, {"患者", 60}, {"患者手机", 85},
                                             {"医生", 60}, {"事项", 70}, {"备注", 120}});
    m_grid->setObjectName(QStringLiteral("notArrived"));
    m_grid->SetWidenCutColumns();
    page->addWidget(m_grid, 1);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnGridDblClk(nm.iRow);
        else if (nm.code == GVN_SELCHANGING)
            OnGridSelChanging(nm.iRow);
    });

    // Stays empty unless the right check succeeds; then the current user's id goes into the query.
    QString onlyDoctor;
    if (CheckRight(busSend, kNoArrivalRightOwnOnly, false))
        BusSend<PM_USER_GET_ID>(busSend, 0, &onlyDoctor);
    // Rows are gathered before any is shown so that their patients can be read in one step, which
    // spares AddRow a question to the patient module for each row.
    BookingListData::ListedRows read;
    read.lent = BookingListData::ForEachBooking(
        busSend, BookingListData::NotArrivedSql(BookingClock::Now().date(), onlyDoctor),
        [&read](CBookingRecord &record) { read.rows << BookingListData::Listed(record); });
    BookingListData::ReadPatients(busSend, read);
    CBookingRecord record(nullptr);
    for (const BookingListData::ListedBooking &listed : std::as_const(read.rows)) {
        BookingListData::ToRecord(listed, record);
        AddRow(record, -1, listed.patients.get());
    }
    const bool lent = read.lent;
    FitLeadColumns();
    // Set only after the loop: AddRow refits the columns once this is true, and during the first
    // fill a single fit at the end is enough.
    m_filled = true;
    m_grid->Refresh();
    // Without a successful read no timer is made, so ClockRuns stays false.
    if (!lent)
        return;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CFormNoArrival::OnTimer);
    m_timer->start(5000);
}

// Widens a lead column only where the grid reports a need above zero. The layout is told
// afterwards because minimumSizeHint is computed from these widths.
void CFormNoArrival::FitLeadColumns()
{
    bool wider = false;
    for (int col = 0; col < kNoArrivalLeadColumns; ++col) {
        const int needs = m_grid->CutColumnNeeds(col);
        if (needs > 0) {
            m_grid->SetColumnWidth(col, m_grid->FromPixels(needs, Qt::Horizontal));
            wider = true;
        }
    }
    if (wider)
        updateGeometry();
}

// Adds the lead columns' pixels to the frame and a scroll bar: columns of 230 pixels, a frame of 2
// and a bar of 16 ask for 248, unless the layout's own minimum is larger.
QSize CFormNoArrival::minimumSizeHint() const
{
    const QSize own = QWidget::minimumSizeHint();
    int columns = 0;
    for (int col = 0; col < kNoArrivalLeadColumns; ++col)
        columns += m_grid->ColumnPixels(col);
    const int frame = m_grid->width() - m_grid->contentsRect().width();
    // Room for the vertical bar is counted whether or not it shows, so its appearance does not
    // cover the mobile column.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    return {qMax(own.width(), columns + frame + bar), own.height()};
}

bool CFormNoArrival::ClockRuns() const
{
    return m_timer && m_timer->isActive();
}

int CFormNoArrival::AddRow(CBookingRecord &record, int row, const CListPatients *patients)
{
    PFN_BUS_SEND busSend = m_module.BusSend();
    if (row < 0)
        row = m_grid->InsertRow(QString());
    BookingGridRows::SetConfirmCell(m_grid, row, record.GetId(), record.GetConfirmed());
    const QString beginText = record.GetBegin();
    const QDateTime begin = BookingListData::StoredTime(beginText);
    if (begin.isValid())
        m_grid->SetItemText(row, 1, begin.toString(QStringLiteral("HH:mm")));
    // The unparsed begin is kept here for OnTimer and OnRegister, even when it gave no valid time
    // to show.
    m_grid->SetCellName(row, 2, beginText);
    const QString patient = record.GetPatient();
    // An empty patient or the one-character "0" is no patient id; such a row shows the name stored
    // in the booking itself.
    if (patient.size() > 1) {
        m_grid->SetCellName(row, 1, patient);
        m_grid->SetItemText(row, 2, patients ? patients->Name(patient) : AskText<PM_PATIENT_GET_NAME>(busSend, patient));
    } else {
        m_grid->SetItemText(row, 2, record.GetName());
    }
    m_grid->SetItemText(row, 3, record.GetMobile());
    m_grid->SetItemText(row, 4, GetWorkerName(busSend, record.GetDoctor()));
    m_grid->SetCellName(row, 4, record.GetDoctor());
    m_grid->SetItemText(row, 5, m_module.ItemCache().Names(record.GetAim()));
    m_grid->SetItemText(row, 6, record.GetNote());
    if (m_filled)   // a row the list view writes after the first fill
        FitLeadColumns();
    return row;
}

void CFormNoArrival::OnTimer()
{
    const QDateTime now = BookingClock::Now();
    m_clock->setText(now.toString(QStringLiteral("时钟：HH:mm")));
    const QString nowText = now.toString(QLatin1String(kNoArrivalStamp));
    // Row 0 is the header, which is also why the count below is one less than the grid's rows.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        // At 10:00:00 a begin of 09:30:00 turns pink, while one of exactly 10:00:00 is still
        // white. White is written too, so a row moved to a later time loses its colour at the next
        // tick.
        const QColor colour = m_grid->GetCellName(row, 2) < nowText ? QColor(255, 200, 200) : QColor(Qt::white);
        for (int col = 0; col < m_grid->GetColumnCount(); ++col)
            m_grid->SetItemBkColour(row, col, colour);
    }
    m_grid->Refresh();
    m_count->setText(QString::number(m_grid->GetRowCount() - 1));
}

void CFormNoArrival::OnRegister()
{
    const int row = m_grid->GetFocusCell().row;
    // Catches both the header and a grid without a focused row.
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选择要挂号的预约记录！"), windowTitle());
        return;
    }
    PFN_BUS_SEND busSend = m_module.BusSend();
    const QString patient = BookingGridRows::RegisterRowVisit(busSend, m_grid, row, 2, 3, 1);
    // An empty patient means there is no arrival to store.
    if (!patient.isEmpty())
        BookingGridRows::StoreArrivedPatient(busSend, m_grid, row, 1, patient, m_grid->GetCellName(row, 2));
}

void CFormNoArrival::OnGridSelChanging(int row)
{
    BookingGridRows::ConfirmRow(m_module.BusSend(), m_grid, row, 1);
}

void CFormNoArrival::OnGridDblClk(int row)
{
    // A double click on the header opens nothing.
    if (row < 1)
        return;
    CDlgBooking dialog(m_module, m_grid->GetCellName(row, 0), this);
    dialog.Run();
}
