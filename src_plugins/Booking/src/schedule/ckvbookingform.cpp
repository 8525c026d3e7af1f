// The appointment list form; see ckvbookingform.h.
#include "ckvbookingform.h"

#include "bookingbus.h"
#include "bookingchanges.h"
#include "bookingmodule.h"
#include "bookingstore.h"
#include "bookingweekgrid.h"
#include "bookingweekstore.h"
#include "cdlgtmppatient.h"

#include "checkright.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "viewlook.h"
#include "waitedread.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows one week of appointments on a grid and books, moves, deletes or registers them through an
// entry panel. LoadAppointments paints the week and leaves the appointment ids in the cell names;
// OnCellSelected turns the chosen cell into a list, and LoadChosenAppointment reads the list's
// current entry into m_current, which saving, deleting and registering then work on. Saving ends
// in ReselectTopLeft, which loads the week again and selects the cell anew. The flag m_reacting is
// lowered for a moment where a selection made by the code must not set off further loading.
constexpr int kBookingFormRightBook = 801;
constexpr int kBookingFormRightDelete = 802;
constexpr int kBookingFormRightOwnOnly = 807;
// The list items carry two values: the appointment id under Qt::UserRole and the patient id under
// this role.
constexpr int kPatientRole = Qt::UserRole + 1;
// Times are stored in this form, and OnNetRecord parses the times in net records with it, so both
// uses depend on the same pattern.
const QString kBookingFormDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Arrived wins over the other two colours, and temporary over registered, as LoadAppointments
// picks them.
const QColor kRegistered(250, 207, 130);
const QColor kTemporary(88, 145, 250);
const QColor kArrived(88, 250, 100);

// Temporary patients are booked under the one-character id "0". An empty id counts as temporary
// too, while an id of two or more characters is a registered patient.
bool IsTemporary(const QString &patient)
{
    return patient.size() < 2;
}

} // namespace

CKvBookingForm::CKvBookingForm(QWidget *parent)
    : QWidget(parent)
    , m_module(*CBookingModule::Instance())
    , m_busSend(m_module.BusSend())
{
    setWindowTitle(QStringLiteral("预约编排"));
    const BookingOptions &options = m_module.Options();
    // Has to be set before BuildControls, which starts the date field from it. The time part is
    // the opening hour, and SetFirstDay keeps it that way.
    m_firstDay = QDateTime(AlignWeekStart(QDate::currentDate(), options.bTodayFirst), QTime(options.bookingBegin, 0));
    BuildControls();
}

// With todayFirst the seven columns start at the given day itself, so the week can begin on any
// weekday.
QDate CKvBookingForm::AlignWeekStart(const QDate &day, bool todayFirst)
{
    return todayFirst ? day : BookingWeekGrid::AlignWeekStart(day);
}

