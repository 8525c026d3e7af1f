// The duty schedule editor; see cdlgschedule.h.
#include "cdlgschedule.h"

#include "bookingmodule.h"
#include "bookingweekgrid.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "patientlock.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Week bounds and spans are handed to ScheduleStore as text in this format.
const QString kScheduleDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr int kFullTimeBit = 0x400;

} // namespace

// m_busSend is read from m_module, so m_module has to be declared before it in the class: members
// are initialised in the order of declaration.
CDlgSchedule::CDlgSchedule(QWidget *parent)
    : QDialog(parent)
    , m_module(*CBookingModule::Instance())
    , m_busSend(m_module.BusSend())
{
    setWindowTitle(QStringLiteral("排班管理"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    const BookingOptions &options = m_module.Options();
    // The date is the first day column and the time is the start of the first slot; rows and
    // columns are both counted from this value. The dialog opens with today in column 1, not with
    // a Monday.
    m_firstDay = QDateTime(QDate::currentDate(), QTime(options.bookingBegin, 0));

    m_tabs = new QTabBar;
    // The order is fixed: OnTabChanged turns the index into m_kind by adding 1.
    for (const char *text : {"公共定期", "公共不定期", "个人定期", "个人不定期"})
        m_tabs->addTab(QString::fromUtf8(text));
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(0, 0, 600, 400), this, 2000);
    BookingWeekGrid::Setup(m_grid);
    m_doctors = new QListWidget;
    m_doctors->setFixedWidth(100);
    m_up = new QPushButton(QStringLiteral("上  移"));
    m_down = new QPushButton(QStringLiteral("下  移"));
    m_date = new QDateEdit(m_firstDay.date());
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_prev = new QPushButton(QStringLiteral("上一周"));
    m_next = new QPushButton(QStringLiteral("下一周"));
    m_precision = new QComboBox;
    m_off = new QPushButton(QStringLiteral("设为不上班"));
    m_on = new QPushButton(QStringLiteral("设为上班"));
    auto *remove = new QPushButton(QStringLiteral("删除选中项"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_tabs);
    top->addStretch();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_date, m_prev, m_next, new QLabel(QStringLiteral("精度")),
                                                          m_precision, m_off, m_on, remove})
        top->addWidget(widget);
    auto *moves = new QVBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(moves);
    body->addWidget(m_doctors);
    body->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(900, 600);

    // Filled before the first OnTabChanged, because BuildRows and LoadEntries read the minutes
    // from this box.
    BookingWeekGrid::FillPrecisions(m_precision, options.precision);
    connect(m_tabs, &QTabBar::currentChanged, this, &CDlgSchedule::OnTabChanged);
    connect(m_doctors, &QListWidget::currentRowChanged, this, &CDlgSchedule::OnStaffSelected);
    // activated is sent only for a choice made by the user, so filling the box above does not
    // rebuild the grid.
    connect(m_precision, &QComboBox::activated, this, &CDlgSchedule::BuildRows);
    connect(m_prev, &QPushButton::clicked, this, &CDlgSchedule::OnPrevWeek);
    connect(m_next, &QPushButton::clicked, this, &CDlgSchedule::OnNextWeek);
    // editingFinished also comes when the field merely loses focus; OnDatePicked ignores an
    // unchanged date.
    connect(m_date, &QDateEdit::editingFinished, this, [this] { OnDatePicked(m_date->date()); });
    connect(m_off, &QPushButton::clicked, this, [this] { ApplyState(false); });
    connect(m_on, &QPushButton::clicked, this, [this] { ApplyState(true); });
    connect(remove, &QPushButton::clicked, this, &CDlgSchedule::OnDeleteSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveStaff(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveStaff(1); });
    // The first tab is already current, so no signal would come; this call does the first fill of
    // header, rows and entries.
    OnTabChanged(0);
}

