// The appointment module's handlers, one named step each.
#include "bookingmodule.h"

#include "bookingchanges.h"
#include "bookingmenu.h"
#include "bookingrecord.h"
#include "bookingremindtabs.h"
#include "bookingschema.h"
#include "bookingsms.h"
#include "bookingtables.h"
#include "cchildframe.h"
#include "cconfigpage.h"
#include "cdlgbooking.h"
#include "cdlgsmsconfig.h"
#include "cformbookinglist.h"
#include "daybookings.h"
#include "ckvbookingform.h"
#include "checkright.h"
#include "configxml.h"
#include "patientrowsdelete.h"
#include "recordsetlease.h"
#include "summaryrearm.h"
#include "sqlquote.h"
#include "trace.h"
#include "transactionguard.h"
#include "xmldomopt.h"
#include "staffreplacement.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kRepairDays = 90;
constexpr int kRightOnlyHeld = 1; // the user sees only the buttons of rights held
constexpr intptr_t kMenuBar = 1;
constexpr uint16_t kMenuGroup = 2;
constexpr int kNoteTermClass = 25;

const SMS_TASK_KIND kSmsKinds[] = {
    {100, "预约删除"}, {101, "预约提前提醒"}, {102, "预约确认"}, {103, "预约未到"},
};

// A plain button face until the module has pictures of its own.
QPixmap *NewButtonPicture(const char *text)
{
    auto *picture = new QPixmap(32, 32);
    picture->fill(QColor(80, 140, 220));
    QPainter painter(picture);
    painter.setPen(Qt::white);
    painter.drawText(picture->rect(), Qt::AlignCenter, QString::fromUtf8(text).left(1));
    return picture;
}

} // namespace

CBookingModule::CBookingModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_itemCache(busSend)
{
    s_instance = this;
}

CBookingModule::~CBookingModule()
{
    // After the application is gone a widget can no longer be deleted. The
    // pane goes while its code is still loaded: the host's bar gives it back
    // at its exit, and Qt touches a widget left alive at the application's end.
    if (!QCoreApplication::instance())
        (void)m_configPage.release();
    else
        delete m_clockNotice.data();
    if (s_instance == this)
        s_instance = nullptr;
}

void CBookingModule::OnHostInit(uint8_t *proceed)
{
    if (!LoadOptions()) {
        if (proceed)
            *proceed = 0;
        return;
    }
    // A host without a user interface gets no settings page.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_configPage = std::make_unique<CConfigPage>(*this);
        ::BusSend<PM_SETTING_ADD_PAGE>(m_busSend, m_configPage.get(), 0);
    }
    RegisterRights();
    RegisterServices();
    RegisterTables();
}

// False only when no XML document can be had at all; a missing or broken
// file leaves every default.
bool CBookingModule::LoadOptions()
{
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess())
        return false;
    xml.LoadFile(ConfigXmlPath());
    m_options.Load(xml);
    xml.Close();
    m_pendingNotices = CClockNotice::ReadPending();
    return true;
}

void CBookingModule::RegisterRights()
{
    for (const BookingMenu::Right &row : BookingMenu::Rights()) {
        const RIGHT_ITEM right{row.id, row.name, BookingMenu::kRightGroup, BookingMenu::RightGroupName()};
        ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    }
}

void CBookingModule::RegisterServices()
{
    const TERM_CLASS note{kNoteTermClass, "预约备注"};
    ::BusSend<PM_TERM_REGISTER_CLASS>(m_busSend, &note, 0);
    for (const SMS_TASK_KIND &kind : kSmsKinds)
        ::BusSend<PM_SMS_REGISTER_TASK_KIND>(m_busSend, 0, &kind);
}