void CKvBookingForm::BuildControls()
{
    ViewLook::PaintPage(this);

    m_datePick = new QDateEdit(m_firstDay.date());
    m_datePick->setCalendarPopup(true);
    m_datePick->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto *prev = new QPushButton(QStringLiteral("上一周"));
    auto *next = new QPushButton(QStringLiteral("下一周"));
    m_precision = new QComboBox;
    m_doctorFilter = new QComboBox;
    m_list = new QListWidget;
    m_list->setFixedHeight(70);
    m_patient = new QLineEdit;
    m_patient->setReadOnly(true);
    m_patient->setObjectName(QStringLiteral("patient"));
    m_doctor = new QComboBox;
    m_doctor->setObjectName(QStringLiteral("doctor"));
    m_phrases = new QComboBox;
    m_note = new QPlainTextEdit;
    m_note->setFixedHeight(50);
    m_save = new QPushButton(QStringLiteral("保 存"));
    auto *remove = new QPushButton(QStringLiteral("删  除"));
    auto *temporary = new QPushButton(QStringLiteral("临时患者预约"));
    auto *reg = new QPushButton(QStringLiteral("挂 号"));

    auto *week = new QHBoxLayout;
    week->addWidget(m_datePick);
    week->addWidget(prev);
    week->addWidget(next);
    week->addWidget(new QLabel(QStringLiteral("精度")));
    week->addWidget(m_precision);
    week->addWidget(new QLabel(QStringLiteral("预约医生")));
    week->addWidget(m_doctorFilter);
    week->addStretch();
    auto *entry = new QFormLayout;
    entry->addRow(QStringLiteral("患者"), m_patient);
    entry->addRow(QStringLiteral("医生"), m_doctor);
    entry->addRow(QStringLiteral("备注"), m_phrases);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {m_save, remove, temporary, reg})
        buttons->addWidget(button);
    auto *panel = new QHBoxLayout;
    panel->addWidget(m_list, 1);
    panel->addLayout(entry, 1);
    panel->addWidget(m_note, 2);
    panel->addLayout(buttons);
    m_grid = new CGridCtrl;
    m_grid->Create(QRect(10, 80, 400, 300), this, 2000);
    BookingWeekGrid::Setup(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(week);
    layout->addLayout(panel);
    layout->addWidget(m_grid, 1);

    connect(prev, &QPushButton::clicked, this, &CKvBookingForm::OnPrevWeek);
    connect(next, &QPushButton::clicked, this, &CKvBookingForm::OnNextWeek);
    // editingFinished also comes when the field merely loses focus; OnDatePicked drops a date that
    // is already the first day.
    connect(m_datePick, &QDateEdit::editingFinished, this, [this] { OnDatePicked(m_datePick->date()); });
    // activated is sent for a user's choice only, so the setCurrentIndex calls in this form do not
    // load the week again.
    connect(m_precision, &QComboBox::activated, this, &CKvBookingForm::OnPrecision);
    connect(m_doctorFilter, &QComboBox::activated, this, &CKvBookingForm::OnDoctorFilter);
    connect(m_phrases, &QComboBox::activated, this, &CKvBookingForm::OnPhrase);
    // Unlike activated, this signal also follows changes made by code. That is why the list is
    // filled under a QSignalBlocker, and why LoadChosenAppointment accepts having no current item.
    connect(m_list, &QListWidget::currentRowChanged, this, &CKvBookingForm::LoadChosenAppointment);
    connect(m_save, &QPushButton::clicked, this, &CKvBookingForm::OnSave);
    connect(remove, &QPushButton::clicked, this, &CKvBookingForm::OnDelete);
    connect(temporary, &QPushButton::clicked, this, &CKvBookingForm::OnTemporaryPatient);
    connect(reg, &QPushButton::clicked, this, &CKvBookingForm::OnRegister);
    connect(m_grid, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        if (nm.code == GVN_SELCHANGED)
            OnCellSelected(nm.iRow, nm.iColumn);
    });
}

// Runs at every showing of the form; m_initialised lets the filling happen at the first one only.
void CKvBookingForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

void CKvBookingForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    BookingWeekGrid::FitColumns(m_grid);
}

void CKvBookingForm::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &m_workers);
    // The first entry has empty data, which LoadAppointments reads as no particular doctor. Real
    // doctors therefore start at index 1, and OnSave relies on that.
    m_doctorFilter->addItem(QStringLiteral("全部"), QString());
    for (const WORKER_ITEM &worker : m_workers) {
        m_doctorFilter->addItem(worker.name, worker.id);
        m_doctor->addItem(worker.name, worker.id);
    }
    m_doctorFilter->setCurrentIndex(0);
    m_doctor->setCurrentIndex(-1);
    // The order matters from here: OnPrecision reads this combo and makes the first load of the
    // week, which also needs the doctor filter already at index 0. ResetEntry comes last and may
    // replace that week with the current patient's.
    BookingWeekGrid::FillPrecisions(m_precision, m_module.Options().precision);
    FillHeader();
    OnPrecision();
    BookingBus::FillPhrases(m_busSend, m_phrases);
    ResetEntry();
}

