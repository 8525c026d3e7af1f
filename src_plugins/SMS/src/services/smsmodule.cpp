// Start-up, the menu entry, the bus services and the workstation events of
// the message module.
#include "smsmodule.h"
#include "hostwindow.h"

#include "cdlgsend.h"
#include "cdlgtask.h"
#include "cformmain.h"
#include "mobilenumber.h"
#include "smsgateway.h"
#include "smsoutbox.h"
#include "smsschema.h"
#include "smssender.h"
#include "stationtask.h"
#include "smstemplaterecord.h"

#include "checkright.h"
#include "configxml.h"
#include "hostnow.h"
#include "messagebox.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "trace.h"
#include "waitgate.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QThread>

namespace {

constexpr uint16_t kGroupTools = 3;
// Set by the constructor and cleared by the destructor; Instance() gives null outside that time.
CSmsModule *instance = nullptr;

// The menu button's picture: a phone with a speech bubble.
QPixmap SmsButtonPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 1.2));
    p.setBrush(QColor(120, 160, 220));
    p.drawRoundedRect(QRectF(6, 4, 14, 25), 2, 2);
    p.setBrush(QColor(250, 210, 90));
    p.drawEllipse(QRectF(16, 3, 13, 10));
    return pixmap;
}

// Refusals on the sender's thread cannot show a box; they stay silent there.
bool OnUserInterfaceThread()
{
    // qApp is null before the application exists and after it is gone, hence the test before it is
    // used.
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

// The context object belongs to the thread that constructs the module, and queued calls run on
// that thread. The module must therefore be created on the user-interface thread.
CSmsModule::CSmsModule(PFN_BUS_SEND busSend, MODULE_HANDLE self)
    : m_busSend(busSend)
    , m_self(self)
    , m_lists(busSend)
    , m_uiContext(std::make_unique<QObject>())
{
    instance = this;
    Trace("SMS.DLL Initializing!\n");
}

CSmsModule::~CSmsModule()
{
    // Waits for the sender's thread, whose callbacks use this module; after OnHostExit there is
    // nothing left to stop.
    m_sender.reset();
    instance = nullptr;
    Trace("SMS.DLL Terminating!\n");
}

CSmsModule *CSmsModule::Instance()
{
    return instance;
}

void CSmsModule::OnHostInit(uint8_t *)
{
    QString sender;
    // Only the exact text "false" or a missing entry turns sending off; "1" and "true" both turn
    // it on.
    m_sendingStation = ReadConfigValue(QStringLiteral("SMS"), QStringLiteral("bSender"), sender)
                       && sender != QLatin1String("false");
    const RIGHT_ITEM right{kRightSms, "短信功能", 6, "管理功能"};
    ::BusSend<PM_RIGHT_REGISTER>(m_busSend, &right, 0);
    if (m_sendingStation)
        StartSender();
    for (TABLE_DESC *desc : SmsSchema::NewTableDescs())
        ::BusSend<PM_TABLE_REGISTER>(m_busSend, desc, 0);
}

void CSmsModule::OnHostExit()
{
    // The order matters: the sender's thread posts to the context, so it has to end before the
    // context goes.
    m_sender.reset();
    // Calls the sender thread queued and not yet run are dropped with their context.
    m_uiContext.reset();
    // The window goes while the application still runs; it offers the templates freed below.
    delete m_compose.data();
    // Last, since it frees the tasks and templates that the calls and the window above could still
    // use.
    m_lists.Clear();
}

void CSmsModule::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // The command number means something only together with its owner. The right is asked last, so
    // another module's command does not lead to a refusal here.
    if (owner != m_self || command != kCommandView || !CheckRight(m_busSend, kRightSms, true))
        return;
    ::BusSend<PM_VIEW_OPEN>(m_busSend, &CFormMain::staticMetaObject, "短信管理");
}

