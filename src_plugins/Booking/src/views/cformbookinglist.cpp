// The appointment list view: building it, filling the grid and the chart,
// the refresh poll, the splitter bar and the head office's branch and
// doctor choice. Commands, chart notices and change records are in
// cformbookinglistactions.cpp.
#include "cformbookinglist.h"

#include "bookingbus.h"
#include "bookinggridrows.h"
#include "bookinglistdata.h"
#include "bookingmodule.h"
#include "bookingrecord.h"

#include "cdlgbookingitem.h"
#include "cdlgremoterefresh.h"
#include "cdlgschedule.h"
#include "cdlgsearch.h"
#include "cdlgsingletable.h"
#include "checkright.h"
#include "configxml.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "listpatients.h"
#include "lurovin.h"
#include "workername.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// Shows appointments twice: as a chart above a movable bar and as a grid below it. The grid is
// filled whole for one day or page by page for a search, while a timer brings changed and deleted
// appointments into the chart. Search and poll read plain values on a worker, and the interface
// thread alone writes them into the widgets. The chosen branch is kept in the module, where the
// chart's loader and the poll look it up, so it must be set before the chart is refreshed.
constexpr int kRightItemTypes = 804;
constexpr int kRightSchedule = 805;
constexpr int kRightOwnOnly = 807;
constexpr int kBookingListBranchType = 4;
constexpr int kBookingListHiddenBit = 1;
constexpr int kHeadOfficeState = 4;
constexpr int kBarHeight = 5;
constexpr int kButtonRow = 5;      // below the bar
const char kDay[] = "yyyy-MM-dd";

} // namespace

CFormBookingList::CFormBookingList(QWidget *parent)
    : CFormBookingList(*CBookingModule::Instance(), parent)
{
}