// An empty combo gives 0 here, as does an entry without a number, and the stored option then
// stands in, so the rows are not built from a zero taken from the combo.
int CKvBookingForm::Precision() const
{
    const int precision = m_precision->currentData().toInt();
    return precision > 0 ? precision : m_module.Options().precision;
}

void CKvBookingForm::FillHeader()
{
    BookingWeekGrid::FillHeader(m_grid, m_firstDay.date(), true);
}

// Rebuilds the rows and paints the week either for one patient or, with an empty id, by the doctor
// filter. A given patient leaves the doctor empty, so that patient's appointments with all doctors
// are asked for.
void CKvBookingForm::LoadAppointments(const QString &patientId)
{
    m_list->clear();
    m_patients.clear();
    const BookingOptions &options = m_module.Options();
    const int precision = Precision();
    BookingWeekGrid::BuildRows(m_grid, options.bookingBegin, options.bookingEnd, precision);
    QString doctor;
    if (patientId.isEmpty()) {
        // A filter without a choice means the form was showing a patient. With no patient either,
        // the week stays empty but keeps its rows.
        if (m_doctorFilter->currentIndex() < 0) {
            m_grid->Refresh();
            return;
        }
        doctor = m_doctorFilter->currentData().toString();
        // Only the "all" entry is narrowed: a user holding this right gets their own id as the
        // doctor to load.
        if (doctor.isEmpty() && CheckRight(m_busSend, kBookingFormRightOwnOnly, false))
            BusSend<PM_USER_GET_ID>(m_busSend, 0, &doctor);
    }
    const QString first = m_firstDay.toString(QStringLiteral("yyyy-MM-dd"));
    // The range is given as its first and last day, so six days are added for seven columns.
    const QString last = m_firstDay.addDays(6).toString(QStringLiteral("yyyy-MM-dd"));
    const int lastRow = m_grid->GetRowCount() - 1;
    // A patient switch waits for appointments another client holds off the interface thread.
    const auto rows = ReadWaiting(this, m_busSend, [&] { return BookingWeekStore::LoadWeek(m_busSend, first, last, patientId, doctor); });
    for (const BookingWeekStore::Row &row : rows) {
        if (!row.begin.isValid() || !row.end.isValid() || lastRow < BookingWeekGrid::kFirstSlotRow)
            continue;
        // Columns 1 to 7 are the days; a row falling outside them is not painted.
        const int col = BookingWeekGrid::DayColumn(m_firstDay, row.begin);
        if (col < 1 || col > 7)
            continue;
        // Kept because the cells hold only names and appointment ids; OnCellSelected looks the
        // patient up here when it fills the list.
        m_patients[row.id] = row.patient;
        const QString name = IsTemporary(row.patient) ? row.name : AskText<PM_PATIENT_GET_NAME>(m_busSend, row.patient);
        const QColor colour = row.arrived ? kArrived : IsTemporary(row.patient) ? kTemporary : kRegistered;
        const auto [top, bottom] = BookingWeekGrid::SpanRows(m_firstDay, row.begin, row.end, precision, lastRow);
        // A block covers at least one row: with top 5 and bottom 4, last becomes 5.
        const int last = qMax(top, bottom);
        // Every cell of the block lists the appointments already shown in it, each once.
        QStringList names;
        QStringList ids;
        for (int r = top; r <= last; ++r) {
            // Names and ids are paired by position. Duplicates are judged by id, since two
            // patients may share a name. If the block's cells hold ids "a,b" and "b", the result
            // is a, b and then the new one. A cell without ids adds nothing.
            const QStringList cellIds = m_grid->GetCellName(r, col).split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QStringList cellNames = m_grid->GetItemText(r, col).split(QLatin1Char(','));
            for (int i = 0; i < cellIds.size(); ++i) {
                if (!ids.contains(cellIds[i])) {
                    ids << cellIds[i];
                    names << cellNames.value(i);
                }
            }
        }
        names << name;
        ids << row.id;
        for (int r = top; r <= last; ++r) {
            // An earlier appointment may have merged these cells, so each is split before the new
            // block is written. Every cell gets the full lists, and the colour is that of the
            // appointment painted last.
            m_grid->UnMergeCell(r, col);
            m_grid->SetItemText(r, col, names.join(QLatin1Char(',')));
            m_grid->SetCellName(r, col, ids.join(QLatin1Char(',')));
            m_grid->SetItemFormat(r, col, GridFormat::Left | GridFormat::VCenter | GridFormat::SingleLine);
            m_grid->SetItemBkColour(r, col, colour);
        }
        // The third argument counts the rows below the top one: rows 4 to 6 give 2. A single row
        // needs no merge.
        if (last > top)
            m_grid->SetCellCombine(top, col, last - top, 0);
    }
    m_grid->Refresh();
}

