// The appointment list view's commands, its chart's notices and the change
// records of the workstations.
#include "cformbookinglist.h"

#include "bookingbus.h"
#include "bookingchanges.h"
#include "bookinggridrows.h"
#include "bookinglistdata.h"
#include "bookingmodule.h"
#include "bookingrecord.h"
#include "cdlgbooking.h"
#include "cdlgbooking2.h"
#include "cformnoarrival.h"
#include "cchildframe.h"

#include "checkright.h"
#include "gridcellcheck.h"
#include "gridctrl.h"
#include "lurovin.h"
#include "messagebox.h"
#include "systemtexts.h"
#include "workername.h"

#include <cstring>

namespace {

// Right numbers passed to CheckRight: this one before a dragged appointment is stored, 802 before
// either kind of deletion, and 807 to narrow what reaches the missed-appointments panel to the
// user's own.
constexpr int kListActionsRightBook = 801;
constexpr int kRightDelete = 802;
constexpr int kListActionsRightOwnOnly = 807;
// Width in bytes of an id field in a change record. OnConfirmed also counts from it, because the
// bytes after the id carry the confirmation.
constexpr int kIdField = 34;
constexpr int kPatientOffset = 68;
const char kStamp[] = "yyyy-MM-dd HH:mm:ss";

// Reads one text field out of a raw record without running past its end. A null record, or one
// that ends at or before the offset, gives an empty string, which the record handlers take as
// "nothing to do".
QString Field(const NET_RECORD &record, int offset, int size)
{
    if (!record.data || record.len <= uint32_t(offset))
        return QString();
    // The size is cut to what the record still holds: with len 50, offset 34 and size 20, only 16
    // bytes are taken.
    const QByteArray field(static_cast<const char *>(record.data) + offset, qMin<int>(size, int(record.len) - offset));
    // Text ends at the first NUL. A field filled to its last byte has none and is taken whole.
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

// Does nothing when the row's first cell is not a check cell.
void SetChecked(CGridCtrl *grid, int row, bool checked)
{
    if (auto *check = grid->GetCellAs<CGridCellCheck>(row, 0))
        check->SetCheck(checked);
}

} // namespace

// Walks up the parents to the nearest child frame and asks it for the panel. The result is null at
// the head office and when no such frame is above this view, so callers must test it before use.
CFormNoArrival *CFormBookingList::Panel() const
{
    if (m_headOffice)
        return nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<CChildFrame *>(w))
            return frame->NoArrival();
    }
    return nullptr;
}

// Compares the cell's name, not its visible text: column 0 carries the appointment id and column 1
// the patient id. The search starts below the header row, so a hit is at least 1 and a miss is -1.
int CFormBookingList::FindRow(CGridCtrl *grid, int column, const QString &name) const
{
    for (int row = 1; row < grid->GetRowCount(); ++row) {
        if (grid->GetCellName(row, column) == name)
            return row;
    }
    return -1;
}

void CFormBookingList::OnGridDblClk(int row)
{
    // Row 0 is the header and has no appointment behind it.
    if (row < 1)
        return;
    CDlgBooking dialog(m_module, m_grid->GetCellName(row, 0), this);
    dialog.Run();
}

void CFormBookingList::OnGridSelChanging(int row)
{
    BookingGridRows::ConfirmRow(m_busSend, m_grid, row, 1);
}

void CFormBookingList::OnNewBooking()
{
    CDlgBooking dialog(m_module, this);
    dialog.Run();
}