CFormBookingList::CFormBookingList(CBookingModule &module, QWidget *parent)
    : QWidget(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
{
    setWindowTitle(QStringLiteral("预约排班"));
    // Without tracking, mouse moves arrive only while a button is held, and the cursor would not
    // change over the splitter bar.
    setMouseTracking(true);
    Build();
}

CFormBookingList::~CFormBookingList()
{
    if (m_timer)
        m_timer->stop();
    // The module outlives the view; a branch left set there would go on narrowing what is read by
    // it.
    m_module.SetSelectedBranch(QString());
}

QPushButton *CFormBookingList::AddButton(QBoxLayout *row, const char *name, const char *text,
                                         void (CFormBookingList::*handler)())
{
    auto *button = new QPushButton(QString::fromUtf8(text), m_commandBar);
    button->setObjectName(QString::fromUtf8(name));
    connect(button, &QPushButton::clicked, this, handler);
    row->addWidget(button);
    return button;
}

void CFormBookingList::Build()
{
    QString chainMode;
    BusSend<PM_SETTING_GET>(m_busSend, "IsChainMode", &chainMode);
    // An empty or non-numeric setting gives 0, so chain mode is off. The value must be known
    // before BuildGrid, which takes its number of columns from it.
    m_chainMode = chainMode.toInt() != 0;

    // The commands under the splitter bar: the day and its appointments on
    // the first row, the lists and settings on the second, so both fit a
    // narrow left pane.
    m_commandBar = new QWidget(this);
    m_commandBar->setObjectName(QStringLiteral("commands"));
    auto *rows = new QVBoxLayout(m_commandBar);
    rows->setContentsMargins(5, 0, 5, 0);
    rows->setSpacing(3);
    auto *dayRow = new QHBoxLayout;
    auto *listRow = new QHBoxLayout;
    rows->addLayout(dayRow);
    rows->addLayout(listRow);
    m_picker = new QDateEdit(QDate::currentDate(), m_commandBar);
    m_picker->setObjectName(QStringLiteral("day"));
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_picker->setCalendarPopup(true);
    m_picker->setMinimumWidth(110);
    dayRow->addWidget(m_picker);
    connect(m_picker, &QDateEdit::dateChanged, this, &CFormBookingList::ShowDay);
    AddButton(dayRow, "prevDay", "上一天", &CFormBookingList::OnPrevDay);
    AddButton(dayRow, "nextDay", "下一天", &CFormBookingList::OnNextDay);
    AddButton(dayRow, "newBooking", "新增预约", &CFormBookingList::OnNewBooking);
    AddButton(dayRow, "deleteBooking", "删除预约", &CFormBookingList::OnDeleteBooking);
    AddButton(dayRow, "register", "挂号", &CFormBookingList::OnRegister);
    AddButton(dayRow, "sendSms", "发短信", &CFormBookingList::OnSendSms);
    dayRow->addStretch(1);
    AddButton(listRow, "search", "查询", &CFormBookingList::OnSearch);
    m_count = new QLabel(m_commandBar);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setMinimumWidth(40);
    listRow->addWidget(m_count);
    AddButton(listRow, "itemTypes", "预约事项", &CFormBookingList::OnItemTypes);
    AddButton(listRow, "schedule", "排班管理", &CFormBookingList::OnSchedule);
    QPushButton *remote = AddButton(listRow, "remoteRefresh", "远程刷新", &CFormBookingList::OnRemoteRefresh);
    remote->setVisible(m_chainMode);
    listRow->addStretch(1);

    BuildGrid();
    // Called by hand, because the picker got today's date before its signal was connected. It
    // needs the grid, so it follows BuildGrid.
    ShowDay();

    m_chart = new CLurovin(this);
    m_chart->Create(this, 4005);
    const BookingOptions &options = m_module.Options();
    m_chart->SetBeginEndHour(options.bookingBegin, options.bookingEnd);
    LoadSchedules();
    LoadTabs();
    // The branch is looked up at each call, so a new choice counts from the next load without
    // setting the callback again.
    m_chart->SetCallbackFunc([this](BookingItemList &items, ScheduleList &dated, QString &from, QString &to,
                                    const QString *rowId) {
        return BookingListData::LoadChartRange(m_busSend, items, dated, from, to, rowId, m_module.SelectedBranch());
    });

    // From here the chart takes one of three forms: the head office picks branch and doctor, a
    // user limited to his own appointments gets his own week, and others get one row for each
    // active doctor.
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    m_headOffice = headOffice != 0;
    if (m_headOffice) {
        m_headOfficeBar = new QWidget(this);
        auto *row = new QHBoxLayout(m_headOfficeBar);
        row->setContentsMargins(5, 3, 5, 3);
        m_branch = new QComboBox(m_headOfficeBar);
        m_branch->setObjectName(QStringLiteral("branch"));
        m_branch->setMinimumWidth(150);
        m_doctor = new QComboBox(m_headOfficeBar);
        m_doctor->setObjectName(QStringLiteral("doctor"));
        m_doctor->setMinimumWidth(120);
        auto *pick = new QPushButton(QStringLiteral("选"), m_headOfficeBar);
        pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(pick->text()) + 16);
        row->addWidget(new QLabel(QStringLiteral("门店"), m_headOfficeBar));
        row->addWidget(m_branch);
        row->addWidget(new QLabel(QStringLiteral("医生"), m_headOfficeBar));
        row->addWidget(m_doctor);
        row->addWidget(pick);
        row->addStretch(1);
        // activated comes from the user's choice alone, not from filling a box or setting its
        // index. Code that changes a box therefore calls the handler itself, as is done below for
        // the first branch.
        connect(m_branch, &QComboBox::activated, this, &CFormBookingList::OnBranchChanged);
        connect(m_doctor, &QComboBox::activated, this, &CFormBookingList::OnDoctorChanged);
        connect(pick, &QPushButton::clicked, this, &CFormBookingList::OnPickDoctor);
        DOMAIN_LIST *domains = nullptr;
        BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
        if (domains) {
            // Copies: the directory may reload its cache while the view is open.
            for (const DOMAIN_ITEM *domain : *domains) {
                // The type sits above the lower 16 bits of kind: 0x40000 >> 16 is 4, a branch.
                // Entries with the lowest attribute bit set are left out.
                if ((domain->kind >> 16) == kBookingListBranchType && !(domain->attribute & kBookingListHiddenBit))
                    m_branch->addItem(domain->name, domain->id);
            }
        }
        if (m_branch->count() > 0) {
            m_branch->setCurrentIndex(0);
            OnBranchChanged();
        }
    } else if (CheckRight(m_busSend, kRightOwnOnly, false)) {
        const QString user = UserId();
        m_chart->SetProperties(static_cast<unsigned long>(options.HintValue) | LUROVIN_WEEK_VIEW);
        m_chart->InitChart(user, GetWorkerName(m_busSend, user), Blocked(user), QDate::currentDate());
    } else {
        WORKER_LIST doctors;
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
        for (const WORKER_ITEM &doctor : doctors)
            m_chart->InsertRow(doctor.name, doctor.id, Blocked(doctor.id));
        m_chart->SetProperties(static_cast<unsigned long>(options.HintValue));
    }

    resize(900, 640);
    // A negative height means that none is stored yet; the bar then goes to eight tenths of the
    // view, 512 at a height of 640.
    if (m_module.Options().MainHeight < 0)
        m_module.Options().MainHeight = height() * 8 / 10;
    const int top = m_module.Options().MainHeight;
    // The width is far larger than the view on purpose of reach: the rectangle serves for hit
    // tests and for its top and bottom, so it need not follow the window's width. paintEvent draws
    // the bar at the real width.
    m_split = QRect(0, top, 5000, kBarHeight);
    RecalcLayout();

    m_lastPoll = HostNow();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CFormBookingList::OnTimer);
    m_timer->start(m_headOffice ? 5000 : 10000);

    MakeSearch();
}