void CKvBookingForm::SelectDoctor(QComboBox *combo, const QString &doctorId)
{
    // The empty id is handled apart because findData would match the "all" entry of the doctor
    // filter, whose data is empty. An id that is not in the combo gives -1 and clears the choice.
    combo->setCurrentIndex(doctorId.isEmpty() ? -1 : combo->findData(doctorId));
}

void CKvBookingForm::ResetEntry()
{
    m_note->clear();
    m_doctor->setCurrentIndex(-1);
    PATIENT_ID_NAME current;
    BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
    m_patient->setText(current.name);
    SelectDoctor(m_doctor, BookingBus::LastDoctor(m_busSend));
    // With m_reacting down, as while ShowAppointment selects a patient, only the entry fields are
    // reset and the week on screen stays.
    if (m_module.Options().bSwitch && m_reacting) {
        // Index -1 marks the week as a patient's; Reload and LoadAppointments both test for it.
        m_doctorFilter->setCurrentIndex(-1);
        LoadAppointments(current.id);
    }
}

// Loads again whatever the form is showing. Under bSwitch the current patient comes first, and a
// cleared filter without a patient gives an empty week; otherwise the doctor filter decides.
void CKvBookingForm::Reload()
{
    if (m_module.Options().bSwitch) {
        PATIENT_ID_NAME current;
        BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
        if (!current.id.isEmpty() || m_doctorFilter->currentIndex() < 0) {
            LoadAppointments(current.id);
            return;
        }
    }
    LoadAppointments();
}

void CKvBookingForm::AddEntry(const QString &name, const QString &id, const QString &patient)
{
    const QSignalBlocker blocker(m_list);
    // Constructing the item with the list as parent appends it and hands it over to the list.
    auto *item = new QListWidgetItem(name, m_list);
    item->setData(Qt::UserRole, id);
    item->setData(kPatientRole, patient);
}

void CKvBookingForm::OnCellSelected(int row, int col)
{
    // Rows 0 and 1 and column 0 hold no appointments.
    if (row <= 1 || col <= 0)
        return;
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
    }
    const QString text = m_grid->GetItemText(row, col);
    // An empty cell prepares a new booking: the current patient is shown and, if there is one, the
    // doctor used last. A doctor not found in the combo leaves the present choice alone.
    if (text.isEmpty()) {
        PATIENT_ID_NAME current;
        BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
        m_patient->setText(current.name);
        if (!current.id.isEmpty()) {
            const int index = m_doctor->findData(BookingBus::LastDoctor(m_busSend));
            if (index >= 0)
                m_doctor->setCurrentIndex(index);
        }
        m_note->clear();
        // Without an id OnDelete does nothing, OnRegister asks for a choice, and OnSave books for
        // the current patient instead of the appointment shown before.
        m_current.SetId(QString());
        return;
    }
    const QStringList names = text.split(QLatin1Char(','));
    const QStringList ids = m_grid->GetCellName(row, col).split(QLatin1Char(','));
    for (int i = 0; i < names.size(); ++i)
        AddEntry(names[i], ids.value(i), m_patients.value(ids.value(i)));
    // After OnSave the flag is down: the list is filled, but m_current is not replaced by the
    // first entry and no other patient gets selected.
    if (m_reacting) {
        {
            // The row is set silently and the load called directly, so the appointment is read
            // once.
            const QSignalBlocker blocker(m_list);
            m_list->setCurrentRow(0);
        }
        LoadChosenAppointment();
    }
}

