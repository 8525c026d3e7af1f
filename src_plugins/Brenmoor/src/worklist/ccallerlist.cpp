#include "ccallerlist.h"

#include "callinrecord.h"
#include "patientbus.h"
#include "worklistgrid.h"
#include "worklistqueries.h"

#include "gridctrl.h"
#include "messagebox.h"

#include <QPointer>
#include "recordsetlease.h"
#include "savewait.h"
#include "waitgate.h"

namespace {

// Query codes and settings the driver expects.
constexpr int kQueryState = 7;
constexpr int kChannelSetting = 4;
constexpr int kChannelSettingValue = 7;
constexpr int kEventRegistration = 30;

QString ChannelText(int channel)
{
    return QStringLiteral("%1线").arg(channel + 1);
}

} // namespace

CCallerList::CCallerList(CGridCtrl *grid)
    : m_grid(grid)
{
}

CCallerList::~CCallerList()
{
    Close();
}

void CCallerList::Setup()
{
    SetupListColumns(m_grid,
                     {{"来电号码", 90}, {"患者", 60}, {"病历号", 65}, {"来电时间", 60}, {"状态", 55}, {"通道", 40}},
                     22, false);
}

void CCallerList::Open()
{
    m_box = CreatePhoneBox();
    const int opened = m_box->Open();
    if (opened == kPhoneBoxInvalid) {
        ShowMessageBox(QStringLiteral("电话盒DLL不合法!"), QString());
        return;
    }
    if (opened <= 0 || m_box->Query(0, kQueryState) <= 0) {
        ShowMessageBox(QStringLiteral("打开电话盒失败,请检查电话盒设备是否已经插入并安装了驱动,并且没有被其它程序打开！"),
                       QString());
        return;
    }
    for (int channel = 0; channel < m_box->Query(-1, kQueryState); ++channel) {
        m_box->Set(channel, kChannelSetting, kChannelSettingValue);
        m_box->RegisterSink(channel, kEventRegistration, &CCallerList::EventSink, this);
    }
    LoadCalls(HostNow(PatientBus()).toString(QStringLiteral("yyyy-MM-dd")));
}

void CCallerList::Close()
{
    if (m_box)
        m_box->Close();
    m_box.reset();
}

// The driver may report from a thread of its own: the event is copied and
// handled on the list's thread.
void CCallerList::EventSink(void *context, const void *event)
{
    auto *list = static_cast<CCallerList *>(context);
    if (!list || !event)
        return;
    const PHONE_EVENT parsed = ParsePhoneEvent(event);
    // A call is stored with a wait of its own: not inside a save's wait. The
    // gate hands an event from the driver's thread to the interface thread.
    CWaitGate::Defer(list, [list, parsed] { list->OnPhoneEvent(parsed); });
}

void CCallerList::OnPhoneEvent(const PHONE_EVENT &event)
{
    switch (event.type) {
    case PHONE_OFF_HOOK:
        m_offHookChannel = event.channel;
        break;
    case PHONE_ON_HOOK:
        m_offHookChannel = -1;
        break;
    case PHONE_CALL_ID:
        OnCallIn(event, false);
        break;
    case PHONE_MISSED_CALL:
        OnCallIn(event, true);
        break;
    default:
        break;
    }
}

QString CCallerList::LastCallId(int channel) const
{
    return channel >= 0 && channel < int(m_callIds.size()) ? m_callIds[channel] : QString();
}

int CCallerList::AppendCall(const QString &phone, const QString &time, const QString &channel)
{
    const int row = m_grid->InsertRow(QString());
    m_grid->SetItemText(row, 0, phone);
    m_grid->SetItemText(row, 3, time);
    m_grid->SetItemText(row, 5, channel);
    return row;
}

