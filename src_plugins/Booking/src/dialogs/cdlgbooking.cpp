// The booking dialog: filling it from the record and the other modules,
// the length and time handlers, and the save with its broadcast and logs.
#include "cdlgbooking.h"

#include "asktext.h"
#include "bookingbus.h"
#include "bookingchanges.h"
#include "bookingmodule.h"
#include "bookingstore.h"
#include "bookingtimes.h"

#include "checkright.h"
#include "columnlimits.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "lurovin.h"
#include "messagebox.h"
#include "pindlow.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// accept asks for this right before it looks at any control.
constexpr int kRightBook = 801;
constexpr int kPhraseClass = 25;
// Compared with the upper 16 bits of a domain's kind in FillBranches.
constexpr int kBranchType = 4;
constexpr int kHiddenBit = 1;
constexpr int kMovedToBranch = 4;   // state of a row the head office wrote
// Begin and end are written and parsed with this one format; a change must keep both directions in
// step, or Init can't read back the times of stored rows.
const char kDateTime[] = "yyyy-MM-dd HH:mm:ss";

} // namespace

// The id is drawn here, before Init runs, so the record carries it through each save attempt.
// m_new keeps its default of true, which makes Init skip the load.
CDlgBooking::CDlgBooking(CBookingModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
{
    BuildControls();
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    m_record.SetId(id);
}

// Only the id is set here. With m_new false, Init loads the other fields before it fills a
// control.
CDlgBooking::CDlgBooking(CBookingModule &module, const QString &appointmentId, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_new(false)
{
    BuildControls();
    m_record.SetId(appointmentId);
}

// Delegates to the constructor for a new appointment, which draws the id. The flag is read later
// by FillPatient: it keeps the current patient out of the record and locks the choice of patient
// kind.
CDlgBooking::CDlgBooking(CBookingModule &module, bool temporary, const QString &mobile, QWidget *parent)
    : CDlgBooking(module, parent)
{
    m_temporary = temporary;
    m_record.SetMobile(mobile);
}

CDlgBooking::CDlgBooking(CBookingModule &module, _BOOKING_ITEM *item, const QString &branch, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_new(item->id.isEmpty())
    , m_chartItem(item)
{
    BuildControls();
    // A stored item hands over its id alone; the time range and kinds come from the database in
    // Init, not from the chart.
    if (!m_new) {
        m_record.SetId(item->id);
        return;
    }
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    // m_new was already taken from the empty id in the initializer list, so filling the id in now
    // doesn't turn this into an edit.
    item->id = id;
    m_record.SetId(id);
    m_record.SetDoctor(item->rowId);
    // A date that isn't empty also tells Init that the record holds a time range to show; without
    // it Init would keep the current time and clear the length.
    m_record.SetDate(item->begin.toString(QStringLiteral("yyyy-MM-dd")));
    m_record.SetBegin(item->begin.toString(QString::fromUtf8(kDateTime)));
    m_record.SetEnd(item->end.toString(QString::fromUtf8(kDateTime)));
    m_record.SetAim(item->kind);
    // Set before Init, so that FillBranches finds this branch and preselects it.
    if (!branch.isEmpty())
        m_record.SetSection(branch);
}

// Creates and lays out the controls without any record data. The signals are connected last, after
// the starting date and times are set, so those first values run no handler; the values Init sets
// later do.
void CDlgBooking::BuildControls()
{
    setWindowTitle(QStringLiteral("患者预约"));
    auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    m_registered = new QRadioButton(QStringLiteral("已有患者预约"));
    m_casual = new QRadioButton(QStringLiteral("临时患者预约"));
    named(m_registered, "registered");
    named(m_casual, "casual");
    m_search = new CPindlow;
    m_search->setFixedHeight(20);
    named(m_search, "patientSearch");
    m_name = new QLineEdit;
    named(m_name, "name");
    m_mobile = new QLineEdit;
    named(m_mobile, "mobile");
    // These two edits are held to their columns' limits while typing; the joined items have no
    // edit of their own and are measured in accept.
    CColumnLimits::Apply(m_busSend, QStringLiteral("booking"), {std::pair{m_name, "name"}, std::pair{m_mobile, "mobile"}});
    m_doctor = new QComboBox;
    named(m_doctor, "doctor");
    m_branchLabel = new QLabel(QStringLiteral("预约门店"));
    m_branch = new QComboBox;
    named(m_branch, "branch");
    m_date = new QDateEdit;
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    named(m_date, "date");
    m_start = new QTimeEdit;
    m_end = new QTimeEdit;
    for (QTimeEdit *time : {m_start, m_end})
        time->setDisplayFormat(QStringLiteral("HH:mm"));
    named(m_start, "start");
    named(m_end, "end");
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    // The seconds are dropped because the edits show only HH:mm while accept stores HH:mm:ss:
    // 14:37:52 becomes 14:37:00.
    m_start->setTime(QTime(now.time().hour(), now.time().minute()));
    // Start and end begin equal, a span of 0 that accept refuses, so a length, an end or an item
    // has to be chosen first.
    m_end->setTime(m_start->time());
    m_length = new QLineEdit;
    named(m_length, "length");
    m_phrases = new QComboBox;
    named(m_phrases, "phrases");
    m_note = new QPlainTextEdit;
    named(m_note, "note");
    m_confirmed = new QCheckBox(QStringLiteral("本预约已确认过"));
    named(m_confirmed, "confirmed");

    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(new QLabel(QStringLiteral("分钟")));
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_start);
    timeRow->addWidget(new QLabel(QStringLiteral("—")));
    timeRow->addWidget(m_end);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(m_registered);
    kinds->addWidget(m_casual);
    auto *form = new QFormLayout;
    form->addRow(kinds);
    form->addRow(new QLabel(QStringLiteral("快捷查询其他患者")));
    form->addRow(m_search);
    form->addRow(QStringLiteral("预约患者"), m_name);
    form->addRow(QStringLiteral("患者手机"), m_mobile);
    form->addRow(QStringLiteral("预约医生"), m_doctor);
    form->addRow(m_branchLabel, m_branch);
    form->addRow(QStringLiteral("预约日期"), m_date);
    form->addRow(QStringLiteral("预约时间"), timeRow);
    form->addRow(QStringLiteral("预约时长"), lengthRow);
    form->addRow(QStringLiteral("预约备注"), m_phrases);
    form->addRow(m_note);
    form->addRow(m_confirmed);
    // The branch row stays hidden unless Init finds the head office and calls FillBranches.
    m_branchLabel->hide();
    m_branch->hide();

    // The item grid fills the column under its label down to the buttons.
    auto *itemsBox = new QWidget;
    itemsBox->setFixedSize(175, 300);
    // Row 0 holds the headings, which is why the loops over the items start at row 1.
    m_items = new CGridCtrl(1, 3, 1, 0);
    m_items->Create(QRect(0, 0, 175, 300), itemsBox, 2000);
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &CDlgBooking::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgBooking::reject);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("预约事项")));
    right->addWidget(itemsBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(right);

    connect(m_search, &CPindlow::pindlowSelect, this, [this](int, const QString &value) { OnPatientPicked(value); });
    // clicked comes from the user, not from setChecked. FillPatient can therefore set the buttons
    // without running OnPatientKindChanged, which would replace the record's patient.
    connect(m_registered, &QRadioButton::clicked, this, &CDlgBooking::OnPatientKindChanged);
    connect(m_casual, &QRadioButton::clicked, this, &CDlgBooking::OnPatientKindChanged);
    // activated isn't sent when the index is set in code, so FillBranches calls OnBranchChanged
    // itself.
    connect(m_branch, &QComboBox::activated, this, &CDlgBooking::OnBranchChanged);
    connect(m_length, &QLineEdit::textChanged, this, &CDlgBooking::OnLengthChanged);
    connect(m_start, &QTimeEdit::timeChanged, this, &CDlgBooking::OnStartChanged);
    connect(m_end, &QTimeEdit::timeChanged, this, &CDlgBooking::OnEndChanged);
    // activated is sent even when the same entry is chosen again, so a phrase can be added more
    // than once. It goes after the text already in the note.
    connect(m_phrases, &QComboBox::activated, this, [this](int index) {
        m_note->setPlainText(m_note->toPlainText() + m_phrases->itemText(index));
        m_note->setFocus();
        // setPlainText puts the cursor at the start; moving it to the end lets the user type on
        // after the phrase.
        m_note->moveCursor(QTextCursor::End);
    });
    connect(m_items, &CGridCtrl::notify, this, [this](const NM_GRIDVIEW &nm) {
        // Events on the heading row change no tick and are left out.
        if (nm.code == GVN_SELCHANGING && nm.iRow > 0)
            OnItemsChanged();
    });
}