void CKvBookingForm::LoadChosenAppointment()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // Loaded straight into the current appointment: a later save changes it
    // from these values.
    if (BookingStore::Load(m_busSend, item->data(Qt::UserRole).toString(), m_current) != BookingStore::Result::Done)
        return;
    ShowAppointment();
}

void CKvBookingForm::ShowAppointment()
{
    if (m_current.GetId().isEmpty())
        return;
    const QString patient = m_current.GetPatient();
    if (IsTemporary(patient)) {
        m_patient->setText(m_current.GetName());
    } else {
        // The bus gets a bare pointer into this array, so it must live until the call returns.
        const QByteArray id = patient.toUtf8();
        // Selecting the patient may lead back into this form. The lowered flag keeps ResetEntry
        // from loading another week, and the panel's fields are filled after the call because
        // ResetEntry overwrites them.
        m_reacting = false;
        BusSend<PM_PATIENT_SELECT>(m_busSend, id.constData(), 0);
        m_reacting = true;
        m_patient->setText(AskText<PM_PATIENT_GET_NAME>(m_busSend, patient));
    }
    m_note->setPlainText(m_current.GetNote());
    SelectDoctor(m_doctor, m_current.GetDoctor());
}

void CKvBookingForm::ReselectTopLeft(bool reacting)
{
    // Read before Reload, which builds the rows anew. A selection of rows 5 to 7 in columns 2 and
    // 3 comes back as the single cell 5, 2; without a selection the focus cell is used.
    const CCellRange range = m_grid->GetSelectedCellRange();
    const CCellID focus = range.IsValid() ? CCellID(range.minRow, range.minCol) : m_grid->GetFocusCell();
    Reload();
    // The rebuilt grid can have fewer rows than before.
    if (!focus.IsValid() || focus.row >= m_grid->GetRowCount())
        return;
    m_grid->SetFocusCell(focus);
    m_grid->SetSelectedRange(focus.row, focus.col, focus.row, focus.col);
    // The flag holds for this one call and is raised again right after it.
    m_reacting = reacting;
    OnCellSelected(focus.row, focus.col);
    m_reacting = true;
}

void CKvBookingForm::OnSave()
{
    if (!CheckRight(m_busSend, kBookingFormRightBook, true))
        return;
    // A temporary patient's appointment in the panel is the one saved: it is
    // never booked once more for the current patient (or for nobody).
    Entry entry{QString(), QString(), m_note->toPlainText()};
    if (!m_current.GetId().isEmpty() && IsTemporary(m_current.GetPatient())) {
        entry.patient = m_current.GetPatient();
        entry.name = m_current.GetName();
    } else {
        PATIENT_ID_NAME current;
        BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
        entry.patient = current.id;
    }
    // A filter on one doctor follows the doctor just saved, so the appointment stays in view.
    // Index 0, all doctors, and -1, a patient's week, are left alone.
    if (SaveAppointment(entry) && m_doctorFilter->currentIndex() > 0)
        SelectDoctor(m_doctorFilter, m_doctor->currentData().toString());
    // Runs after a refused save too, so the grid shows the stored week again. Passing false keeps
    // the first entry of the cell from taking the place of m_current.
    ReselectTopLeft(false);
}

QListWidgetItem *CKvBookingForm::SameAppointment(const QString &name, const QString &patient)
{
    // The appointment chosen in the panel first, then the first of the cell.
    QListWidgetItem *same = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        // Temporary patients share the id "0", so the name must match as well. With two matches a
        // and b, b is returned if it is the one in m_current; if neither is, a is.
        if (item->text() != name || item->data(kPatientRole).toString() != patient)
            continue;
        if (item->data(Qt::UserRole).toString() == m_current.GetId())
            return item;
        if (!same)
            same = item;
    }
    return same;
}