void CFormBookingList::BuildGrid()
{
    // Twelve columns are described, but outside chain mode only the first eleven are made.
    // WriteRow checks for the twelfth before it fills it.
    m_grid = BookingGridRows::NewGrid(this,
                                      {{"确认", 40}, {"已到", 40}, {"预约时间", 200}, {"患者姓名", 65}, {"病历号", 65},
                                       {"医生", 60}, {"事项", 70}, {"患者手机", 80}, {"备注", 120}, {"操作人", 55},
                                       {"最后修改时间", 130}, {"域", 80}},
                                      m_chainMode ? 12 : 11);
    m_grid->setObjectName(QStringLiteral("bookings"));
    m_grid->SetWidenCutColumns();   // cut texts widen into the room at the right
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == NM_DBLCLK)
            OnGridDblClk(nm.iRow);
        else if (nm.code == GVN_SELCHANGING)
            OnGridSelChanging(nm.iRow);
    });
}

QString CFormBookingList::UserId() const
{
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    return user;
}

// An empty result means no restriction to the statements that take it. The right limits its holder
// to his own appointments.
QString CFormBookingList::OnlyOwnDoctor() const
{
    return CheckRight(m_busSend, kRightOwnOnly, false) ? UserId() : QString();
}

QDateTime CFormBookingList::HostNow() const
{
    // The leading :: reaches the free function, which the member of the same name hides.
    return ::HostNow(m_busSend);
}

// A worker's row is blocked time except where the schedule frees it, unless
// the worker is employed full time.
bool CFormBookingList::Blocked(const QString &workerId) const
{
    // Stays 0 when no answer comes, and the worker then counts as blocked.
    int32_t sort = 0;
    const QByteArray id = workerId.toUtf8();
    BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sort);
    return !(sort & WORKER_SORT_FULL_TIME);
}

void CFormBookingList::ShowDay()
{
    // Kept apart from the picker: the previous and next buttons and the week dialog start from the
    // day actually shown.
    m_shownDay = m_picker->date();
    FillGrid(BookingListData::DaySql(m_shownDay, OnlyOwnDoctor()));
}

void CFormBookingList::OnPrevDay()
{
    // Setting the picker is enough, since its dateChanged signal runs ShowDay, which stores the
    // new day and fills the grid.
    if (m_shownDay.isValid())
        m_picker->setDate(m_shownDay.addDays(-1));
}

void CFormBookingList::OnNextDay()
{
    if (m_shownDay.isValid())
        m_picker->setDate(m_shownDay.addDays(1));
}