void CSmsModule::OnUserLogin()
{
    if (!OffersNavEntry(m_busSend, kRightSms))
        return;
    const NAV_ITEM button{.text = "短信管理", .tooltip = "短信管理", .bitmap = nullptr,
                          .owner = m_self, .group = kGroupTools, .command = kCommandView};
    // A click comes back to OnHostCommand with the owner and command given in the item.
    AddNavButton(m_busSend, NAV_BAR_MENU, button, SmsButtonPicture());
}

CDlgSend *CSmsModule::ComposeDialog() const
{
    return m_compose;
}

void CSmsModule::SetTaskManager(CDlgTask *dialog)
{
    m_taskManager = dialog;
}

void CSmsModule::SetOutboxView(CFormMain *view)
{
    m_outboxView = view;
}

void CSmsModule::OutboxChanged()
{
    if (m_outboxView)
        m_outboxView->Reload();
}

void CSmsModule::StartSender()
{
    // The old thread is joined before a new one exists, so two never post from this station. A
    // sender that was switched off cannot be started again, which is why a new one is made each
    // time.
    m_sender.reset();
    m_lists.LoadSmsList(true);
    // The sender's thread reports a run; the list is changed on this thread.
    m_sender = std::make_unique<CSmsSender>(m_busSend, CSmsGateway::ConfiguredHost(),
                                            [this](const QString &id, const QString &lasttime) {
                                                // Id and time are captured by value, because the
                                                // sender has moved on by the time the call runs.
                                                QMetaObject::invokeMethod(m_uiContext.get(), [this, id, lasttime] {
                                                    // Looked up by id when the call runs, since the task
                                                    // may have been deleted in the meantime.
                                                    if (SMS_TASK *task = m_lists.FindSmsTask(id))
                                                        task->lasttime = lasttime;
                                                }, Qt::QueuedConnection);
                                            },
                                            [this](const QString &text) {
                                                QMetaObject::invokeMethod(m_uiContext.get(), [this, text] {
                                                    // Keeps the UTF-8 bytes alive while the notice is
                                                    // sent.
                                                    const QByteArray body = text.toUtf8();
                                                    ::BusSend<PM_UI_NOTIFY>(m_busSend, "短信发送失败", body.constData());
                                                }, Qt::QueuedConnection);
                                            });
    // Set before the thread starts; a loop that finds it false after its first wait ends for good.
    m_sender->SetSending(true);
    m_sender->Start();
}

// Only a station whose sender runs says so: a box ticked elsewhere must not
// silence the real sender before this one sends.
bool CSmsModule::IsSendingStation() const
{
    return m_sender && m_sender->IsSending();
}

void CSmsModule::SetSendingStation(bool sending)
{
    m_sendingStation = sending;
    // A station that already sends does not start or announce itself again. One whose sender was
    // switched off still has the object but counts as not sending, so it gets a new sender.
    if (sending && !IsSendingStation()) {
        StartSender();
        // Two senders would post the same outbox twice: the other one stops.
        NET_RECORD online{NET_SMS_SENDER_ONLINE, nullptr, 0};
        ::BusSend<PM_NET_SEND>(m_busSend, &online, 0);
    } else if (!sending && m_sender)
        m_sender->SetSending(false);
}

void CSmsModule::AnnounceTask(uint16_t code, const QString &id)
{
    // Lives until the send returns, as the record holds only a pointer to it.
    const QByteArray data = id.toUtf8();
    NET_RECORD record{code, data.constData(), uint32_t(data.size())};
    ::BusSend<PM_NET_SEND>(m_busSend, &record, 0);
}