// Books the selected cells for the patient in the entry, or moves that patient's appointment if
// the cell already lists one. Returns true only once the store reports it done; both callers then
// reload the week.
bool CKvBookingForm::SaveAppointment(const Entry &entry)
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid() || range.minRow < BookingWeekGrid::kFirstSlotRow || range.minCol < 1) {
        ShowMessageBox(QStringLiteral("请选择一个有效的预约时间段！"), windowTitle());
        return false;
    }
    const CCellID focus = m_grid->GetFocusCell();
    // An appointment lies within one day. With columns 2 to 4 selected and the focus in 3, column
    // 3 is taken; a focus outside the selection gives column 2.
    const int col = range.InRange(focus.row, focus.col) ? focus.col : range.minCol;
    const auto [begin, end] = BookingWeekGrid::CellTimes(m_firstDay, col, range.minRow, range.maxRow, Precision());
    m_grid->SetFocusCell(range.minRow, col);
    if (m_doctor->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("请选择一个医生！"), windowTitle());
        return false;
    }
    const QString name = m_patient->text();
    if (name.isEmpty() || entry.patient.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择一个患者！"), windowTitle());
        return false;
    }
    // Only the same patient's appointment moves: a namesake's stays where it is.
    QListWidgetItem *same = SameAppointment(name, entry.patient);
    const bool isNew = same == nullptr;
    QString id;
    if (isNew) {
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
        // Cleared first, so nothing of the appointment shown before gets into the new one.
        m_current.Clear();
        m_current.SetId(id);
        m_current.SetPatient(entry.patient);
        // Only temporary patients carry their name in the appointment; for the others
        // LoadAppointments asks for it by patient id.
        if (IsTemporary(entry.patient))
            m_current.SetName(entry.name);
    } else {
        id = same->data(Qt::UserRole).toString();
        // Changed from the row as it was shown, so another desk's change is seen.
        if (m_current.GetId() != id && BookingStore::Load(m_busSend, id, m_current) != BookingStore::Result::Done) {
            ReportChangedElsewhere();
            return false;
        }
    }
    // The new values go in after the load above, which would otherwise overwrite them.
    m_current.SetNote(entry.note);
    m_current.SetBegin(begin.toString(kBookingFormDateTime));
    m_current.SetEnd(end.toString(kBookingFormDateTime));
    // Taken from the begin, so the day and the time cannot disagree.
    m_current.SetDate(begin.toString(QStringLiteral("yyyy-MM-dd")));
    m_current.SetDoctor(m_doctor->currentData().toString());
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    m_current.SetOperator(user);
    const QDateTime now = HostNow(m_busSend);
    m_current.SetTimeMark(now.toString(kBookingFormDateTime));

    // The form stays painted while the save waits for the server.
    const uint16_t code = isNew ? NET_BOOKING_ADDED : NET_BOOKING_CHANGED;
    const QList<BookingStore::LogLine> lines{
        {isNew ? "新增" : "修改",
         QStringLiteral("患者：%1, 医生：%2,时间：%3").arg(name, m_doctor->currentText(), m_current.GetBegin()), code, QString()}};
    CSaveWait wait(this, m_busSend, &m_current);
    const BookingStore::Result saved = wait.RunFor<BookingStore::Result>(
        [&] { return BookingStore::Save(m_busSend, m_current, isNew, lines); },
        {BookingStore::Result::Failed, BookingStore::Result::NoConnection});
    if (saved == BookingStore::Result::Failed || saved == BookingStore::Result::NoConnection)
        ShowMessageBox(wait.FailureText(), windowTitle());
    if (saved == BookingStore::Result::ChangedElsewhere)
        ReportChangedElsewhere();
    // List and grid are touched only after a successful save.
    if (saved != BookingStore::Result::Done)
        return false;
    const QString patient = entry.patient;
    if (isNew) {
        AddEntry(name, id, patient);
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(m_list->count() - 1);
    }
    m_patients[id] = patient;
    const QString text = m_grid->GetItemText(range.minRow, col);
    if (text.isEmpty())
        m_grid->SetItemText(range.minRow, col, name);
    else if (!text.split(QLatin1Char(',')).contains(name))
        m_grid->SetItemText(range.minRow, col, text + QLatin1Char(',') + name);
    m_grid->SetItemBkColour(range.minRow, col, IsTemporary(patient) ? kTemporary : kRegistered);
    return true;
}

