// The message module as the bus sees it: the outbox and the task store other
// modules queue into, the compose window they open, the task kinds they own,
// and, on the sending station, the sender thread. One object per process.
#pragma once

#include "bus.h"
#include "smslists.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CDlgSend;
class CDlgTask;
class CFormMain;
class CSmsSender;

class CSmsModule {
public:
    static constexpr int kRightSms = 680;
    static constexpr int kCommandView = 1;
    // Task ids are 32 characters; a longer one in a record is not ours.
    static constexpr int kLongestTaskId = 33;

    CSmsModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CSmsModule();
    CSmsModule(const CSmsModule &) = delete;
    CSmsModule &operator=(const CSmsModule &) = delete;

    // The module object of the running process (the views and dialogs reach it so).
    static CSmsModule *Instance();

    void OnHostInit(uint8_t *proceed);
    void OnHostExit();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnUserLogin();
    void OnNetReceived(const NET_RECORD *record, bool echo);
    void OnTableUpgrade(const char *table, int32_t *version);

    void Compose(const SMS_RECIPIENT *recipient, const char *salutation);
    void ComposeAt(const SMS_RECIPIENT *recipient, const SMS_COMPOSE_TEXT *text);
    void ComposeChoice(const SMS_RECIPIENT *recipient, const SMS_CHOICE_TEXT *booking);
    void Queue(const SMS_RECIPIENT *recipient, const SMS_TEXT *text);
    void RegisterKind(const SMS_TASK_KIND *kind);
    void SaveTask(SMS_TASK *task, bool isNew);
    void FindTask(int kind, SMS_TASK **task);

    CSmsLists &Lists() { return m_lists; }
    PFN_BUS_SEND BusSend() const { return m_busSend; }
    bool IsSendingStation() const;
    // The settings dialog's choice; stopping takes effect at the sender's next cycle.
    void SetSendingStation(bool sending);
    // The compose window, made once; null before the first compose.
    CDlgSend *ComposeDialog() const;
    void SetTaskManager(CDlgTask *dialog);
    // The open outbox view, shown again when this station queued messages.
    void SetOutboxView(CFormMain *view);
    void OutboxChanged();
    void AnnounceTask(uint16_t code, const QString &id);
    // A task deleted at another station: out of an open task list first, then freed.
    void DropTask(const QString &id);

private:
    // The right, and a given mobile that passes the check (made normal in place).
    bool MayCompose(const SMS_RECIPIENT *recipient, QString &mobile);
    CDlgSend *ShowComposeDialog();
    // A new sender thread, sending; the one before it (stopped by another station) goes.
    void StartSender();
    // A task added, changed or deleted: read again unless it is this station's own, shown in an open task list.
    void OnTaskEvent(const QString &id, bool echo);

    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CSmsLists m_lists;
    bool m_sendingStation = false;
    std::unique_ptr<CSmsSender> m_sender;
    std::unique_ptr<QObject> m_uiContext;   // queued calls from the sender thread run in its name
    QPointer<CDlgSend> m_compose;
    QPointer<CDlgTask> m_taskManager;
    QPointer<CFormMain> m_outboxView;
};