void CBookingModule::RegisterTables()
{
    for (TABLE_DESC *desc : NewBookingTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CBookingModule::OnUserLogin()
{
    m_summaries.AtLogin({&DayBookings::Summary()});
    CarryBranchFieldsAtHeadOffice();
    if (CheckRight(m_busSend, BookingMenu::kRightChart, false) || CheckRight(m_busSend, BookingMenu::kRightList, false)) {
        for (const char *tab : BookingRemindTabs::kTabNames)
            ::BusSend<PM_REMIND_REGISTER_TAB>(m_busSend, tab, 0);
    }
    const bool onlyHeld = CheckRight(m_busSend, kRightOnlyHeld, false) != 0;
    for (const BookingMenu::Entry &entry : BookingMenu::Entries()) {
        if (onlyHeld && !CheckRight(m_busSend, entry.right, false))
            continue;
        NAV_ITEM item{entry.text, entry.text, NewButtonPicture(entry.text), m_self, kMenuGroup, entry.command};
        ::BusSend<PM_UI_ADD_NAV_ITEM>(m_busSend, &item, kMenuBar);
    }
    AddClockNotice();
}

// Made once per run; the host takes it into its menu bar at every login.
void CBookingModule::AddClockNotice()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!m_clockNotice)
        m_clockNotice = new CClockNotice(m_busSend, m_pendingNotices);
    // The host keeps the picture and deletes it with the pane at logout; it
    // answers 0 for every pane, so the answer says nothing about the picture.
    PAGE_ITEM page{nullptr, m_clockNotice, NewButtonPicture("提醒"), 0};
    char kind = PAGE_PANE;
    ::BusSend<PM_UI_ADD_PAGE>(m_busSend, &page, &kind);
}

// Every save made at the head office names the branch and its state, from
// whichever window it comes, so the flags are cleared before any can open.
void CBookingModule::CarryBranchFieldsAtHeadOffice()
{
    int32_t headOffice = 0;
    ::BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    if (!headOffice)
        return;
    CBookingRecord dictionary;
    dictionary.SetFieldSkip(QStringLiteral("section"), false);
    dictionary.SetFieldSkip(QStringLiteral("state"), false);
}

// Each command opens its view once its right holds.
void CBookingModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    if (owner != m_self)
        return;
    const int right = BookingMenu::CommandRight(command);
    if (!right || !CheckRight(m_busSend, right, true))
        return;
    if (command == BookingMenu::kCommandChart)
        OpenBookingWindow();
    else if (command == BookingMenu::kCommandForm)
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CKvBookingForm::staticMetaObject, "预约编排");
}

// One booking window: at a branch beside the missed-appointments panel, at
// the head office alone.
void CBookingModule::OpenBookingWindow()
{
    QWidget *open = nullptr;
    ::BusSend<PM_VIEW_FIND>(m_busSend, &CFormBookingList::staticMetaObject, &open);
    if (open) {
        ::BusSend<PM_VIEW_ACTIVATE>(m_busSend, open, 0);
        return;
    }
    int32_t headOffice = 0;
    ::BusSend<PM_SETTING_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    if (headOffice) {
        ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormBookingList::staticMetaObject, "预约排班");
        return;
    }
    VIEW_OPEN view{&CFormBookingList::staticMetaObject, &CChildFrame::staticMetaObject, "预约排班", 0};
    QWidget *opened = nullptr;
    ::BusSend<PM_VIEW_OPEN_EX>(m_busSend, &view, &opened);
}

CKvBookingForm *CBookingModule::FindBookingForm() const
{
    QWidget *view = nullptr;
    ::BusSend<PM_VIEW_FIND>(m_busSend, &CKvBookingForm::staticMetaObject, &view);
    return qobject_cast<CKvBookingForm *>(view);
}

void CBookingModule::OnPatientChanged()
{
    if (CKvBookingForm *form = FindBookingForm())
        form->ResetEntry();
}

void CBookingModule::OnBookingNew(const char *mobile, QString *name)
{
    std::unique_ptr<CDlgBooking> dialog;
    if (mobile && *mobile)
        dialog = std::make_unique<CDlgBooking>(*this, true, QString::fromUtf8(mobile), nullptr);
    else
        dialog = std::make_unique<CDlgBooking>(*this);
    const bool saved = dialog->Run() == QDialog::Accepted;
    if (name)
        *name = saved ? dialog->Record().GetName() : QString();
}