// The appointment changed or went at another desk: said, and the stored
// week shown again (the caller reloads it).
void CKvBookingForm::ReportChangedElsewhere()
{
    ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
    m_current.Clear();
}

void CKvBookingForm::OnTemporaryPatient()
{
    if (!CheckRight(m_busSend, kBookingFormRightBook, true))
        return;
    CDlgTmpPatient dialog(m_busSend, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Name().isEmpty())
        return;
    m_patient->setText(dialog.Name());
    // With no current id, SaveAppointment cannot prefer the appointment shown before, and it reads
    // a matching one afresh from the store.
    m_current.Clear();
    // The id "0" is what makes IsTemporary true. A temporary patient of the same name already in
    // the cell is changed rather than added again.
    if (SaveAppointment({QStringLiteral("0"), dialog.Name(), dialog.Note()}))
        m_note->setPlainText(dialog.Note());
    // Passing true loads the first appointment of the cell into the panel.
    ReselectTopLeft(true);
}

void CKvBookingForm::OnDelete()
{
    if (!CheckRight(m_busSend, kBookingFormRightDelete, true) || m_current.GetId().isEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("确定要删除预约记录？"), QStringLiteral("提示"), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Question)
        != QMessageBox::Yes)
        return;
    // Copied, because m_current is cleared before the end while the id is needed for the deletion
    // and the message.
    const QString id = m_current.GetId();
    // Read beforehand, since the appointment is no longer there to be read when TellDeleted needs
    // its details.
    BookingChanges::DeletedBooking gone = BookingChanges::ReadForDeletion(m_busSend, m_module.ItemCache(), id);
    CSaveWait wait(this, m_busSend);
    const BookingStore::Result deleted = wait.RunFor<BookingStore::Result>(
        [&] { return BookingChanges::DeleteStored(m_busSend, id, gone); },
        {BookingStore::Result::Failed, BookingStore::Result::NoConnection});
    if (deleted == BookingStore::Result::Failed || deleted == BookingStore::Result::NoConnection) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    // Other parts are told only if the deletion happened here.
    if (deleted == BookingStore::Result::Done)
        BookingChanges::TellDeleted(m_busSend, id, gone);
    // Deleted here or already at another desk: gone from the week either way.
    if (deleted == BookingStore::Result::ChangedElsewhere)
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
    m_current.Clear();
    if (QListWidgetItem *item = m_list->currentItem()) {
        // A QListWidgetItem takes itself out of its list when it is deleted.
        delete item;
        Reload();
    }
}

void CKvBookingForm::OnRegister()
{
    if (m_current.GetId().isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择要挂号的预约记录！"), windowTitle());
        return;
    }
    const QString doctor = m_current.GetDoctor();
    // The bus call takes the doctor in this string and returns its answer in it, so the original
    // is kept for comparison.
    QString answer = doctor;
    if (!IsTemporary(m_current.GetPatient())) {
        // The arrival follows from the registration's own record.
        BusSend<PM_PATIENT_REGISTER_VISIT>(m_busSend, 0, &answer);
        return;
    }
    NEW_PATIENT_SEED seed{m_current.GetName(), m_current.GetMobile()};
    BusSend<PM_PATIENT_REGISTER_VISIT>(m_busSend, &seed, &answer);
    // An empty or unchanged answer means there is no new patient: if "d1" went in and "d1" comes
    // back, the appointment stays temporary. A different value is taken as the patient id.
    if (answer.isEmpty() || answer == doctor)
        return;
    const QString id = m_current.GetId();
    CSaveWait wait(this, m_busSend);
    if (!wait.Run([&] { return BookingWeekStore::MarkRegistered(m_busSend, id, answer); })) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    // Set only after the mark is stored, so a failed wait leaves the appointment temporary here as
    // well.
    m_current.SetPatient(answer);
    BookingChanges::Announce(m_busSend, NET_BOOKING_CHANGED, m_current.GetId(), m_current.GetBegin());
}