// Selection, confirmation and right are all settled before anything is read or written, so each of
// the early returns leaves the appointment untouched.
void CFormBookingList::OnDeleteBooking()
{
    const int row = m_grid->GetFocusCell().row;
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选择要删除的记录！"), windowTitle());
        return;
    }
    if (ShowMessageBox(QStringLiteral("确实要删除预约：%1 患者：%2 吗？").arg(m_grid->GetItemText(row, 2), m_grid->GetItemText(row, 3)),
                       windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return;
    if (!CheckRight(m_busSend, kRightDelete, true))
        return;
    // From here on the id identifies the appointment. A row number would stop fitting as soon as
    // rows are inserted or removed.
    const QString id = m_grid->GetCellName(row, 0);
    // A branch's appointment at the head office: its branch deletes its copy
    // itself, so nothing is logged or announced here.
    const bool branchCopy = m_headOffice && m_grid->GetItemData(row, 4) == 1;
    // Must come before the deletion: what is read here can no longer be read afterwards, and
    // TellDeleted needs it. A branch's copy gets an empty value, as it is not announced.
    BookingChanges::DeletedBooking gone =
        branchCopy ? BookingChanges::DeletedBooking() : BookingChanges::ReadForDeletion(m_busSend, m_module.ItemCache(), id);
    const BookingListData::Result deleted = BookingGridRows::StoreWaiting(this, m_busSend, [&] {
        return branchCopy ? BookingListData::DeleteRow(m_busSend, id) : BookingChanges::DeleteStored(m_busSend, id, gone);
    }, windowTitle());
    // Only a deletion made here is announced. With ChangedElsewhere the appointment was already
    // gone, so there is nothing of our own to tell.
    if (!branchCopy && deleted == BookingListData::Result::Done)
        BookingChanges::TellDeleted(m_busSend, id, gone);
    if (!ReportDeletion(deleted))
        return;
    // An announced deletion reaches OnDeleted through OnNetRecord. In these two cases nothing was
    // announced, so the row, the chart block and the panel row have to be removed directly.
    if (branchCopy || deleted == BookingListData::Result::ChangedElsewhere)
        OnDeleted(id);
}

// Tells the user a deletion another desk made first (a failure is told by
// the wait); true when the appointment is gone.
bool CFormBookingList::ReportDeletion(BookingListData::Result deleted)
{
    if (deleted == BookingListData::Result::ChangedElsewhere)
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
    return deleted == BookingListData::Result::Done || deleted == BookingListData::Result::ChangedElsewhere;
}

// The stored appointment into the chart again, or its block dropped when it is gone.
void CFormBookingList::ReloadChartItem(const QString &id)
{
    // Set only from inside the callback, so an id that yields no appointment leaves it false and
    // the block is dropped below.
    bool stored = false;
    BookingListData::ForEachBooking(m_busSend, BookingListData::ByIdSql(id), [&](CBookingRecord &record) {
        stored = true;
        m_chart->ImportItem(id, record.GetDoctor(), record.GetPatient(), BookingListData::ChartTitle(m_busSend, record),
                            record.GetAim(), record.GetBegin(), record.GetEnd(), record.GetNote(),
                            BookingListData::ChartFlags(record));
    });
    if (!stored)
        m_chart->DeleteItem(id);
}

void CFormBookingList::OnRegister()
{
    const int row = m_grid->GetFocusCell().row;
    if (row < 1) {
        ShowMessageBox(QStringLiteral("请选择要挂号的预约记录！"), windowTitle());
        return;
    }
    // Columns 3 and 7 hold the name and the mobile number here. An empty result means there is no
    // patient to store, and the row stays as it was.
    const QString patient = BookingGridRows::RegisterRowVisit(m_busSend, m_grid, row, 3, 7, 1);
    if (!patient.isEmpty())
        BookingGridRows::StoreArrivedPatient(m_busSend, m_grid, row, 1, patient, m_grid->GetItemText(row, 2));
}

void CFormBookingList::OnSendSms()
{
    const CCellRange range = m_grid->GetSelectedCellRange();
    // Covers both an empty selection and one that reaches into the header row.
    if (range.GetMinRow() < 1) {
        ShowMessageBox(QStringLiteral("请选择预约记录！"), windowTitle());
        return;
    }
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        // The range is only the span around the selection. With rows 2 and 5 selected it runs from
        // 2 to 5, and rows 3 and 4 are passed over here.
        if (!m_grid->IsCellSelected(row, 0))
            continue;
        const QString patient = m_grid->GetCellName(row, 1);
        QString salutation;
        // An id of at most one character is not treated as a patient on file: no refusal is asked
        // for and no salutation looked up, but the message is still composed from the row's name
        // and mobile number.
        if (patient.size() > 1) {
            const QByteArray id = patient.toUtf8();
            bool refuses = false;
            // A patient who refuses messages is skipped without a notice, and the loop goes on
            // with the next row. The flag starts as false, so a call that leaves it alone does not
            // block the message.
            BusSend<PM_PATIENT_REFUSES_SMS>(m_busSend, id.constData(), &refuses);
            if (refuses)
                continue;
            salutation = AskText<PM_PATIENT_GET_SALUTATION>(m_busSend, patient);
        }
        // These byte arrays need names of their own: the structs below keep bare pointers into
        // them, and temporaries would be gone before the send.
        const QByteArray name = m_grid->GetItemText(row, 3).toUtf8(), mobile = m_grid->GetItemText(row, 7).toUtf8();
        const QByteArray greeting = salutation.toUtf8();
        // Sixteen characters are the length of "yyyy-MM-dd HH:mm", so seconds after that are cut
        // off before the text of column 5 is appended.
        const QByteArray text = (m_grid->GetItemText(row, 2).left(16) + m_grid->GetItemText(row, 5)).toUtf8();
        const SMS_RECIPIENT recipient{name.constData(), mobile.constData()};
        // A missing salutation is passed as null, not as empty text.
        const SMS_CHOICE_TEXT choice{salutation.isEmpty() ? nullptr : greeting.constData(), text.constData()};
        BusSend<PM_SMS_COMPOSE_CHOICE>(m_busSend, &recipient, &choice);
    }
}

