// The patient-free booking dialog; see cdlgbooking2.h.
#include "cdlgbooking2.h"

#include "bookingchanges.h"
#include "bookingmodule.h"
#include "bookingrecord.h"
#include "bookingtimes.h"

#include "bookingstore.h"
#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "lurovin.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"
#include "workername.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kBookingDlgRightBook = 801;
// With this right FillDoctors offers at most the user himself.
constexpr int kBookingDlgRightOwnOnly = 807;
const char kBookingDlgDateTime[] = "yyyy-MM-dd HH:mm:ss";

} // namespace

// The item is held by reference and must outlive the dialog; accept writes to it after a
// successful save. The controls have to exist before FillDoctors and the values below use them.
CDlgBooking2::CDlgBooking2(CBookingModule &module, _BOOKING_ITEM &item, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_busSend(module.BusSend())
    , m_item(item)
{
    BuildControls();
    FillDoctors();
    // The kinds are shown in a label and can't be changed here; accept stores the same item.kind.
    m_items->setText(m_module.ItemCache().Names(item.kind));
    m_date->setDate(item.begin.date());
    m_start->setTime(item.begin.time());
    m_end->setTime(item.end.time());
    // Works out the length from the chart's range before any handler is connected: 09:00 to 09:40
    // shows 40.
    BookingTimes::OnEndChanged({m_start, m_end, m_length});
    // Connected last, so that the date and times set above run no handler.
    BookingTimes::Connect({m_start, m_end, m_length});
}

void CDlgBooking2::BuildControls()
{
    setWindowTitle(QStringLiteral("患者无关预约"));
    auto *doctorsBox = new QWidget;
    doctorsBox->setFixedSize(175, 300);
    // Row 0 is the heading; the doctors start at row 1, with the tick in column 0 and the name in
    // column 1.
    m_doctors = new CGridCtrl(1, 2, 1, 0);
    m_doctors->Create(QRect(0, 0, 175, 300), doctorsBox, 2000);
    m_doctors->setObjectName(QStringLiteral("doctors"));
    m_items = new QLabel;
    m_items->setObjectName(QStringLiteral("items"));
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_start = new QTimeEdit;
    m_start->setObjectName(QStringLiteral("start"));
    m_end = new QTimeEdit;
    m_end->setObjectName(QStringLiteral("end"));
    for (QTimeEdit *time : {m_start, m_end})
        time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_length = new QLineEdit;
    m_length->setObjectName(QStringLiteral("length"));

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("医生列表")));
    left->addWidget(doctorsBox);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(m_start);
    timeRow->addWidget(new QLabel(QStringLiteral("—")));
    timeRow->addWidget(m_end);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_length);
    lengthRow->addWidget(new QLabel(QStringLiteral("分钟")));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("预约事项："), m_items);
    form->addRow(QStringLiteral("预约日期"), m_date);
    form->addRow(QStringLiteral("预约时间"), timeRow);
    form->addRow(QStringLiteral("预约时长"), lengthRow);
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &CDlgBooking2::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgBooking2::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
}

void CDlgBooking2::FillDoctors()
{
    m_doctors->SetEditable(false);
    m_doctors->SetHeaderSort(true);
    m_doctors->SetListMode(true);
    m_doctors->SetColumnWidth(0, 30);
    m_doctors->SetColumnWidth(1, 135);
    m_doctors->SetItemText(0, 1, QStringLiteral("医生"));
    const unsigned headerFormat = GridFormat::Left | GridFormat::VCenter | GridFormat::SingleLine;
    m_doctors->SetItemFormat(0, 0, headerFormat);
    m_doctors->SetItemFormat(0, 1, headerFormat);
    WORKER_LIST doctors;
    // A user limited to his own bookings gets a list of himself, and an empty one when he isn't a
    // doctor. All others get the active doctors.
    if (CheckRight(m_busSend, kBookingDlgRightOwnOnly, false)) {
        QString user;
        BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
        int32_t sort = 0;
        // The bus gets a bare pointer into these bytes, so they are kept in a variable for the
        // length of the call.
        const QByteArray id = user.toUtf8();
        BusSend<PM_STAFF_GET_SORT>(m_busSend, id.constData(), &sort);
        // sort is a set of bits, so a worker who has other roles besides doctor still passes.
        if (sort & WORKER_SORT_DOCTOR)
            doctors.push_back({user, GetWorkerName(m_busSend, user)});
    } else {
        BusSend<PM_STAFF_LIST_ACTIVE>(m_busSend, WORKER_SORT_DOCTOR, &doctors);
    }
    bool ticked = false;
    for (const WORKER_ITEM &doctor : doctors) {
        const int row = m_doctors->InsertRow(QString());
        auto *check = m_doctors->SetCellType<CGridCellCheck>(row, 0);
        // The id sits in the name of the cell in column 1, and accept reads it back from there;
        // the two must use the same column.
        m_doctors->SetCellName(row, 1, doctor.id);
        m_doctors->SetItemText(row, 1, doctor.name);
        m_doctors->SetRowHeight(row, 26);
        // The doctor whose chart row was used starts ticked. Only the first match is, so an id
        // listed twice doesn't book him twice unless the user ticks the other row.
        if (!ticked && doctor.id == m_item.rowId) {
            check->SetCheck(true);
            ticked = true;
        }
    }
    m_doctors->Refresh();
}