void CSmsModule::OnNetReceived(const NET_RECORD *record, bool echo)
{
    if (!record)
        return;
    // The code is in the low 16 bits; 0x00030012 gives 0x0012.
    const uint16_t code = record->flags & 0xFFFF;
    // An echo is this station's own record coming back. After its own login the sending station
    // announces itself, and stations that receive this stop sending.
    if (code == NET_USER_LOGIN && echo && IsSendingStation()) {
        NET_RECORD online{NET_SMS_SENDER_ONLINE, nullptr, 0};
        ::BusSend<PM_NET_SEND>(m_busSend, &online, 0);
        return;
    }
    // Its own announcement comes back as an echo and must not switch this station off.
    if (code == NET_SMS_SENDER_ONLINE && !echo) {
        SetSendingStation(false);
        return;
    }
    if (code != NET_SMS_TASK_ADDED && code != NET_SMS_TASK_CHANGED)
        return;
    // The data is read by its length and not up to a zero byte. Missing data gives an empty id,
    // which the next test rejects as too short for a task.
    const QString id = record->data ? QString::fromUtf8(static_cast<const char *>(record->data), record->len) : QString();
    if (id.size() > kLongestTaskId || CSmsLists::IsSettingsRow(id))
        return;
    // The sender thread's own announcements echo on that thread; the list and the window are this thread's.
    if (!OnUserInterfaceThread()) {
        // The id is a copy, so the call does not depend on the record after this returns.
        CWaitGate::Post(m_uiContext.get(), [this, id, echo] { OnTaskEvent(id, echo); });
        return;
    }
    OnTaskEvent(id, echo);
}

void CSmsModule::OnTaskEvent(const QString &id, bool echo)
{
    // An echo needs no reading, since the change was made here. For another station's change the
    // row is read again; when that fails, the window is still told and works with the task as it
    // is in memory.
    if (!echo && m_lists.RefreshTask(id) == CSmsLists::RowState::Gone) {
        DropTask(id);
        return;
    }
    if (m_taskManager)
        m_taskManager->OnTaskEvent(id);
}

void CSmsModule::DropTask(const QString &id)
{
    // The window lets go of the row first, because the task it shows is freed next.
    if (m_taskManager)
        m_taskManager->DropRow(id);
    if (SMS_TASK *task = m_lists.FindSmsTask(id))
        m_lists.DeleteTask(task);
}

void CSmsModule::OnTableUpgrade(const char *table, int32_t *version)
{
    if (!table || !version || !SmsSchema::IsSmsTable(table))
        return;
    CRecordsetLease rs(m_busSend);
    // Without a connection the version stays as the caller gave it.
    if (rs)
        *version = SmsSchema::Upgrade(rs.Get(), table, *version);
}

// The sending station's own tasks queue whoever is logged in, or nobody.
bool CSmsModule::MayCompose(const SMS_RECIPIENT *recipient, QString &mobile)
{
    // An active station task passes before the right is looked at. Otherwise the right decides,
    // and a refusal is shown only on the user-interface thread.
    if (!CStationTask::Active() && !CheckRight(m_busSend, kRightSms, OnUserInterfaceThread()))
        return false;
    // A missing recipient or mobile gives an empty number, which passes, so the compose window can
    // open without one. Any other number must pass the check, which may rewrite it for the caller.
    mobile = recipient && recipient->mobile ? QString::fromUtf8(recipient->mobile) : QString();
    return mobile.isEmpty() || MobileNumber::Check(mobile, false);
}

CDlgSend *CSmsModule::ShowComposeDialog()
{
    // One window serves all calls, so recipients from several of them gather in it. It is placed
    // only when created and later stays where the user moved it.
    if (!m_compose) {
        m_compose = new CDlgSend(*this);
        // Sized before it is centred, as the move uses its size: a 600 by 400 window over a 1200
        // by 800 main window at 0,0 lands at 300,200.
        m_compose->adjustSize();
        if (QWidget *main = HostWindow::Main())
            m_compose->move(main->geometry().center() - m_compose->rect().center());
    }
    m_compose->showNormal();
    m_compose->raise();
    m_compose->activateWindow();
    return m_compose;
}