// Begins at minutes 0 to 4 snap to the full hour, 26 to 34 to the half hour and 56 to 59 to the
// next hour; 5 to 25 and 35 to 55 stay as drawn. From 23:56 on nothing is rounded, because hour 24
// is not a valid QTime.
void CFormBookingList::RoundNewRange(_BOOKING_ITEM &item)
{
    const QTime time = item.begin.time();
    const int minute = time.minute();
    QDateTime rounded;
    if (minute >= 26 && minute <= 34)
        rounded = QDateTime(item.begin.date(), QTime(time.hour(), 30), item.begin.timeSpec());
    else if (minute <= 4)
        rounded = QDateTime(item.begin.date(), QTime(time.hour(), 0), item.begin.timeSpec());
    else if (minute >= 56 && time.hour() < 23)
        rounded = QDateTime(item.begin.date(), QTime(time.hour() + 1, 0), item.begin.timeSpec());
    // Still invalid when no window matched, and the item then keeps both of its times.
    if (!rounded.isValid())
        return;
    // The end moves by the same signed number of seconds. 09:27 to 09:57 shifts by +180 to 09:30
    // to 10:00, and 10:03 to 10:33 shifts by -180 to 10:00 to 10:30.
    const qint64 shift = item.begin.secsTo(rounded);
    item.begin = rounded;
    item.end = item.end.addSecs(shift);
}

// For new, changed and deleted items, 0 reports that the action was carried out and 1 that it was
// refused, cancelled or failed. A notice of these kinds without an item is answered with 1. Other
// codes get 0.
int CFormBookingList::OnLurovinNotify(const LUROVIN_NOTIFY &notify)
{
    switch (notify.code) {
    case LUROVIN_NEW_ITEM:
        return notify.item ? OnChartNewRange(notify.item) : 1;
    case LUROVIN_ITEM_CHANGED:
        return notify.item ? OnChartItemChanged(notify) : 1;
    case LUROVIN_DELETE_ITEM:
        return notify.item ? OnChartDelete(notify) : 1;
    case LUROVIN_ITEM_DBLCLK:
        return notify.item ? OnChartItemDblClk(notify.item) : 1;
    case LUROVIN_ITEM_CLICK:
        return notify.item ? OnChartItemClick(notify.item) : 0;
    // Needs only the row id, so unlike the item notices it is not tested for an item.
    case LUROVIN_ROW_CLICK:
        OpenWeek(notify.rowId);
        return 0;
    default:
        return 0;
    }
}

int CFormBookingList::OnChartNewRange(_BOOKING_ITEM *item)
{
    // Rounds the chart's own item in place, before either dialog is given it.
    RoundNewRange(*item);
    // The last character of the kind is left out of the comparison: for "AB1", n is 2 and a type
    // tagged "AB2" matches on "AB". An empty kind gives -1 and is compared as a whole.
    const int n = item->kind.size() - 1;
    for (const BookingItemType &type : m_module.ItemCache().Items(true)) {
        const bool same = n < 0 ? type.tag == item->kind : type.tag.left(n) == item->kind.left(n);
        if (!same)
            continue;
        // The first matching type decides. A nonzero type opens CDlgBooking2; type 0 leaves the
        // loop and, like a kind without a match, ends in CDlgBooking.
        if (type.type != 0) {
            CDlgBooking2 dialog(m_module, *item, this);
            // Being accepted is not enough here: the dialog must also report that it saved, or the
            // drawn range is refused.
            return dialog.exec() == QDialog::Accepted && dialog.Saved() ? 0 : 1;
        }
        break;
    }
    CDlgBooking dialog(m_module, item, m_module.SelectedBranch(), this);
    return dialog.Run() == QDialog::Accepted ? 0 : 1;
}