void CCallerList::OnCallIn(const PHONE_EVENT &event, bool missed)
{
    if (missed) {
        MarkMissed(LastCallId(event.channel));
        return;
    }
    const QDateTime now = HostNow(PatientBus());
    CCallinRecord call(nullptr);
    call.SetId(NewRowId());
    call.SetPhone(event.number);
    call.SetCalltime(now.toString(QStringLiteral("HH:mm:ss")));
    call.SetDate(now.toString(QStringLiteral("yyyy-MM-dd")));
    call.SetChannel(ChannelText(event.channel));
    const int row = AppendCall(event.number, call.GetCalltime(), call.GetChannel());
    m_grid->SetCellName(row, 0, call.GetId());
    QString text = QStringLiteral("来电号码：%1   来电通道： %2 ").arg(event.number, call.GetChannel());

    // The list stays painted while the call is stored; a failure is told in
    // the call's notice.
    CSaveWait wait(m_grid, PatientBus());
    const bool stored = wait.Run([&] {
        CRecordsetLease lease(PatientBus());
        return lease.Get() && WorkListQueries::StoreCall(lease.Get(), call);
    });
    if (!call.GetPatient().isEmpty()) {
        m_grid->SetItemText(row, 1, call.GetName());
        m_grid->SetCellName(row, 1, call.GetPatient());
        m_grid->SetItemText(row, 2, call.GetNumber());
        text += QStringLiteral("来电患者：%1    病历号：%2").arg(call.GetName(), call.GetNumber());
    }
    // Listed but not kept: the notice says so rather than let the call vanish later.
    if (!stored)
        text += QStringLiteral("（来电记录保存失败！）");
    // A box with more lines than we keep still lists and stores the call;
    // only a later missed-call mark of such a line has nothing to mark.
    if (event.channel >= 0 && event.channel < int(m_callIds.size()))
        m_callIds[event.channel] = call.GetId();

    const QByteArray title = QStringLiteral("来电提醒").toUtf8();
    const QByteArray body = text.toUtf8();
    BusSend<PM_UI_NOTIFY>(PatientBus(), title.constData(), body.constData());
    m_grid->SetFocusCell(row, 0);
    m_grid->Refresh();
}

void CCallerList::MarkMissed(const QString &id)
{
    if (id.isEmpty())
        return;
    CSaveWait wait(m_grid, PatientBus());
    if (!wait.Run([&] {
            CRecordsetLease lease(PatientBus());
            return lease.Get() && WorkListQueries::MarkCallMissed(lease.Get(), id);
        }))
        return;
    // Call ids are new for every call, so one row at most carries it.
    if (const int row = FindNamedRow(m_grid, 0, id); row > 0)
        m_grid->SetItemText(row, 4, QStringLiteral("未接"));
    m_grid->Refresh();
}

void CCallerList::Dial(const QString &number)
{
    if (m_offHookChannel < 0 || !m_box) {
        ShowMessageBox(QStringLiteral("请拿起电话/免提，再拨号!"), QString());
        return;
    }
    if (m_box->Dial(m_offHookChannel, number) <= 0)
        ShowMessageBox(QStringLiteral("拨号失败"), QString());
}

void CCallerList::LoadCalls(const QString &date)
{
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    m_grid->SetRowCount(1);
    if (WorkListQueries::CallsOn(rs, date) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            CCallinRecord call(rs);
            const int row = AppendCall(call.GetPhone(), call.GetCalltime(), call.GetChannel());
            m_grid->SetCellName(row, 0, call.GetId());
            m_grid->SetItemText(row, 1, call.GetName());
            m_grid->SetCellName(row, 1, call.GetPatient());
            m_grid->SetItemText(row, 2, call.GetNumber());
            m_grid->SetItemText(row, 4, call.GetState());
        }
    }
    m_grid->Refresh();
}

void CCallerList::BookFocusedCall()
{
    const int row = m_grid->GetFocusCell().row;
    const QString patient = row > 0 ? m_grid->GetCellName(row, 1) : QString();
    const QByteArray number = row > 0 ? m_grid->GetItemText(row, 0).toUtf8() : QByteArray();
    QString booked;
    const char *mobile = patient.isEmpty() && row > 0 ? number.constData() : nullptr;
    BusSend<PM_BOOKING_NEW>(PatientBus(), mobile, &booked);
    if (booked.isEmpty() || row <= 0)
        return;
    m_grid->SetItemText(row, 4, QStringLiteral("已预约"));
    if (patient.isEmpty())
        m_grid->SetItemText(row, 1, booked);
    m_grid->Refresh();
}