void CBookingModule::OnItemNames(const char *tags, QString *names)
{
    if (tags && names)
        *names = m_itemCache.Names(QString::fromUtf8(tags));
}

// This workstation's own echoes first change the stored appointments (a
// registered patient has arrived, a booking is confirmed to its patient);
// then every record goes to the open list form and booking window.
void CBookingModule::OnNetReceived(const NET_RECORD *record, bool echo)
{
    if (!record)
        return;
    if (echo) {
        switch (record->flags & NET_EVENT_MASK) {
        case NET_PATIENT_REGISTRATION_CHANGED:
            BookingChanges::MarkArrived(m_busSend, *record);
            break;
        case NET_BOOKING_ADDED:
            BookingSms::Confirm(m_busSend, BookingChanges::AppointmentId(*record));
            break;
        default:
            break;
        }
    }
    if (CKvBookingForm *form = FindBookingForm())
        form->OnNetRecord(record);
    QWidget *view = nullptr;
    ::BusSend<PM_VIEW_FIND>(m_busSend, &CFormBookingList::staticMetaObject, &view);
    if (auto *list = qobject_cast<CFormBookingList *>(view))
        list->OnNetRecord(*record);
}

void CBookingModule::OnRemindFillTab(CGridCtrl *grid, const char *tabName)
{
    BookingRemindTabs::Fill(m_busSend, grid, tabName);
}

// Sent on the text-message module's sender thread.
void CBookingModule::OnSmsRunTask(const SMS_TASK *task)
{
    BookingSms::RunTask(m_busSend, task);
}

void CBookingModule::OnSmsEditTask(SMS_TASK *task, int kind)
{
    if (!CDlgSmsConfig::IsBookingKind(kind))
        return;
    CDlgSmsConfig dialog(m_busSend, task, kind);
    dialog.exec();
}

void CBookingModule::OnPatientDeleting(const char *patientId, const char8_t *patientName)
{
    if (!patientId || !*patientId)
        return;
    const QString id = QString::fromUtf8(patientId), name = patientName ? QString::fromUtf8(patientName) : QString();
    QList<QByteArray> announce;
    if (DeletePatientRows(m_busSend, name, "预约",
                          [&] { return BookingChanges::DeletePatientBookings(m_busSend, id, name, announce); }))
        BookingChanges::AnnounceDeleted(m_busSend, announce);
}

BookingStore::Result CBookingModule::DeleteBooking(const QString &id)
{
    return BookingChanges::DeleteBooking(m_busSend, m_itemCache, id);
}

void CBookingModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !BookingSchema::IsBookingTable(table))
        return;
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    *version = BookingSchema::Upgrade(recordset.Get(), table, *version);
}

// Appointments and duty schedules of the old worker go to the new one, both
// tables or neither.
void CBookingModule::OnStaffReplaced(int what, const STAFF_REPLACEMENT *replacement)
{
    if (what != 1 || !replacement)
        return;
    StaffReplacement::Follow(m_busSend, *replacement, QStringLiteral("预约"), [this](const QString &oldWorker, const QString &newWorker) {
        CRecordsetLease recordset(m_busSend);
        const QString newId = SqlQuote(newWorker), oldId = SqlQuote(oldWorker);
        return recordset
            && CTransactionGuard::RunAll(recordset.Get(),
                                         {QStringLiteral("update booking set doctor=%1 where doctor=%2").arg(newId, oldId),
                                          QStringLiteral("update schedule set worker=%1 where worker=%2").arg(newId, oldId)});
    });
}

// Runs on the data manager's repair thread, on a recordset of its own.
void CBookingModule::OnTableMaintain()
{
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return;
    ::BusSend<PM_TABLE_PROGRESS>(m_busSend, "开始修复预约时间格式......", 0);
    BookingSchema::ConvertTimes(recordset.Get(), QDate::currentDate().addDays(-kRepairDays), true);
    ::BusSend<PM_TABLE_PROGRESS>(m_busSend, "开始重建每日预约汇总......", 0);
    DayBookings::Summary().Rebuild(recordset.Get());   // a failure keeps the summary as it was
}