void CFormBookingList::FillGrid(const QString &sql)
{
    // A search still running would go on adding its pages below the day's rows.
    StopSearch();
    BookingListData::ListedRows read;
    read.lent = BookingListData::ForEachBooking(m_busSend, sql,
                                                [&read](CBookingRecord &record) { read.rows << BookingListData::Listed(record); });
    // The rows are read completely before the grid is touched, so without a connection the earlier
    // rows stay in place.
    if (!read.lent)
        return;
    // One read for all rows; WriteRow then finds names and numbers there instead of asking the bus
    // twice for each row.
    BookingListData::ReadPatients(m_busSend, read);
    m_grid->DeleteNonFixedRows();
    // A single record without a recordset carries the rows one after another; ToRecord puts the
    // next row's values into it.
    CBookingRecord record(nullptr);
    for (const BookingListData::ListedBooking &listed : std::as_const(read.rows)) {
        BookingListData::ToRecord(listed, record);
        AddRow(record, -1, listed.patients.get());
    }
    m_grid->Refresh();
    ShowCount();
}

void CFormBookingList::ShowCount()
{
    // The header counts as a row, so it is taken off.
    m_count->setText(QString::number(m_grid->GetRowCount() - 1));
}

void CFormBookingList::Search(const BookingQueries::SearchScope &scope)
{
    // Kept in the view because the search builds the statement of each later page from it, long
    // after the dialog that made it is gone.
    m_searchScope = scope;
    // The pages are appended at the end of the grid, so it has to be empty before the search
    // starts.
    m_grid->DeleteNonFixedRows();
    m_grid->Refresh();
    m_count->setText(QStringLiteral("查询中"));
    m_search->Start();
}

void CFormBookingList::StopSearch()
{
    // There is no search yet when Build shows the first day; MakeSearch runs last.
    if (m_search)
        m_search->Stop();
}

namespace {

// Short turns: a turn, the repaint after it and a row past its end stay
// within the 50 ms a user does not notice, on a year's 200,000 rows too.
CPagedFill<BookingListData::ListedBooking>::Sizes SearchSizes()
{
    CPagedFill<BookingListData::ListedBooking>::Sizes sizes;
    sizes.turnMs = 20;
    return sizes;
}

} // namespace

// Gives the paged fill its four hooks: one makes a reader for a count or a page, one makes room in
// the grid, one writes a row and one shows the progress. Start and Stop then work on whatever
// m_searchScope holds.
void CFormBookingList::MakeSearch()
{
    using Fill = CPagedFill<BookingListData::ListedBooking>;
    // Reused for all rows; the row hook holds a share of it and so keeps it alive after this
    // method has returned.
    auto record = std::make_shared<CBookingRecord>(nullptr);
    m_search = std::make_unique<Fill>(Fill::Hooks{
        [this](bool countOnly, const BookingListData::ListedBooking *after, int limit) -> Fill::Reader {
            const QString countSql = countOnly ? BookingQueries::SearchCountStatement(m_searchScope) : QString();
            // Without a previous row the begin is empty and the statement starts at the newest
            // appointment; otherwise it continues after that row.
            const QString sql = countOnly ? QString()
                                          : BookingQueries::SearchPageStatement(m_searchScope, after ? after->begin : QString(),
                                                                                after ? after->id : QString(), limit);
            const PFN_BUS_SEND busSend = m_busSend;
            // Captures copies and not the view: it runs on a worker, while the interface thread
            // may already be putting another scope into m_searchScope.
            return [busSend, countSql, sql] {
                BookingListData::ListedRows read = BookingListData::ReadListed(busSend, countSql, sql);
                BookingListData::ReadPatients(busSend, read);
                return Fill::Page{read.lent, read.count, std::move(read.rows)};
            };
        },
        [this](int rows) {
            // Makes the page's rows in one step and returns the index of the first. With the
            // header and 50 rows the count is 51, which is also the index of the next row, so the
            // statement's order, newest first, is kept.
            const int first = m_grid->GetRowCount();
            m_grid->SetRowCount(first + rows);
            return first;
        },
        [this, record](const BookingListData::ListedBooking &listed, int row) {
            // The row is marked as added, since its background has not been set yet.
            BookingListData::ToRecord(listed, *record);
            WriteRow(*record, row, true, listed.patients.get());
        },
        [this](qint64, qint64 count, bool more) {
            m_grid->Refresh();
            m_count->setText(Fill::CountText(m_grid->GetRowCount() - 1, count, more, m_search->Failed()));
        }},
        SearchSizes());
}