// All the doctors' rows are stored together or none, and announced only
// once stored, so a second OK after a failure books nobody twice.
void CDlgBooking2::accept()
{
    if (!CheckRight(m_busSend, kBookingDlgRightBook, true))
        return;
    const QString date = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString begin = date + QLatin1Char(' ') + m_start->time().toString(QStringLiteral("HH:mm:ss"));
    const QString end = date + QLatin1Char(' ') + m_end->time().toString(QStringLiteral("HH:mm:ss"));
    // Both times lie on the one chosen date, so an end past midnight gives a negative span and is
    // refused like one under 60 seconds.
    if (m_start->time().secsTo(m_end->time()) < 60) {
        ShowMessageBox(QStringLiteral("结束时间比开始时间至少迟一分钟！"), windowTitle());
        return;
    }
    const QString names = m_module.ItemCache().Names(m_item.kind);
    QString user;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &user);
    const QDateTime now = HostNow(m_busSend);
    // Built afresh at each OK, so nothing from a failed attempt is carried into the next.
    CBookingRecord record;
    // The patient stays empty and the items' names take the place of the patient's name, which is
    // also what the chart shows as the title.
    record.SetPatient(QString());
    record.SetAim(m_item.kind);
    record.SetName(names);
    record.SetDate(date);
    record.SetBegin(begin);
    record.SetEnd(end);
    record.SetOperator(user);
    record.SetTimeMark(now.toString(QString::fromUtf8(kBookingDlgDateTime)));
    // Becomes true only when the chart's own item received one of the stored rows; storing for
    // other doctors alone leaves it false.
    m_saved = false;

    QStringList doctors;
    for (int row = 1; row < m_doctors->GetRowCount(); ++row) {
        const auto *check = m_doctors->GetCellAs<CGridCellCheck>(row, 0);
        if (check && check->GetCheck())
            doctors << m_doctors->GetCellName(row, 1);
    }
    QStringList ids;
    // The dialog stays painted while the save waits for the server.
    CSaveWait wait(this, m_busSend);
    const BookingStore::Result result = wait.RunFor<BookingStore::Result>(
        [this, &record, &doctors, &ids] { return BookingStore::InsertForDoctors(m_busSend, record, doctors, &ids); },
        {BookingStore::Result::Failed, BookingStore::Result::NoConnection});
    // On any failure the dialog stays open, the chart item is untouched and nothing is announced.
    // GoneText explains a doctor who is gone; the other results fall back to the text of the wait.
    if (result != BookingStore::Result::Done) {
        const char *gone = BookingStore::GoneText(result);
        ShowMessageBox(gone ? QString::fromUtf8(gone) : wait.FailureText(), windowTitle());
        return;
    }
    // The ids come in the doctors' order, so ids[i] is the row of doctors[i]. With A, B and C
    // ticked and the chart row being B, the item takes ids[1].
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (doctors[i] == m_item.rowId) {
            m_item.id = ids[i];
            m_item.patientId.clear();
            m_item.title = names;
            m_item.begin = CLurovin::ParseDateTime(begin);
            m_item.end = CLurovin::ParseDateTime(end);
            m_saved = true;
        }
        // Each stored row is announced, the chart item's own included; for the other doctors' rows
        // this is the only notice given here.
        BookingChanges::Announce(m_busSend, NET_BOOKING_ADDED, ids[i], begin);
    }
    QDialog::accept();
}