void CSmsModule::Compose(const SMS_RECIPIENT *recipient, const char *salutation)
{
    QString mobile;
    if (!MayCompose(recipient, mobile))
        return;
    CDlgSend *dialog = ShowComposeDialog();
    // Without a recipient the window just opens; the null message says that no text comes with
    // this one.
    if (recipient)
        dialog->AddRecipient(QString::fromUtf8(recipient->name), mobile, QString::fromUtf8(salutation), nullptr);
}

void CSmsModule::ComposeAt(const SMS_RECIPIENT *recipient, const SMS_COMPOSE_TEXT *text)
{
    QString mobile;
    if (!recipient || !text || !MayCompose(recipient, mobile))
        return;
    const QString message = QString::fromUtf8(text->text);
    // A null pointer tells the window that there is no text, which is different from an empty
    // text.
    ShowComposeDialog()->AddRecipient(QString::fromUtf8(recipient->name), mobile, QString::fromUtf8(text->salutation),
                                      text->text ? &message : nullptr);
}

void CSmsModule::ComposeChoice(const SMS_RECIPIENT *recipient, const SMS_CHOICE_TEXT *booking)
{
    QString mobile;
    if (!recipient || !booking || !MayCompose(recipient, mobile))
        return;
    ShowComposeDialog()->AddBookingRecipient(QString::fromUtf8(recipient->name), mobile,
                                             QString::fromUtf8(booking->salutation), QString::fromUtf8(booking->text));
}

void CSmsModule::Queue(const SMS_RECIPIENT *recipient, const SMS_TEXT *text)
{
    QString mobile;
    if (!recipient || !text || !MayCompose(recipient, mobile))
        return;
    const QString message = QString::fromUtf8(text->text);
    // Nothing to send is not noted as a failure, so it does not make a station task run again.
    if (message.isEmpty())
        return;
    CRecordsetLease rs(m_busSend);
    // A given time has to be in the form "yyyy-MM-dd HH:mm", because the sender compares it with
    // its own time in that form.
    const QString date = text->sendTime ? QString::fromUtf8(text->sendTime)
                                        : HostNow(m_busSend).toString(QLatin1String(SmsOutbox::kDateFormat));
    // The clinic's tags are replaced here, since the sender posts the stored text as it stands. A
    // failed insert is noted so that the station task that asked for it is tried again and not
    // counted as run.
    if (!rs || !SmsOutbox::Insert(m_busSend, rs.Get(), m_lists.ReplaceClinicTags(message),
                                  SmsOutbox::Entry(QString::fromUtf8(recipient->name), mobile), date))
        CStationTask::NoteFailure();
    else
        OutboxChanged();
}

void CSmsModule::RegisterKind(const SMS_TASK_KIND *kind)
{
    if (kind)
        m_lists.AddKind(kind->kind, QString::fromUtf8(kind->name));
}

void CSmsModule::SaveTask(SMS_TASK *task, bool isNew)
{
    if (!task)
        return;
    // A new task is owned here until the list takes it, so each return before that frees it. An
    // existing task is left alone, as it already belongs to the list.
    std::unique_ptr<SMS_TASK> created(isNew ? task : nullptr);
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    CSmsTemplateRecord record(rs.Get());
    record.SetTask(*task);
    // The table comes first: only a stored task enters the list and is announced, because other
    // stations read the row again when they hear of it.
    if (record.Write(isNew) != CTableRecord::WriteResult::Done) {
        ShowMessageBox(QStringLiteral("保存失败"), QString());
        return;
    }
    if (isNew)
        m_lists.AppendTask(created.release());
    // The task is still valid here, as the list now owns the same object.
    AnnounceTask(isNew ? NET_SMS_TASK_ADDED : NET_SMS_TASK_CHANGED, task->id);
}

void CSmsModule::FindTask(int kind, SMS_TASK **task)
{
    // Kind 0 marks templates, which are no tasks. In that case the caller's pointer is left
    // untouched; otherwise it becomes null when no active task is found. The task found still
    // belongs to the list.
    if (kind == 0 || !task)
        return;
    *task = m_lists.FindActiveTask(kind);
}
