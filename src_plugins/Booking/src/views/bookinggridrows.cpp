// See bookinggridrows.h.
#include "bookinggridrows.h"

#include "bookingchanges.h"
#include "bookinglistdata.h"

#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "hostnow.h"
#include "messagebox.h"
#include "savewait.h"
#include "systemtexts.h"

#include <QDateTime>

#include <algorithm>

namespace BookingGridRows {

namespace {

constexpr int kRightBook = 801;
constexpr int kIdField = 34;
const char kStamp[] = "yyyy-MM-dd HH:mm:ss";
const char kGridRowsTitle[] = "预约";

// A row whose column 0 has no check cell counts as unchecked.
bool Checked(CGridCtrl *grid, int row)
{
    const auto *check = grid->GetCellAs<CGridCellCheck>(row, 0);
    return check && check->GetCheck();
}

void SetChecked(CGridCtrl *grid, int row, bool checked)
{
    if (auto *check = grid->GetCellAs<CGridCellCheck>(row, 0))
        check->SetCheck(checked);
}

// The confirmation record: id, the state, the time mark with its NUL, the operator.
void Announce(PFN_BUS_SEND busSend, const QString &id, bool confirmed, const QString &timeMark, const QString &user)
{
    // The id is cut to 33 bytes so that at least one NUL ends it inside its 34 byte field. The
    // state byte then sits at offset 34 and the time mark at 35; with a mark of 19 characters its
    // NUL is at 54 and the operator starts at 55, ended only by the record's size.
    QByteArray data = id.toUtf8().left(kIdField - 1);
    data.resize(kIdField, '\0');
    data += char(confirmed ? 1 : 0);
    data += timeMark.toUtf8();
    data += '\0';
    data += user.toUtf8();
    // The record points into the local array, which is gone when this function returns.
    NET_RECORD record{NET_BOOKING_CONFIRMED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

} // namespace

BookingStore::Result StoreWaiting(QWidget *window, PFN_BUS_SEND busSend,
                                  const std::function<BookingStore::Result()> &store, const QString &title)
{
    using Result = BookingStore::Result;
    CSaveWait wait(window, busSend);
    const Result result = wait.RunFor<Result>(store, {Result::Failed, Result::NoConnection});
    // These two results get the cause the wait recorded. A result with a gone text is told below;
    // ChangedElsewhere is left to the caller, which knows whether it needs a message.
    if (result == Result::Failed || result == Result::NoConnection)
        ShowMessageBox(wait.FailureText(), title);
    if (const char *gone = BookingStore::GoneText(result))
        ShowMessageBox(QString::fromUtf8(gone), title);
    return result;
}

CGridCtrl *NewGrid(QWidget *parent, std::initializer_list<Column> columns, int count)
{
    // A negative count takes the whole list, and a count beyond its end is cut: 12 of 8 columns
    // makes 8.
    const int made = count < 0 ? int(columns.size()) : std::min(count, int(columns.size()));
    auto *grid = new CGridCtrl;
    grid->Create(QRect(0, 0, 100, 100), parent, 2000);
    ListGrid::Setup(grid, nullptr, std::span(columns.begin(), size_t(made)));
    grid->SetHeaderSort(true);
    grid->SetDefCellHeight(24);
    return grid;
}

void SetConfirmCell(CGridCtrl *grid, int row, const QString &id, int confirmed)
{
    grid->SetItemFormat(row, 0, GridFormat::Center | GridFormat::VCenter | GridFormat::SingleLine);
    grid->SetCellName(row, 0, id);
    // An existing check cell is reused, so the function can be called again for a row that is
    // already filled.
    auto *check = grid->GetCellAs<CGridCellCheck>(row, 0);
    if (!check)
        check = grid->SetCellType<CGridCellCheck>(row, 0);
    check->SetCheck(confirmed != 0);
    // The item data keeps the stored state apart from the box the user can click; ConfirmRow finds
    // a change by comparing the two.
    grid->SetItemData(row, 0, confirmed);
}

// The confirmation box and the selection of the row's patient; the panel's
// grid is handled alike.
void ConfirmRow(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int patientColumn)
{
    // Row 0 is the header, and a click outside the rows may give an index beyond either end.
    if (row < 1 || row >= grid->GetRowCount())
        return;
    const bool shown = Checked(grid, row);
    const bool stored = grid->GetItemData(row, 0) != 0;
    if (shown != stored) {
        // The right is asked for only when the box differs from the stored state. A refusal puts
        // the box back and ends here, so the row's patient is not selected either.
        if (!CheckRight(busSend, kRightBook, true)) {
            SetChecked(grid, row, stored);
            grid->Refresh();
            return;
        }
        QString user;
        BusSend<PM_USER_GET_ID>(busSend, 0, &user);
        // Taken once, so that the database row and the announcement carry the same time mark.
        const QDateTime now = HostNow(busSend);
        const QString timeMark = now.toString(QLatin1String(kStamp));
        const QString id = grid->GetCellName(row, 0);
        // A box the database did not take goes back, also without a connection.
        const BookingListData::Result saved = StoreWaiting(
            grid, busSend, [&] { return BookingListData::SetConfirmed(busSend, id, shown ? 1 : 0, timeMark, user); },
            QString::fromUtf8(kGridRowsTitle));
        if (saved != BookingListData::Result::Done) {
            SetChecked(grid, row, stored);
            grid->Refresh();
        }
        // Without a connection or after a failed statement nothing more is sent. Any other refusal
        // has put the box back too, but the row's patient is still selected below.
        if (saved == BookingListData::Result::NoConnection || saved == BookingListData::Result::Failed)
            return;
        if (saved == BookingListData::Result::Done)
            Announce(busSend, id, shown, timeMark, user);
    }
    // Held in a local because the message gets a bare pointer into these bytes.
    const QByteArray patient = grid->GetCellName(row, patientColumn).toUtf8();
    if (!patient.isEmpty())
        BusSend<PM_PATIENT_SELECT>(busSend, patient.constData(), 0);
}

// Registers the row's patient; a temporary patient becomes a new patient
// with the row's name and mobile. The new patient's id, or empty.
QString RegisterRowVisit(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int nameColumn, int mobileColumn,
                         int patientColumn)
{
    QString patient;
    // An id longer than one character belongs to a registered patient. No seed is sent for him and
    // the reply is dropped, so the empty result tells the caller that there is no new patient to
    // store.
    if (grid->GetCellName(row, patientColumn).size() > 1) {
        BusSend<PM_PATIENT_REGISTER_VISIT>(busSend, 0, &patient);
        return QString();
    }
    const NEW_PATIENT_SEED seed{grid->GetItemText(row, nameColumn), grid->GetItemText(row, mobileColumn)};
    BusSend<PM_PATIENT_REGISTER_VISIT>(busSend, &seed, &patient);
    return patient;
}

// The new patient goes into the appointment; only a stored change is
// shown and announced.
bool StoreArrivedPatient(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int patientColumn, const QString &patient,
                         const QString &beginText)
{
    const QString id = grid->GetCellName(row, 0);
    const BookingListData::Result stored = StoreWaiting(
        grid, busSend, [&] { return BookingListData::SetArrivedPatient(busSend, id, patient); },
        QString::fromUtf8(kGridRowsTitle));
    // StoreWaiting has already shown a message for each of these, so a second one would only
    // repeat it.
    if (stored == BookingListData::Result::NoConnection || stored == BookingListData::Result::Failed
        || BookingStore::GoneText(stored))
        return false;
    if (stored != BookingListData::Result::Done) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString::fromUtf8(kGridRowsTitle));
        return false;
    }
    // Set only after the store succeeded; from then on RegisterRowVisit sees a registered patient
    // in this row.
    grid->SetCellName(row, patientColumn, patient);
    QString begin;
    // The first 16 characters are the date, hour and minute: "2024-05-01 09:30-10:00" gives
    // "2024-05-01 09:30:00". A shorter text has no full begin, so the host's present time is
    // announced instead.
    if (beginText.size() >= 16) {
        begin = beginText.left(16) + QStringLiteral(":00");
    } else {
        const QDateTime now = HostNow(busSend);
        begin = now.toString(QLatin1String(kStamp));
    }
    BookingChanges::Announce(busSend, NET_BOOKING_CHANGED, id, begin);
    return true;
}

} // namespace BookingGridRows