// A negative row asks for a new one, another value rewrites that row in place; the index used is
// returned.
int CFormBookingList::AddRow(CBookingRecord &record, int row, const CListPatients *patients)
{
    const bool added = row < 0;
    // New rows go in directly under the header. Appointments handed over by ascending begin
    // therefore end up latest first: 09:00, 10:00 and 11:00 leave 11:00 on top.
    if (added)
        row = m_grid->GetRowCount() <= 1 ? m_grid->InsertRow(QString()) : m_grid->InsertRow(QString(), 1);
    WriteRow(record, row, added, patients);
    return row;
}

// Besides the texts a row carries hidden values: the patient's id as the name of cell 1, the
// doctor's id as the name of cell 4, and as the data of cell 4 whether a section is set. They are
// written on each call, also when empty, so a rewritten row keeps none of its former ones. Without
// patients the bus is asked for name and number.
void CFormBookingList::WriteRow(CBookingRecord &record, int row, bool added, const CListPatients *patients)
{
    const int columns = m_grid->GetColumnCount();
    const int state = record.GetState();
    const QString section = record.GetSection();
    // The state is a set of bits: 5 contains the bit 4, 3 does not. The green is given when a row
    // is added; rewriting a row leaves it alone.
    if (added && (state & kHeadOfficeState)) {
        for (int col = 0; col < columns; ++col)
            m_grid->SetItemBkColour(row, col, QColor(170, 255, 170));
    }
    BookingGridRows::SetConfirmCell(m_grid, row, record.GetId(), record.GetConfirmed());
    m_grid->SetItemText(row, 1, record.GetMissed() == 0 ? QStringLiteral("√") : QString());
    const QDateTime begin = BookingListData::StoredTime(record.GetBegin());
    const QDateTime end = BookingListData::StoredTime(record.GetEnd());
    // Both times must be readable, otherwise the cell stays empty. From 09:00 to 09:45 are 2700
    // seconds, shown as 45 minutes; seconds left over are dropped.
    m_grid->SetItemText(row, 2, begin.isValid() && end.isValid()
                                    ? QStringLiteral("%1-%2(%3分钟)")
                                          .arg(begin.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                               end.toString(QStringLiteral("HH:mm")))
                                          .arg(begin.secsTo(end) / 60)
                                    : QString());
    const QString patient = record.GetPatient();
    // An id shorter than two characters counts as no registered patient: the name then comes from
    // the appointment itself and the number stays empty.
    if (patient.size() >= 2) {
        m_grid->SetCellName(row, 1, patient);
        m_grid->SetItemText(row, 3, patients ? patients->Name(patient) : AskText<PM_PATIENT_GET_NAME>(m_busSend, patient));
        m_grid->SetItemText(row, 4,
                            patients ? patients->Number(patient) : AskText<PM_PATIENT_GET_NUMBER>(m_busSend, patient));
    } else {
        m_grid->SetCellName(row, 1, QString());
        m_grid->SetItemText(row, 3, record.GetName());
        m_grid->SetItemText(row, 4, QString());
    }
    m_grid->SetItemText(row, 5, GetWorkerName(m_busSend, record.GetDoctor()));
    m_grid->SetCellName(row, 4, record.GetDoctor());
    m_grid->SetItemText(row, 6, m_module.ItemCache().Names(record.GetAim()));
    m_grid->SetItemText(row, 7, record.GetMobile());
    m_grid->SetItemText(row, 8, record.GetNote());
    m_grid->SetItemText(row, 9, GetWorkerName(m_busSend, record.GetOperator()));
    m_grid->SetItemText(row, 10, record.GetTimeMark());
    if (!section.isEmpty()) {
        m_grid->SetItemData(row, 4, 1);
        if (columns == 12)
            m_grid->SetItemText(row, 11, AskText<PM_ORG_GET_NAME>(m_busSend, section));
        // Grey marks rows with a section but without the head office bit; those with the bit keep
        // their green.
        if (!(state & kHeadOfficeState)) {
            for (int col = 0; col < columns; ++col)
                m_grid->SetItemBkColour(row, col, QColor(224, 224, 224));
        }
    } else {
        m_grid->SetItemData(row, 4, 0);
    }
}