void CKvBookingForm::OnDoctorFilter()
{
    const QString doctor = m_doctorFilter->currentData().toString();
    // Choosing all doctors leaves the doctor in the entry panel as it is.
    if (!doctor.isEmpty())
        SelectDoctor(m_doctor, doctor);
    // Called directly because Reload would put the current patient before the filter under
    // bSwitch.
    LoadAppointments();
}

void CKvBookingForm::OnPrecision()
{
    // A reference, so the assignment below changes the module's own options. They are saved only
    // when the value differs, which keeps the first call from OnInitialUpdate from writing an
    // unchanged one.
    BookingOptions &options = m_module.Options();
    const int precision = Precision();
    if (precision != options.precision) {
        options.precision = precision;
        m_module.SaveBookingOptions();
    }
    Reload();
}

// Takes the day as it comes: OnDatePicked aligns it first, and the week buttons move by seven
// days, which keeps the weekday.
void CKvBookingForm::SetFirstDay(const QDate &day)
{
    if (!day.isValid())
        return;
    m_firstDay = QDateTime(day, QTime(m_module.Options().bookingBegin, 0));
    const QSignalBlocker blocker(m_datePick);
    m_datePick->setDate(day);
    // The header reads m_firstDay, so it follows the assignment above.
    FillHeader();
    Reload();
}

void CKvBookingForm::OnPrevWeek()
{
    SetFirstDay(m_firstDay.date().addDays(-7));
}

void CKvBookingForm::OnNextWeek()
{
    SetFirstDay(m_firstDay.date().addDays(7));
}

void CKvBookingForm::OnDatePicked(const QDate &date)
{
    // Aligning may give an earlier day than the one picked; SetFirstDay then puts that first day
    // into the date field.
    if (date.isValid() && date != m_firstDay.date())
        SetFirstDay(AlignWeekStart(date, m_module.Options().bTodayFirst));
}

void CKvBookingForm::OnPhrase(int index)
{
    BookingBus::AppendPhrase(m_phrases, index, m_note);
}

void CKvBookingForm::OnNetRecord(const NET_RECORD *record)
{
    if (!record)
        return;
    QDateTime when;
    switch (NetEventCode(record->flags)) {
    case NET_BOOKING_ADDED:
    case NET_PATIENT_REGISTRATION_CHANGED:
        when = HostNow(m_busSend);
        break;
    case NET_BOOKING_CHANGED:
    case NET_BOOKING_DELETED:
        // The time follows an id field of fixed size, so the record must be longer than that
        // field. qstrnlen stops at the end of the record if the text has no closing zero.
        if (record->data && record->len > NET_ID_FIELD_SIZE) {
            const char *text = static_cast<const char *>(record->data) + NET_ID_FIELD_SIZE;
            when = QDateTime::fromString(QString::fromUtf8(text, int(qstrnlen(text, record->len - NET_ID_FIELD_SIZE))), kBookingFormDateTime);
        }
        break;
    default:
        return;
    }
    // A record too short to hold a time, or with one that does not parse, ends here without a
    // reload.
    if (!when.isValid())
        return;
    // Counted in calendar days: 0 is the first column and 6 the last, while -1 and 7 belong to the
    // neighbouring weeks and cause no reload.
    const qint64 days = m_firstDay.date().daysTo(when.date());
    if (days >= 0 && days <= 6)
        Reload();
}