bool CDlgBooking::IsHeadOffice()
{
    int32_t headOffice = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice != 0;
}

// 0 equals QDialog::Rejected, so a caller that tests for acceptance treats a dialog that could not
// open like a cancelled one.
int CDlgBooking::Run()
{
    return Init() ? exec() : 0;
}

// The order matters: the load comes before everything that reads the record, the doctor list
// before SelectDoctor, and the item rows before their ticks. The times come last, because the
// length is worked out from them.
bool CDlgBooking::Init()
{
    if (!m_new) {
        const BookingStore::Result loaded = BookingStore::Load(m_busSend, m_record.GetId(), m_record);
        // Without a connection Init ends here but still lets the dialog open, with its lists
        // unfilled; only a failed read keeps it shut.
        if (loaded == BookingStore::Result::NoConnection)
            return true;
        if (loaded == BookingStore::Result::Failed) {
            ShowMessageBox(QStringLiteral("无法加载该预约记录！"), windowTitle());
            return false;
        }
    }
    // Kept apart from the record because accept overwrites the section there. After a failed save,
    // a second OK must still know which branch the stored row belongs to.
    m_loadedSection = m_record.GetSection();
    TERM_LIST phrases;
    BusSend<PM_TERM_LIST>(m_busSend, kPhraseClass, &phrases);
    for (const TERM_ITEM *phrase : phrases)
        m_phrases->addItem(phrase->name);
    // Qt selects the first entry added to an empty combo box; -1 shows that no phrase has been
    // chosen.
    m_phrases->setCurrentIndex(-1);

    // Asked once and kept, so that accept demands a branch exactly when the branch row was shown.
    m_headOffice = IsHeadOffice();
    if (m_headOffice) {
        FillBranches();
    } else {
        WORKER_LIST workers;
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &workers);
        FillDoctors(std::move(workers));
    }
    FillItems();
    CPindlow *quickSearch = nullptr;
    BusSend<PM_PATIENT_GET_QUICK_SEARCH>(m_busSend, 0, &quickSearch);
    if (quickSearch)
        m_search->Assign(quickSearch);
    FillPatient();

    // The record's own doctor wins; LastDoctor is asked only when it has none. A doctor missing
    // from the list leaves nothing selected.
    QString doctor = m_record.GetDoctor();
    if (doctor.isEmpty())
        doctor = BookingBus::LastDoctor(m_busSend);
    SelectDoctor(doctor);

    // The tags are stored with a closing semicolon each: "A;B;" splits into "A", "B" and an empty
    // tail. Counting 2 semicolons and taking 2 parts drops that tail.
    for (const QString &tag : m_record.GetAim().split(QLatin1Char(';')).mid(0, m_record.GetAim().count(QLatin1Char(';')))) {
        for (int row = 1; row < m_items->GetRowCount(); ++row) {
            if (m_items->GetCellName(row, 0) == tag)
                m_items->GetCellAs<CGridCellCheck>(row, 0)->SetCheck(true);
        }
    }
    if (!m_record.GetDate().isEmpty()) {
        m_confirmed->setChecked(m_record.GetConfirmed() != 0);
        m_note->setPlainText(m_record.GetNote());
        const QDateTime begin = QDateTime::fromString(m_record.GetBegin(), QString::fromUtf8(kDateTime));
        const QDateTime end = QDateTime::fromString(m_record.GetEnd(), QString::fromUtf8(kDateTime));
        const QDate date = QDate::fromString(m_record.GetDate(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            m_date->setDate(date);
        // A time that can't be parsed leaves the current time from BuildControls in place.
        if (begin.isValid())
            m_start->setTime(begin.time());
        if (end.isValid())
            m_end->setTime(end.time());
        // Called directly because an end equal to the one already shown sends no signal. A range
        // of 09:00 to 09:30 puts 30 into the length.
        OnEndChanged();
    } else {
        m_length->clear();
    }
    return true;
}

void CDlgBooking::FillBranches()
{
    m_branchLabel->show();
    m_branch->show();
    DOMAIN_LIST *domains = nullptr;
    BusSend<PM_ORG_GET_DOMAINS>(m_busSend, 0, &domains);
    if (domains) {
        for (DOMAIN_ITEM *domain : *domains) {
            // The type sits above the low 16 bits: a kind of 0x40002 shifted right by 16 gives 4
            // and is listed, unless its attribute has the hidden bit. An attribute of 3 has it,
            // since 3 & 1 is 1.
            if ((domain->kind >> 16) == kBranchType && !(domain->attribute & kHiddenBit))
                m_branch->addItem(domain->name, domain->id);
        }
    }
    const int section = m_branch->findData(m_record.GetSection());
    // A section not in the list falls back to the first branch, and an empty list to -1, which
    // accept refuses.
    m_branch->setCurrentIndex(section >= 0 ? section : (m_branch->count() > 0 ? 0 : -1));
    OnBranchChanged();
}

void CDlgBooking::OnBranchChanged()
{
    if (m_branch->currentIndex() < 0)
        return;
    // The query holds a bare pointer into these bytes, so they need a variable that outlives the
    // call; a temporary would be gone before the bus reads it.
    const QByteArray branch = m_branch->currentData().toString().toUtf8();
    const STAFF_DOMAIN_QUERY query{branch.constData(), WORKER_SORT_DOCTOR};
    WORKER_LIST workers;
    BusSend<PM_STAFF_LIST_BY_DOMAIN>(m_busSend, &query, &workers);
    FillDoctors(std::move(workers));
}

void CDlgBooking::FillDoctors(WORKER_LIST workers)
{
    m_doctor->clear();
    // The loop below must read the member, since the parameter has been moved from.
    m_workers = std::move(workers);
    for (const WORKER_ITEM &worker : m_workers)
        m_doctor->addItem(worker.name, worker.id);
    // Adding entries would leave the first doctor selected. With -1 the user has to choose, also
    // after a change of branch, and nobody is booked by accident.
    m_doctor->setCurrentIndex(-1);
}

void CDlgBooking::SelectDoctor(const QString &workerId)
{
    // An id that isn't in the list gives -1 from findData, so it clears the selection rather than
    // keeping the previous doctor.
    m_doctor->setCurrentIndex(workerId.isEmpty() ? -1 : m_doctor->findData(workerId));
}

// Rows are added without emptying the grid first, so this must run once per dialog; a second run
// would list each item twice.
void CDlgBooking::FillItems()
{
    m_items->SetEditable(false);
    m_items->SetHeaderSort(true);
    m_items->SetSingleRowSelection(false);
    m_items->SetListMode(true);
    m_items->SetColumnWidth(0, 30);
    m_items->SetColumnWidth(1, 70);
    m_items->SetColumnWidth(2, 65);
    m_items->SetItemText(0, 1, QStringLiteral("名称"));
    m_items->SetItemText(0, 2, QStringLiteral("默认时长"));
    for (const BookingItemType &item : m_module.ItemCache().Items(true)) {
        if (item.type == 1)
            continue;
        const int row = m_items->InsertRow(QString());
        m_items->SetCellType<CGridCellCheck>(row, 0);
        // The tag is the key of the row: Init finds the row to tick by it, and accept joins the
        // tags of the ticked rows into the aim.
        m_items->SetCellName(row, 0, item.tag);
        m_items->SetItemText(row, 1, item.name);
        m_items->SetItemText(row, 2, QString::number(item.defLong));
        // The length is kept as a number beside its text, so OnItemsChanged can add it up without
        // parsing.
        m_items->SetItemData(row, 2, item.defLong);
        m_items->SetRowHeight(row, 26);
    }
    m_items->Refresh();
}

// Decides whose name and mobile are shown and, for a new appointment, which patient the record
// gets. An empty id and "0" both stand for a patient without a record, so the tests below look for
// an id longer than one character.
void CDlgBooking::FillPatient()
{
    const QString patient = m_record.GetPatient();
    if (!patient.isEmpty()) {
        const QString name = AskText<PM_PATIENT_GET_NAME>(m_busSend, patient);
        // The name the patient has now is preferred to the one stored with the appointment, which
        // serves when the lookup gives nothing.
        m_name->setText(name.isEmpty() ? m_record.GetName() : name);
    } else if (!m_new || m_temporary) {
        m_name->setText(m_record.GetName());
    } else {
        PATIENT_ID_NAME current;
        BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
        m_record.SetPatient(current.id);
        m_name->setText(current.name);
    }
    QString mobile = m_record.GetMobile();
    // A mobile already in the record is kept; the lookup is made only for a registered patient.
    if (mobile.isEmpty() && m_record.GetPatient().size() > 1)
        mobile = AskText<PM_PATIENT_GET_MOBILE>(m_busSend, m_record.GetPatient());
    m_mobile->setText(mobile);
    const bool casual = m_record.GetPatient().size() < 2;
    m_casual->setChecked(casual);
    m_registered->setChecked(!casual);
    // A registered patient's name can't be typed over, since it has to match the id in the record;
    // another patient comes in through the search.
    m_name->setReadOnly(!casual);
    m_search->setEnabled(!casual);
    if (m_temporary) {
        m_registered->setEnabled(false);
        m_casual->setEnabled(false);
    }
}

void CDlgBooking::OnPatientKindChanged()
{
    m_search->setEnabled(m_registered->isChecked());
    if (m_registered->isChecked()) {
        m_name->setReadOnly(true);
        PATIENT_ID_NAME current;
        BusSend<PM_PATIENT_GET_CURRENT>(m_busSend, 0, &current);
        m_record.SetPatient(current.id);
        m_name->setText(current.name);
        // Without a current patient the record's patient is emptied, while the mobile and doctor
        // stay as they were.
        if (!current.id.isEmpty()) {
            m_mobile->setText(AskText<PM_PATIENT_GET_MOBILE>(m_busSend, current.id));
            SelectDoctor(BookingBus::LastDoctor(m_busSend));
        }
        return;
    }
    m_name->setReadOnly(false);
    m_name->clear();
    m_mobile->clear();
    // From here on the record no longer points to the patient shown before; the name and mobile
    // have to be typed.
    m_record.SetPatient(QStringLiteral("0"));
}

void CDlgBooking::OnPatientPicked(const QString &patientId)
{
    const QString name = AskText<PM_PATIENT_GET_NAME>(m_busSend, patientId);
    // An empty name is the sign of an unknown patient. Returning before the record is touched
    // keeps the earlier patient, name and mobile together.
    if (name.isEmpty()) {
        ShowMessageBox(QString::fromUtf8(SystemText::kPatientNotFound), windowTitle());
        return;
    }
    m_record.SetPatient(patientId);
    m_name->setText(name);
    m_mobile->setText(AskText<PM_PATIENT_GET_MOBILE>(m_busSend, patientId));
}

// Each dialog keeps its own last total, so a second dialog with the same
// items still gets its length.
void CDlgBooking::OnItemsChanged()
{
    int total = 0;
    for (int row = 1; row < m_items->GetRowCount(); ++row) {
        const auto *check = m_items->GetCellAs<CGridCellCheck>(row, 0);
        // Items of 30 and 20 minutes give 50. Writing that into the length sends textChanged,
        // which moves the end to 50 minutes after the start.
        if (check && check->GetCheck())
            total += int(m_items->GetItemData(row, 2));
    }
    // An unchanged total leaves the length alone, so one typed by hand isn't overwritten.
    if (total == m_lastTotal)
        return;
    m_lastTotal = total;
    m_length->setText(QString::number(total));
}

void CDlgBooking::OnLengthChanged()
{
    BookingTimes::OnLengthChanged({m_start, m_end, m_length});
}

void CDlgBooking::OnStartChanged()
{
    // A moved start keeps the length and takes the end along: a start of 10:00 with 45 minutes
    // ends at 10:45.
    OnLengthChanged();
}

void CDlgBooking::OnEndChanged()
{
    BookingTimes::OnEndChanged({m_start, m_end, m_length});
}

// Passes ok through, so that each check in accept can show its message and stop in one condition.
bool CDlgBooking::Check(bool ok, const char *message)
{
    if (!ok)
        ShowMessageBox(QString::fromUtf8(message), windowTitle());
    return ok;
}

// The record is filled while the checks run, so a refused OK may leave it partly updated; the next
// OK sets those fields again from the controls. Storing comes next, and the chart item and the
// announcement follow only a stored row.
void CDlgBooking::accept()
{
    if (!CheckRight(m_busSend, kRightBook, true))
        return;
    if (!Check(!m_name->text().isEmpty(), "请输入患者姓名！"))
        return;
    m_record.SetName(m_name->text());
    // Covers a temporary caller too: FillPatient left that record's patient empty, and no click on
    // the buttons has set "0".
    if (m_casual->isChecked())
        m_record.SetPatient(QStringLiteral("0"));
    if (!Check(m_doctor->currentIndex() >= 0, "请选择一个医生！"))
        return;
    m_record.SetDoctor(m_doctor->currentData().toString());
    QString movedFrom;
    if (m_headOffice) {
        if (!Check(m_branch->currentIndex() >= 0, "请选择门店！"))
            return;
        const QString branch = m_branch->currentData().toString();
        // Loaded from A and saved to B gives movedFrom A, and so a deletion line for A. The same
        // branch, or no loaded one, leaves it empty.
        if (branch != m_loadedSection)
            movedFrom = m_loadedSection;
        m_record.SetSection(branch);
        m_record.SetState(kMovedToBranch);
    }
    const QString previousBegin = m_record.GetBegin();
    const QString date = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    m_record.SetNote(m_note->toPlainText());
    m_record.SetMobile(m_mobile->text());
    m_record.SetDate(date);
    m_record.SetBegin(date + QLatin1Char(' ') + m_start->time().toString(QStringLiteral("HH:mm:ss")));
    m_record.SetEnd(date + QLatin1Char(' ') + m_end->time().toString(QStringLiteral("HH:mm:ss")));
    // 09:00 to 09:01 is 60 seconds and passes. Both times share one date, so an end past midnight
    // counts as earlier and is refused.
    if (!Check(m_start->time().secsTo(m_end->time()) >= 60, "结束时间比开始时间至少迟一分钟！"))
        return;
    m_record.SetConfirmed(m_confirmed->isChecked() ? 1 : 0);
    QString aim;
    for (int row = 1; row < m_items->GetRowCount(); ++row) {
        const auto *check = m_items->GetCellAs<CGridCellCheck>(row, 0);
        // Each tag gets its semicolon, the last one too; the reading in Init counts on it.
        if (check && check->GetCheck())
            aim += m_items->GetCellName(row, 0) + QLatin1Char(';');
    }
    // The ticked items are joined: too many for the column are refused here, before anything is stored.
    if (const int room = CColumnLimits::MaxLengthOnBus(m_busSend, QStringLiteral("booking"), QStringLiteral("aim"));
        room > 0 && aim.size() > room) {
        ShowMessageBox(QString::fromUtf8(SystemText::kTooLong) + QStringLiteral("预约事项"), windowTitle());
        return;
    }
    m_record.SetAim(aim);
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    m_record.SetOperator(user);
    const QDateTime now = HostNow(m_busSend);
    m_record.SetTimeMark(now.toString(QString::fromUtf8(kDateTime)));

    // The log line and the announcement use the same code, so they can't disagree on added or
    // changed.
    const uint16_t code = m_new ? NET_BOOKING_ADDED : NET_BOOKING_CHANGED;
    const QString doctorName = m_doctor->currentText();
    QList<BookingStore::LogLine> lines;
    // The old branch deletes its copy only once the new one is stored.
    if (!movedFrom.isEmpty()) {
        lines.append({"删除",
                      QStringLiteral("患者：%1 时间：%2,医生：%3, 总部切换了该预约的门店，生成日志以删除原门店的预约记录！")
                          .arg(m_record.GetName(), previousBegin, doctorName),
                      NET_BOOKING_DELETED, movedFrom});
    }
    // This line names no branch; only the deletion line above carries one.
    lines.append({m_new ? "新增" : "修改",
                  QStringLiteral("患者：%1, 医生：%2,时间：%3").arg(m_record.GetName(), doctorName, m_record.GetBegin()), code,
                  QString()});

    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend, &m_record);
    const BookingStore::Result saved = wait.RunFor<BookingStore::Result>(
        [&] { return BookingStore::Save(m_busSend, m_record, m_new, lines); },
        {BookingStore::Result::Failed, BookingStore::Result::NoConnection});
    // These are the two results also handed to RunFor, and the wait object supplies their text.
    if (saved == BookingStore::Result::Failed || saved == BookingStore::Result::NoConnection)
        ShowMessageBox(wait.FailureText(), windowTitle());
    if (const char *gone = BookingStore::GoneText(saved))
        ShowMessageBox(QString::fromUtf8(gone), windowTitle());
    if (saved == BookingStore::Result::ChangedElsewhere) {
        // Changed or deleted at another desk: nothing written, announced or
        // logged; the dialog closes so that the stored appointment is shown.
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        QDialog::reject();
        return;
    }
    // After a failure or a missing patient or doctor the dialog stays open with its entries. The
    // record keeps its id and m_new its value, so another OK repeats the same insert or update.
    if (saved != BookingStore::Result::Done)
        return;

    // The chart's item is changed only now, so a failed save leaves its range and doctor as the
    // chart drew them.
    if (m_chartItem) {
        m_chartItem->id = m_record.GetId();
        m_chartItem->rowId = m_record.GetDoctor();
        m_chartItem->patientId = m_record.GetPatient();
        m_chartItem->title = m_record.GetName();
        m_chartItem->begin = CLurovin::ParseDateTime(m_record.GetBegin());
        m_chartItem->end = CLurovin::ParseDateTime(m_record.GetEnd());
        m_chartItem->kind = m_record.GetAim();
        m_chartItem->note = m_record.GetNote();
        if (m_record.GetConfirmed() == 1)
            m_chartItem->flags |= ITEM_CONFIRMED;
    }
    // Sent after the row is stored, so that a receiver who reads the appointment finds the new
    // state.
    BookingChanges::Announce(m_busSend, code, m_record.GetId(), m_record.GetBegin());
    QDialog::accept();
}