void CFormBookingList::LoadSchedules()
{
    // Emptied first, since this also runs after the schedule dialog and the entries would
    // otherwise be added a second time.
    m_chart->ResetContent(LUROVIN_RESET_SCHEDULES);
    BookingListData::ForEachWeeklySchedule(m_busSend, [this](const QString &id, int type, int weekday, bool valid,
                                                             const QString &worker, const QString &begin,
                                                             const QString &end) {
        m_chart->AddSchedule(id, type, weekday, valid, worker, begin, end);
    });
    m_chart->Refresh();
}

void CFormBookingList::LoadTabs()
{
    // The same holds for the tabs, which are loaded again after the item types were changed.
    m_chart->ResetContent(LUROVIN_RESET_TABS);
    for (const BookingItemType &item : m_module.ItemCache().Items(true))
        m_chart->AddTab(item.tag, item.name, static_cast<unsigned long>(item.color), item.defLong);
    m_chart->Refresh();
}

// The poll reads what changed since the previous one by the server's clock,
// so a workstation whose own clock runs ahead misses nothing. It reads on a
// worker: a table another client holds never stops the window; a poll
// still waiting lets the next tick pass.
void CFormBookingList::OnTimer()
{
    if (m_poll.Busy())
        return;
    // Taken before the read starts: what changes while it runs is later than this stamp and falls
    // to the next poll.
    const QDateTime stamp = HostNow();
    BookingListData::PollQuery query;
    query.headOffice = m_headOffice;
    query.branch = m_module.SelectedBranch();
    query.since = m_lastPoll;
    // At the head office the chosen branch narrows the poll, not the user's own id.
    if (!m_headOffice)
        query.onlyDoctor = OnlyOwnDoctor();
    const PFN_BUS_SEND busSend = m_busSend;
    // Works in two steps: the outer function reads on the worker and only passes this on, and the
    // function it returns uses the view later on the interface thread.
    m_poll.Start([this, busSend, query, stamp]() -> CBackgroundRead::Apply {
        BookingListData::PollResult polled = BookingListData::ReadPoll(busSend, query, stamp);
        return [this, polled = std::move(polled), stamp] { ApplyPoll(polled, stamp); };
    });
}

// Brings the poll's result into the chart; the grid keeps its rows until it is filled again. The
// titles are asked for here because the worker may ask nothing of other modules.
void CFormBookingList::ApplyPoll(const BookingListData::PollResult &polled, const QDateTime &stamp)
{
    for (const BookingListData::PolledBooking &b : polled.changed)
        m_chart->ImportItem(b.id, b.doctor, b.patient, BookingListData::ChartTitle(m_busSend, b.patient, b.name), b.aim, b.begin,
                            b.end, b.note, b.flags);
    for (const QString &id : polled.deleted)
        m_chart->DeleteItem(id);
    // After a poll without a connection the old stamp stays. If the poll at 10:00:10 fails, the
    // next one still reads from 10:00:00 and nothing in between is lost.
    if (polled.lent)
        m_lastPoll = stamp;
}

// Places the children by hand around the splitter bar, from top to bottom: head office row if
// there is one, chart, bar, commands, grid. It runs on each resize and after the bar is dropped,
// and each run also stores the sizes in the configuration.
void CFormBookingList::RecalcLayout()
{
    if (m_split.top() < 0)
        return;
    const QRect client = rect();
    int chartTop = 0;
    if (m_headOfficeBar) {
        chartTop = m_headOfficeBar->sizeHint().height();
        m_headOfficeBar->setGeometry(0, 0, client.width(), chartTop);
    }
    // A rectangle made of two points includes both, so with the bar's top at 512 the chart ends at
    // 511.
    m_chart->setGeometry(QRect(QPoint(0, chartTop), QPoint(client.right(), m_split.top() - 1)));
    // The commands and the list share what lies under the splitter bar.
    const int commandsTop = m_split.bottom() + 1 + kButtonRow;
    // bottom() is the last line inside the bar: a bar from 512 with height 5 ends at 516, and the
    // commands start at 522.
    m_commandBar->setGeometry(0, commandsTop, client.width(), m_commandBar->sizeHint().height());
    m_grid->setGeometry(QRect(QPoint(0, m_commandBar->geometry().bottom() + 1 + kButtonRow), client.bottomRight()));
    BookingOptions &options = m_module.Options();
    // CChildFrame divides its width between this view and the panel by the same value.
    options.MainWidth = client.width();
    options.MainHeight = m_split.top();
    WriteConfigValues(QStringLiteral("Booking"), {{QStringLiteral("MainWidth"), QString::number(options.MainWidth)},
                                                   {QStringLiteral("MainHeight"), QString::number(options.MainHeight)}});
}