void CDlgSchedule::OnTabChanged(int index)
{
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index); // handled again through the signal
        return;
    }
    m_kind = index + 1;
    const bool personal = Personal();
    m_doctors->setVisible(personal);
    m_up->setVisible(personal);
    m_down->setVisible(personal);
    // On the public tabs only "off" can be set. On the personal tabs both buttons stay disabled
    // until OnStaffSelected enables what suits the doctor.
    m_off->setEnabled(!personal);
    m_on->setEnabled(false);
    // Filled on the first visit to a personal tab and then kept, so the order and the selected
    // doctor survive a change of tab.
    if (personal && m_doctors->count() == 0)
        FillDoctors();
    for (QWidget *widget : std::initializer_list<QWidget *>{m_date, m_prev, m_next})
        widget->setVisible(Dated());
    FillHeader();
    // OnStaffSelected builds the rows itself, so either branch draws the week once.
    if (personal && m_doctors->currentRow() >= 0)
        OnStaffSelected();
    else
        BuildRows();
}

void CDlgSchedule::FillDoctors()
{
    m_workers.clear();
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_workers);
    // Without the blocker a change of the current row while filling would run OnStaffSelected and
    // load entries.
    const QSignalBlocker blocker(m_doctors);
    // The stored order decides the sequence and the staff list supplies the names; an id missing
    // from either one is not shown.
    for (const QString &id : ScheduleStore::WorkerOrder(m_busSend)) {
        for (const WORKER_ITEM &worker : m_workers) {
            if (worker.id == id) {
                auto *entry = new QListWidgetItem(worker.name, m_doctors);
                entry->setData(Qt::UserRole, worker.id);
            }
        }
    }
    m_doctors->setCurrentRow(-1);
}

void CDlgSchedule::FillHeader()
{
    BookingWeekGrid::FillHeader(m_grid, m_firstDay.date(), Dated());
}

// The common way to redraw: it drops all slot rows and loads the entries again, so what is shown
// comes from the store and not from earlier drawing.
void CDlgSchedule::BuildRows()
{
    BookingOptions &options = m_module.Options();
    const int precision = m_precision->currentData().toInt();
    // The options belong to the module, so a new precision applies beyond this dialog; it is saved
    // only when it differs.
    if (precision != options.precision) {
        options.precision = precision;
        m_module.SaveBookingOptions();
    }
    BookingWeekGrid::BuildRows(m_grid, options.bookingBegin, options.bookingEnd, precision);
    LoadEntries();
}

void CDlgSchedule::LoadEntries()
{
    const QString first = m_firstDay.toString(kScheduleDateTime);
    // Seven days counting the first: a first day on the 4th loads up to 23:59:59 on the 10th.
    const QString last = QDateTime(m_firstDay.date().addDays(6), QTime(23, 59, 59)).toString(kScheduleDateTime);
    QList<ScheduleStore::Entry> entries;
    // On a failed load the slots stay empty, as BuildRows has just recreated them.
    if (ScheduleStore::Load(m_busSend, m_kind, first, last, m_doctorId, entries) != ScheduleStore::Result::Done)
        return;
    const int precision = m_precision->currentData().toInt();
    const int lastRow = m_grid->GetRowCount() - 1;
    for (const ScheduleStore::Entry &entry : entries) {
        // Dated entries are placed by their distance from the first day, weekly ones by their
        // stored weekday number, which is the column itself.
        const int col = Dated() ? BookingWeekGrid::DayColumn(m_firstDay, entry.begin) : entry.dayofweek;
        // Skips entries outside the seven days, and all of them when the grid has no slot rows.
        if (col < 1 || col > 7 || lastRow < BookingWeekGrid::kFirstSlotRow)
            continue;
        const auto [top, bottom] = BookingWeekGrid::SpanRows(m_firstDay, entry.begin, entry.end, precision, lastRow);
        DrawBlock(col, top, bottom, entry.id, entry.valid);
    }
    m_grid->Refresh();
}