// The item already carries the new row and times, while the old ones come in the notice's own
// fields. Every path that does not store the move returns 1.
int CFormBookingList::OnChartItemChanged(const LUROVIN_NOTIFY &notify)
{
    _BOOKING_ITEM &item = *notify.item;
    if (!CheckRight(m_busSend, kListActionsRightBook, true))
        return 1;
    const QString doctorName = GetWorkerName(m_busSend, item.rowId);
    const QString begin = item.begin.toString(QLatin1String(kStamp));
    if (m_module.Options().bModifyPrompt &&
        ShowMessageBox(QStringLiteral("患者：%1\r医生：%2\r预约开始时间：%3\r预约结束时间：%4\r\r的确要对当前预约做上述修改吗？")
                           .arg(item.title, doctorName, begin, item.end.toString(QLatin1String(kStamp))),
                       windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return 1;
    // The server's clock, as every other time mark of an appointment.
    const QString timeMark = HostNow().toString(QLatin1String(kStamp));
    // Move gets the old placement along with the new one. Its ChangedElsewhere result means that
    // another desk moved or deleted the appointment in the meantime.
    BookingListData::Placement from{notify.oldRowId, notify.oldBegin, notify.oldEnd};
    const BookingListData::Placement to{item.rowId, item.begin, item.end};
    const QString user = UserId();
    const QString note = QStringLiteral("患者：%1, 医生：%2,时间：%3").arg(item.title, doctorName, begin);
    const BookingListData::Result moved = BookingGridRows::StoreWaiting(this, m_busSend, [&] {
        return BookingListData::Move(m_busSend, item.id, from, to, user, timeMark, note);
    }, windowTitle());
    if (moved == BookingListData::Result::ChangedElsewhere) {
        // Moved or deleted at another desk: the stored appointment is shown again.
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), windowTitle());
        ReloadChartItem(item.id);
        return 1;
    }
    if (moved != BookingListData::Result::Done)
        return 1;
    // While this is set, OnBookingChanged and OnDeleted leave m_chart alone, since the chart being
    // edited already shows the change; the grid and the panel are still updated. It must be
    // cleared right after the announcement, or later changes from other desks would not reach the
    // chart.
    m_module.SetOwnChartEdit(true);
    BookingChanges::Announce(m_busSend, NET_BOOKING_CHANGED, item.id, begin);
    m_module.SetOwnChartEdit(false);
    // The notice can come from another chart than this view's own. The flag has just kept the
    // change away from m_chart, so it is put in here.
    if (notify.chart != m_chart)
        m_chart->ImportItem(item.id, item.rowId, item.patientId, item.title, item.kind, begin,
                            item.end.toString(QLatin1String(kStamp)), item.note, item.flags);
    return 0;
}