// The children are not in a layout, so the base class knows nothing of their width. This one keeps
// a splitter from squeezing the command buttons together.
QSize CFormBookingList::minimumSizeHint() const
{
    int width = m_commandBar ? m_commandBar->minimumSizeHint().width() : 0;
    if (m_headOfficeBar)
        width = qMax(width, m_headOfficeBar->minimumSizeHint().width());
    return {width, QWidget::minimumSizeHint().height()};
}

void CFormBookingList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

void CFormBookingList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bar(0, m_split.top(), width(), kBarHeight);
    painter.fillRect(bar, palette().button());
    painter.setPen(palette().light().color());
    painter.drawLine(bar.topLeft(), bar.topRight());
    painter.setPen(palette().dark().color());
    painter.drawLine(bar.bottomLeft(), bar.bottomRight());
    // Drawn from two above the mouse, as DropSplitter places the bar, so the bar lands where the
    // marker was unless its limits move it.
    if (m_tracking && m_trackerY >= 0)
        painter.fillRect(QRect(0, m_trackerY - 2, width(), kBarHeight), QBrush(Qt::gray, Qt::Dense4Pattern));
}

void CFormBookingList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_split.contains(event->position().toPoint())) {
        m_tracking = true;
        m_trackerY = event->position().toPoint().y();
        // With the mouse grabbed, moves and the release still arrive here when the pointer is over
        // the chart or the grid.
        grabMouse();
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CFormBookingList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_tracking && (event->buttons() & Qt::LeftButton)) {
        // Dragging moves just the marker; the children are laid out, and the sizes written, once
        // at the release.
        m_trackerY = pos.y();
        update();
        return;
    }
    setCursor(m_split.contains(pos) ? Qt::SplitVCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CFormBookingList::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tracking) {
        releaseMouse();
        DropSplitter(event->position().toPoint().y());
    }
    QWidget::mouseReleaseEvent(event);
}

void CFormBookingList::DropSplitter(int y)
{
    // Keeps a strip of the view on both sides of the bar. At a height of 640 the last line is 639,
    // so a drop at 700 becomes 609 and the bar's top 607.
    y = qMin(qMax(y, 10), rect().bottom() - 30);
    m_split = QRect(0, y - 2, 5000, kBarHeight);
    m_tracking = false;
    m_trackerY = -1;
    RecalcLayout();
    update();
}

void CFormBookingList::OnBranchChanged()
{
    if (!m_branch || m_branch->currentIndex() < 0)
        return;
    // Set first, because the chart's loader reads the branch from the module when the chart is
    // refreshed at the end.
    m_module.SetSelectedBranch(m_branch->currentData().toString());
    // The box is emptied before m_staff, since its entries point into that list.
    m_doctor->clear();
    m_staff.clear();
    // This entry carries no data; OnDoctorChanged reads that as a null pointer and shows all
    // doctors of the branch.
    m_doctor->addItem(QStringLiteral("全部"));
    m_doctor->setCurrentIndex(0);
    // The query holds a bare pointer into these bytes, so they must live until the send has
    // returned.
    const QByteArray branch = m_module.SelectedBranch().toUtf8();
    const STAFF_DOMAIN_QUERY query{branch.constData(), WORKER_SORT_DOCTOR};
    BusSend<PM_STAFF_LIST_BY_DOMAIN>(m_busSend, &query, &m_staff);
    // The entries store the addresses of the list's own items, hence the reference. m_staff must
    // not change while the box still holds them.
    for (WORKER_ITEM &worker : m_staff)
        m_doctor->addItem(worker.name, QVariant::fromValue(static_cast<void *>(&worker)));
    OnDoctorChanged();
}