void CDlgSchedule::DrawBlock(int col, int top, int last, const QString &id, bool valid)
{
    // At least the top row is drawn, even when the capped or rounded span ends above it.
    for (int row = top; row <= qMax(top, last); ++row) {
        // An earlier entry may have merged these cells; the entry drawn last wins where two
        // overlap.
        m_grid->UnMergeCell(row, col);
        m_grid->SetItemText(row, col, valid ? QStringLiteral("上班") : QStringLiteral("不上班"));
        m_grid->SetItemBkColour(row, col, valid ? QColor(200, 100, 100) : QColor(130, 130, 130));
        m_grid->SetItemFgColour(row, col, Qt::white);
        // Only the top cell carries the id, so EntryIdsIn finds a block once however many rows it
        // covers.
        m_grid->SetCellName(row, col, row == top ? id : QString());
    }
    // Takes the number of further rows, not the total: a block on rows 4-6 passes 2. A block of
    // one row needs no merging.
    if (last > top)
        m_grid->SetCellCombine(top, col, last - top, 0);
}

void CDlgSchedule::OnStaffSelected()
{
    // The list has no current item until a doctor is chosen; the previous doctor's id is then left
    // as it is.
    QListWidgetItem *entry = m_doctors->currentItem();
    if (!entry)
        return;
    m_doctorId = entry->data(Qt::UserRole).toString();
    BuildRows();
    // Starts at 0, so if no value comes back the doctor is treated as part-time.
    int32_t sort = 0;
    // A named variable, because the pointer from constData has to stay valid during the call.
    const QByteArray id = m_doctorId.toUtf8();
    BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sort);
    if (m_kind == PersonalDated) {
        m_on->setEnabled(true);
        m_off->setEnabled(true);
    } else if (m_kind == PersonalWeekly) {
        // A full-time doctor works unless marked off, a part-time one is off unless marked on.
        m_on->setEnabled(!(sort & kFullTimeBit));
        m_off->setEnabled(sort & kFullTimeBit);
    }
}

// The ids of the blocks whose top cell lies in the range.
QStringList CDlgSchedule::EntryIdsIn(const CCellRange &range) const
{
    QStringList ids;
    // A block that begins above the range is not found, even if its lower rows lie inside it,
    // because those cells have no name.
    for (int r = range.minRow; r <= range.maxRow; ++r)
        for (int c = range.minCol; c <= range.maxCol; ++c)
            if (!m_grid->GetCellName(r, c).isEmpty())
                ids << m_grid->GetCellName(r, c);
    return ids;
}

void CDlgSchedule::ApplyState(bool working)
{
    QString worker;
    // Public schedules are stored with an empty worker; personal ones need a chosen doctor.
    if (Personal()) {
        if (m_doctorId.isEmpty()) {
            ShowMessageBox(QStringLiteral("请选择要设置排班的员工！"), windowTitle());
            return;
        }
        worker = m_doctorId;
    }
    const CCellRange range = m_grid->GetSelectedCellRange();
    // Header rows and the label column stand for no time, so a selection touching them is refused.
    if (!range.IsValid() || range.minRow < BookingWeekGrid::kFirstSlotRow || range.minCol < 1) {
        ShowMessageBox(QStringLiteral("请选择一个有效的预约时间段！"), windowTitle());
        return;
    }
    // The marked entries to be replaced go to the store in one call with the new spans, not as a
    // separate deletion beforehand.
    const QStringList deleteIds = EntryIdsIn(range);
    const int precision = m_precision->currentData().toInt();
    QList<ScheduleStore::Span> spans;
    // One span per selected day column, all over the same rows: with a 07:00 start and 30 minutes,
    // rows 4-5 across three columns give three spans of 08:00-09:00.
    for (int c = range.minCol; c <= range.maxCol; ++c) {
        const auto [begin, end] = BookingWeekGrid::CellTimes(m_firstDay, c, range.minRow, range.maxRow, precision);
        spans << ScheduleStore::Span{c, begin.toString(kScheduleDateTime), end.toString(kScheduleDateTime)};
    }
    QStringList ids;
    if (Write([&] { return ScheduleStore::Replace(m_busSend, deleteIds, m_kind, working, worker, spans, ids); })
        != ScheduleStore::Result::Done)
        return;
    // Blocks whose top cell the range held are gone; draw the week again.
    BuildRows();
    MarkChanged();
}