// The block goes only when the appointment was deleted.
int CFormBookingList::OnChartDelete(const LUROVIN_NOTIFY &notify)
{
    const _BOOKING_ITEM &item = *notify.item;
    if (ShowMessageBox(QStringLiteral("确实要删除预约：“%1-%2 患者：%3”吗？")
                           .arg(item.begin.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                item.end.toString(QStringLiteral("HH:mm")), item.title),
                       windowTitle(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return 1;
    if (!CheckRight(m_busSend, kRightDelete, true))
        return 1;
    // A copy, so that the steps after the deletion do not read through the chart's item.
    const QString id = item.id;
    BookingChanges::DeletedBooking gone = BookingChanges::ReadForDeletion(m_busSend, m_module.ItemCache(), id);
    const BookingListData::Result deleted = BookingGridRows::StoreWaiting(
        this, m_busSend, [&] { return BookingChanges::DeleteStored(m_busSend, id, gone); }, windowTitle());
    // The flag is set only around the announcement, as in OnChartItemChanged, and only when this
    // desk made the deletion.
    if (deleted == BookingListData::Result::Done) {
        m_module.SetOwnChartEdit(true);
        BookingChanges::TellDeleted(m_busSend, id, gone);
        m_module.SetOwnChartEdit(false);
    }
    // Gone either way when another desk deleted it first.
    if (!ReportDeletion(deleted))
        return 1;
    // The chart that sent the notice acts on the returned 0. When that is another chart, m_chart
    // needs its block dropped here.
    if (notify.chart != m_chart)
        m_chart->DeleteItem(id);
    return 0;
}

int CFormBookingList::OnChartItemDblClk(_BOOKING_ITEM *item)
{
    // A block without a patient is not opened for editing.
    if (item->patientId.isEmpty())
        return 1;
    CDlgBooking dialog(m_module, item, QString(), this);
    return dialog.Run() == QDialog::Accepted ? 0 : 1;
}

int CFormBookingList::OnChartItemClick(_BOOKING_ITEM *item)
{
    if (item->patientId.isEmpty())
        return 0;
    // The appointment need not be in the grid yet: SelectBooking adds its row when it is missing.
    SelectBooking(item->id);
    if (item->patientId.size() > 1) {
        const QByteArray patient = item->patientId.toUtf8();
        BusSend<PM_PATIENT_SELECT>(m_busSend, patient.constData(), 0);
    }
    return 0;
}

void CFormBookingList::OnNetRecord(const NET_RECORD &record)
{
    // The mask keeps only the event part of the flags. Appointment events carry the appointment id
    // at offset 0; the registration event is read for its patient at offset 68.
    switch (record.flags & NET_EVENT_MASK) {
    case NET_BOOKING_ADDED:
        OnBookingChanged(Field(record, 0, kIdField), false);
        break;
    case NET_BOOKING_CHANGED:
        OnBookingChanged(Field(record, 0, kIdField), true);
        break;
    case NET_PATIENT_REGISTRATION_CHANGED:
        OnRegistration(Field(record, kPatientOffset, kIdField));
        break;
    case NET_BOOKING_DELETED:
        OnDeleted(Field(record, 0, kIdField));
        break;
    case NET_BOOKING_CONFIRMED:
        OnConfirmed(record);
        break;
    default:
        break;
    }
}

void CFormBookingList::OnBookingChanged(const QString &id, bool changed)
{
    if (id.isEmpty())
        return;
    CFormNoArrival *panel = Panel();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The record is used only for its id. The contents are read from the store, and an id that is
    // no longer there changes nothing.
    BookingListData::ForEachBooking(m_busSend, BookingListData::ByIdSql(id), [&](CBookingRecord &record) {
        const QString patient = record.GetPatient();
        const QString day = record.GetBegin().left(10);
        if (!patient.isEmpty()) {
            const int row = FindRow(m_grid, 0, id);
            // A listed row is rewritten whatever its day, so a search's rows stay in place. An
            // unlisted appointment gets a row at the top only when it falls on the shown day.
            if (row > 0) {
                AddRow(record, row);
                m_grid->Refresh();
            } else if (day == m_shownDay.toString(QStringLiteral("yyyy-MM-dd"))) {
                AddRow(record, -1);
                m_grid->Refresh();
            }
            if (panel) {
                CGridCtrl *grid = panel->Grid();
                const int at = FindRow(grid, 0, id);
                // The panel holds today's missed appointments only. One that is not missed takes
                // the patient's row out; a missed one is written to row "at", which is -1 when it
                // is not listed yet.
                if (day == today) {
                    if (record.GetMissed() == 0) {
                        const int arrived = FindRow(grid, 1, patient);
                        if (arrived > 0)
                            grid->DeleteRow(arrived);
                    } else if (!CheckRight(m_busSend, kListActionsRightOwnOnly, false) || record.GetDoctor() == UserId()) {
                        panel->AddRow(record, at);
                    }
                } else if (changed && at > 0) {
                    grid->DeleteRow(at);
                }
                grid->Refresh();
            }
            ShowCount();
        }
        // Outside the patient test on purpose of scope: blocks without a patient are kept current
        // in the chart too, though they get no grid row.
        if (!m_module.OwnChartEdit()) {
            m_chart->ImportItem(id, record.GetDoctor(), patient, BookingListData::ChartTitle(m_busSend, record), record.GetAim(), record.GetBegin(), record.GetEnd(),
                                record.GetNote(), BookingListData::ChartFlags(record));
        }
    });
}

void CFormBookingList::OnRegistration(const QString &patient)
{
    if (patient.isEmpty())
        return;
    const QString today = HostNow().toString(QStringLiteral("yyyy-MM-dd"));
    bool any = false;
    // Goes through all rows instead of using FindRow, because a patient can have several
    // appointments today. Those on other days keep their state.
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        if (m_grid->GetCellName(row, 1) == patient && m_grid->GetItemText(row, 2).startsWith(today)) {
            // Only the text becomes the tick. The patient id is the cell's name, so later lookups
            // in this column still find the row.
            m_grid->SetItemText(row, 1, QStringLiteral("√"));
            any = true;
        }
    }
    if (any)
        m_grid->Refresh();
    m_chart->SetPatVisited(patient, today);
    if (CFormNoArrival *panel = Panel()) {
        const int row = FindRow(panel->Grid(), 1, patient);
        if (row > 0) {
            panel->Grid()->DeleteRow(row);
            panel->Grid()->Refresh();
        }
    }
}

// Can run again for the same id without harm to the lists: a row that is already gone is not
// found, and the grid and panel are left as they are.
void CFormBookingList::OnDeleted(const QString &id)
{
    if (id.isEmpty())
        return;
    if (!m_module.OwnChartEdit())
        m_chart->DeleteItem(id);
    const int row = FindRow(m_grid, 0, id);
    if (row > 0) {
        m_grid->DeleteRow(row);
        m_grid->Refresh();
        ShowCount();
    }
    if (CFormNoArrival *panel = Panel()) {
        const int at = FindRow(panel->Grid(), 0, id);
        if (at > 0) {
            panel->Grid()->DeleteRow(at);
            panel->Grid()->Refresh();
        }
    }
}

void CFormBookingList::OnConfirmed(const NET_RECORD &record)
{
    const QString id = Field(record, 0, kIdField);
    // The confirmation byte sits right behind the id, at index 34, so at least 35 bytes are
    // needed. A non-empty id also proves that the data pointer is not null.
    if (id.isEmpty() || record.len <= uint32_t(kIdField))
        return;
    const bool confirmed = static_cast<const char *>(record.data)[kIdField] != 0;
    // The layout after the id is the state in byte 34, the time mark in bytes 35 to 54, and the
    // user from byte 55 on.
    const QString timeMark = Field(record, kIdField + 1, 20);
    // The whole length is passed as the size, and Field cuts it to what remains, so the user id
    // may run to the end of the record.
    const QString user = Field(record, kIdField + 21, int(record.len));
    // The item data of column 0 mirrors the check state. Comparing it first means a repeated
    // record does not set the check again.
    auto apply = [&](CGridCtrl *grid, int row) {
        if ((grid->GetItemData(row, 0) != 0) != confirmed) {
            SetChecked(grid, row, confirmed);
            grid->SetItemData(row, 0, confirmed ? 1 : 0);
        }
    };
    const int row = FindRow(m_grid, 0, id);
    if (row > 0) {
        apply(m_grid, row);
        // Time and user are written even when the state itself did not change.
        m_grid->SetItemText(row, 10, timeMark);
        m_grid->SetItemText(row, 9, GetWorkerName(m_busSend, user));
        m_grid->Refresh();
    }
    m_chart->SetConfirmed(id, confirmed);
    if (CFormNoArrival *panel = Panel()) {
        const int at = FindRow(panel->Grid(), 0, id);
        if (at > 0) {
            apply(panel->Grid(), at);
            panel->Grid()->Refresh();
        }
    }
}

void CFormBookingList::SelectBooking(const QString &id)
{
    int row = FindRow(m_grid, 0, id);
    // Not listed: the stored appointment is added at the top and AddRow's return value becomes the
    // row. An id without a stored appointment leaves -1, and the focus stays where it was.
    if (row < 0) {
        BookingListData::ForEachBooking(m_busSend, BookingListData::ByIdSql(id),
                                        [&](CBookingRecord &record) { row = AddRow(record, -1); });
        if (row < 0)
            return;
    }
    m_grid->SetFocusCell(row, 0);
    m_grid->EnsureVisible(row, 0);
    m_grid->Refresh();
}