void CFormBookingList::OnDoctorChanged()
{
    if (!m_doctor || m_doctor->currentIndex() < 0)
        return;
    // Rows and appointments both go, since they belong to the former doctor or branch; schedules
    // and tabs stay.
    m_chart->ResetContent(LUROVIN_RESET_ITEMS | LUROVIN_RESET_ROWS);
    const unsigned long hints = static_cast<unsigned long>(m_module.Options().HintValue);
    const auto *doctor = static_cast<const WORKER_ITEM *>(m_doctor->currentData().value<void *>());
    if (doctor) {
        m_chart->SetProperties(hints | LUROVIN_WEEK_VIEW);
        m_chart->InitChart(doctor->id, doctor->name, Blocked(doctor->id), QDate::currentDate());
    } else {
        m_chart->SetProperties(hints);
        m_chart->SetBeginEndHour(m_module.Options().bookingBegin, m_module.Options().bookingEnd);
        for (const WORKER_ITEM &worker : std::as_const(m_staff))
            m_chart->InsertRow(worker.name, worker.id, Blocked(worker.id));
    }
    m_chart->Refresh();
}

void CFormBookingList::OnPickDoctor()
{
    if (!m_doctor)
        return;
    const int before = m_doctor->currentIndex();
    BusSend<PM_STAFF_PICK_IN_COMBO>(m_busSend, 0x1000, m_doctor);
    // A choice set by code sends no activated signal, so the handler is called here, and only if
    // the choice has really changed.
    if (m_doctor->currentIndex() != before)
        OnDoctorChanged();
}

void CFormBookingList::OnSearch()
{
    OpenSearch();
}

void CFormBookingList::OnItemTypes()
{
    if (CheckRight(m_busSend, kRightItemTypes, true))
        OpenItemTypes();
}

void CFormBookingList::OnSchedule()
{
    if (CheckRight(m_busSend, kRightSchedule, true))
        OpenSchedule();
}

void CFormBookingList::OnRemoteRefresh()
{
    OpenRemoteRefresh();
}

void CFormBookingList::OpenSearch()
{
    CDlgSearch dialog(this);
    // A cancelled dialog leaves the grid as it is.
    if (dialog.exec() == QDialog::Accepted && !dialog.Sql().isEmpty())
        Search(dialog.Scope());
}

void CFormBookingList::OpenItemTypes()
{
    CDlgBookingItem dialog(this);
    dialog.exec();
    if (dialog.Changed())
        LoadTabs();
}

void CFormBookingList::OpenSchedule()
{
    CDlgSchedule dialog(this);
    dialog.exec();
    // Asked however the dialog was closed, so changes count even if it was left by cancelling.
    OnSchedulesChanged(dialog.WeeklyChanged(), dialog.DatedChanged());
}

void CFormBookingList::OnSchedulesChanged(bool weekly, bool dated)
{
    if (weekly)
        LoadSchedules();
    // Dated entries come with the appointments of the chart's range: the
    // range is fetched again.
    if (dated) {
        m_chart->ResetContent(LUROVIN_RESET_ITEMS);
        m_chart->Refresh();
    }
}

void CFormBookingList::OpenRemoteRefresh()
{
    // The dialog puts its rows straight into this chart; the grid is not filled from them.
    CDlgRemoteRefresh dialog(this, m_chart);
    dialog.exec();
}

// One doctor's week, from the Monday of the day shown.
void CFormBookingList::OpenWeek(const QString &rowId)
{
    if (rowId.isEmpty())
        return;
    // Days count from Monday as 1: a Wednesday goes back 2 days, a Sunday 6. An invalid day stays
    // invalid, and the dialog then takes today.
    CDlgSingleTable dialog(this, rowId, m_shownDay.addDays(1 - m_shownDay.dayOfWeek()), m_chart);
    dialog.exec();
}