void CDlgSchedule::OnDeleteSelected()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid() || range.minRow < BookingWeekGrid::kFirstSlotRow || range.minCol < 1)
        return;
    if (ShowMessageBox(QStringLiteral("确定要删除选中的排班记录？"), QStringLiteral("提示"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    const QStringList ids = EntryIdsIn(range);
    // Results other than NoConnection go on to the redraw, so after a failed deletion the grid is
    // loaded again from the store.
    if (Write([&] { return ScheduleStore::Delete(m_busSend, ids); }) == ScheduleStore::Result::NoConnection)
        return;
    BuildRows();
    MarkChanged();
}

// The window stays painted while a change waits for the server; a change
// not stored is told.
ScheduleStore::Result CDlgSchedule::Write(const std::function<ScheduleStore::Result()> &write)
{
    using Result = ScheduleStore::Result;
    CSaveWait wait(this, m_busSend);
    // The user has been told of any failure by the time this returns; callers only decide whether
    // to go on and show no message of their own.
    const Result result = wait.RunFor<Result>(write, {Result::Failed, Result::NoConnection});
    if (result == Result::WorkerGone)
        ShowMessageBox(QString::fromUtf8(kWorkerGoneText), windowTitle());
    else if (result != Result::Done)
        ShowMessageBox(wait.FailureText(), windowTitle());
    return result;
}

void CDlgSchedule::MarkChanged()
{
    // Dated and weekly changes are kept apart, and neither flag is reset here, so both can be set
    // after one session.
    if (Dated())
        m_datedChanged = true;
    else
        m_weeklyChanged = true;
}

void CDlgSchedule::MoveStaff(int step)
{
    const int from = m_doctors->currentRow();
    const int to = from + step;
    // Covers no selection (row -1) as well as a move past either end of the list.
    if (from < 0 || to < 0 || to >= m_doctors->count())
        return;
    const QString moved = m_doctors->item(from)->data(Qt::UserRole).toString();
    const QString other = m_doctors->item(to)->data(Qt::UserRole).toString();
    // The store goes first: if the swap is not stored, the list keeps its old order.
    if (Write([&] { return ScheduleStore::SwapSequence(m_busSend, other, moved); }) != ScheduleStore::Result::Done)
        return;
    // Taking out and inserting the item would change the current row and reload the grid, though
    // the same doctor stays selected.
    const QSignalBlocker blocker(m_doctors);
    // The item is taken out before the insertion, so the target counts in the shortened list:
    // moving B down in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
    m_doctors->insertItem(to, m_doctors->takeItem(from));
    m_doctors->setCurrentRow(to);
}

void CDlgSchedule::GoToWeek(const QDateTime &firstDay)
{
    if (!firstDay.isValid())
        return;
    // Set before the header and the rows are drawn, as both read it.
    m_firstDay = firstDay;
    m_date->setDate(m_firstDay.date());
    FillHeader();
    BuildRows();
}

void CDlgSchedule::OnPrevWeek()
{
    // addDays keeps the time of day, so the first slot still begins at the start hour.
    GoToWeek(m_firstDay.addDays(-7));
}

void CDlgSchedule::OnNextWeek()
{
    GoToWeek(m_firstDay.addDays(7));
}

void CDlgSchedule::OnDatePicked(const QDate &date)
{
    if (date.isValid() && date != m_firstDay.date())
        GoToWeek(QDateTime(date, QTime(m_module.Options().bookingBegin, 0)));
}

void CDlgSchedule::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // BookingWeekGrid::Setup sets only the label column's width; the day columns get theirs here.
    BookingWeekGrid::FitColumns(m_grid);
}
