// A card whose type belongs to the head office is fetched again from there
// before it is used: first the card row, then its operations. The answers come
// from the synchronisation service through the shared remote refresh, whose
// guard ends the wait. A password of such a card is cleared at the head
// office first.
#pragma once

#include "bus.h"
#include "carddata.h"
#include "remoterefresh.h"

#include <QObject>
#include <QString>

#include <functional>

class CPlanCache;

class CCardOnlineRefresh : public QObject {
    Q_OBJECT

public:
    // What the owning window does at each step.
    struct Hooks {
        std::function<void(bool)> busy;               // true while the head office is asked: the commands are off
        std::function<void(const QString &)> status;  // the status line's text; empty hides it
        std::function<void(CardRow)> reloaded;        // the card as read again after the head office's answer
        std::function<void()> timedOut;               // after "连接超时，请重试！" was told
        std::function<void()> finished;               // the card's operations came too
        std::function<void()> passwordCleared;        // the head office cleared the password: clear it here
        std::function<void()> beforeOperations;       // the card came: just before its operations are asked
    };

    enum class Start { NoRequest, Sent, Cancelled, Refused };

    CCardOnlineRefresh(PFN_BUS_SEND busSend, CPlanCache &cache, Hooks hooks, QObject *parent = nullptr);

    // card may be null (a number typed but not found here).
    Start Refresh(CTessimorbaseRecord *card, const QString &number);
    // True when the head office must clear it first (the request is then sent).
    bool ClearPasswordRemotely(CTessimorbaseRecord &card);
    // The operation log's card: its row, then its operations pushed from the
    // head office. A time-out is told in the status line only.
    void RefreshLog(const QString &cardId);
    // A branch of a chain, which has a head office to ask.
    static bool HasHeadOffice(PFN_BUS_SEND busSend);
    bool Waiting() const { return !m_pendingKey.isEmpty(); }

    // How long the window waits for an answer; tests shorten it.
    static void SetWait(int milliseconds);

    // The service's answer, as it reaches the shared refresh.
    Q_INVOKABLE void syncRefreshDone(QString key, int result);

private:
    void OnAnswer(QString key, int result);   // key by value: the pending one is cleared
    bool AsksHeadOffice(CTessimorbaseRecord *card, const QString &number) const;
    void Send(const char *key, const QString &where, uint32_t flags);
    void OnCardAnswer();
    void OnPasswordAnswer(int result);

    PFN_BUS_SEND m_busSend;
    CPlanCache &m_cache;
    Hooks m_hooks;
    QString m_pendingKey;
    CRemoteRefresh m_refresh;
    QString m_cardId;
    QString m_code;
    bool m_forLog = false;
};
