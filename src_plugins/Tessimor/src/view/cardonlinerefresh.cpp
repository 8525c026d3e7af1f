/*
 * Brings a card and its operations up to date from the head office, and has a card's password
 * cleared there. Refresh and RefreshLog send the card request first; its answer leads through
 * OnAnswer to OnCardAnswer, which sends the operations request, and the answer to that ends the
 * run with the finished hook. Requests go one after the other: m_pendingKey tells OnAnswer which
 * one was answered, while m_cardId, m_code and m_forLog carry the run from step to step. The owner
 * follows the progress through the hooks.
 */
#include "cardonlinerefresh.h"

#include "hostnow.h"
#include "messagebox.h"
#include "plancache.h"
#include "sqlquote.h"
#include "waitgate.h"

namespace {

const char kBaseKey[] = "tessimorbase";
const char kOperationsKey[] = "tessimoroper";
const char kClearPasswordKey[] = "tessimorbase:clearpassword";
constexpr uint32_t kBaseFlags = 0x80000;
constexpr uint32_t kOperationsFlags = 0x80480000;
// The log's own requests: the card unflagged, its operations pushed.
constexpr uint32_t kLogBaseFlags = 0;
// The log's two values are the ones above without bit 0x80000.
constexpr uint32_t kLogOperationsFlags = 0x80400000;
const char kPasswordRetry[] = "密码清空失败，请重试一次！";

int &RefreshWait()
{
    // One wait shared by all objects of the class, 30 seconds at first. Send reads it again each
    // time, so SetWait takes effect with the next request.
    static int wait = 30000;
    return wait;
}

QString RefreshSetting(PFN_BUS_SEND busSend, const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(busSend, name, &value);
    return value;
}

// Only a branch of a chain has a head office to ask; an unanswered request
// would leave the card unusable.
} // namespace

bool CCardOnlineRefresh::HasHeadOffice(PFN_BUS_SEND busSend)
{
    int32_t head = 0;
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(busSend, 0, &head);
    return head != 1 && RefreshSetting(busSend, "IsChainMode") == QLatin1String("1");
}

void CCardOnlineRefresh::SetWait(int milliseconds)
{
    RefreshWait() = milliseconds;
}

CCardOnlineRefresh::CCardOnlineRefresh(PFN_BUS_SEND busSend, CPlanCache &cache, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_busSend(busSend)
    , m_cache(cache)
    , m_hooks(std::move(hooks))
    , m_refresh([this] { return m_pendingKey; },
                [this](CRemoteRefresh::State state, int result) {
                    // Asking means there is no answer yet. A time-out reaches OnAnswer as -1, the
                    // other states with their result.
                    if (state != CRemoteRefresh::State::Asking)
                        OnAnswer(m_pendingKey, state == CRemoteRefresh::State::TimedOut ? -1 : result);
                },
                RefreshWait(), nullptr)
{
}

// A type of this clinic's own needs nothing, nor a card of a head-office type
// opened here today (the head office cannot know it yet).
bool CCardOnlineRefresh::AsksHeadOffice(CTessimorbaseRecord *card, const QString &number) const
{
    PlanEntry plan = card ? m_cache.FindPlan(card->GetMembercat()) : nullptr;
    if (plan && plan->GetBEdit() != 0)
        return false;
    if (!plan && number.isEmpty())
        return false;
    if (plan && card->GetSection().isEmpty()) {
        const QString today = HostNow(m_busSend).toString(QStringLiteral("yyyyMMdd"));
        // A full time such as 2024-05-10 08:30:00 is parsed whole, a bare 2024-05-10 by its first
        // 10 characters. An unreadable date gives an empty text, which does not equal today, so
        // the check goes on to HasHeadOffice.
        const QDateTime opened = QDateTime::fromString(card->GetStartDate().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDate openedDay = opened.isValid() ? opened.date() : QDate::fromString(card->GetStartDate().left(10), Qt::ISODate);
        if (openedDay.toString(QStringLiteral("yyyyMMdd")) == today)
            return false;
    }
    return HasHeadOffice(m_busSend);
}

CCardOnlineRefresh::Start CCardOnlineRefresh::Refresh(CTessimorbaseRecord *card, const QString &number)
{
    m_hooks.busy(false);
    m_hooks.status(QString());
    m_forLog = false;
    if (!AsksHeadOffice(card, number))
        return Start::NoRequest;
    m_cardId = card ? card->GetId() : QString();
    if (m_cardId.isEmpty() && number.isEmpty()) {
        ShowMessageBox(QStringLiteral("卡号、ID不能都为空!"), QString());
        return Start::Refused;
    }
    if (card && card->GetState() == 2)
        return Start::Cancelled;
    m_hooks.busy(true);
    m_hooks.status(QStringLiteral("会员卡联网更新中，请稍后！"));
    if (!number.isEmpty() && card)
        card->SetCode(number);
    // m_code serves only when there is no id. The number is then not empty, so the request and the
    // later ByCode look for the same code.
    m_code = number.isEmpty() && card ? card->GetCode() : number;
    Send(kBaseKey,
         m_cardId.isEmpty() ? QStringLiteral("select * from tessimorbase where code=%1").arg(SqlQuote(number))
                            : QStringLiteral("select * from tessimorbase where id=%1").arg(SqlQuote(m_cardId)),
         kBaseFlags);
    return Start::Sent;
}

bool CCardOnlineRefresh::ClearPasswordRemotely(CTessimorbaseRecord &card)
{
    if (!AsksHeadOffice(&card, card.GetCode()))
        return false;
    m_cardId = card.GetId();
    m_code = card.GetCode();
    m_hooks.busy(true);
    // The head office runs a statement of its own; only the card's id travels.
    Send(kClearPasswordKey, m_cardId, kBaseFlags);
    return true;
}

void CCardOnlineRefresh::RefreshLog(const QString &cardId)
{
    m_forLog = true;
    m_cardId = cardId;
    m_code.clear();
    m_hooks.busy(true);
    m_hooks.status(QStringLiteral("会员卡联网更新中，请稍后！"));
    Send(kBaseKey, QStringLiteral("select * from tessimorbase where id=%1").arg(SqlQuote(cardId)), kLogBaseFlags);
}

void CCardOnlineRefresh::Send(const char *key, const QString &where, uint32_t flags)
{
    m_pendingKey = QString::fromUtf8(key);
    // The request points into this text and both are locals, so the pointers hold only until Send
    // returns.
    const QByteArray whereText = where.toUtf8();
    SYNC_REQUEST request;
    request.key = key;
    request.where = whereText.constData();
    request.flags = flags;
    request.notify = &m_refresh;
    m_refresh.SetGuardMs(RefreshWait());
    // Begun before the message goes out, so an answer that arrives during the bus call finds the
    // request open.
    m_refresh.Begin();
    BusSend<PM_SYNC_REFRESH>(m_busSend, &request, nullptr);
}

void CCardOnlineRefresh::syncRefreshDone(QString key, int result)
{
    m_refresh.syncRefreshDone(key, result);
}

// A late answer after the time-out, or not ours, was dropped by the refresh.
void CCardOnlineRefresh::OnAnswer(QString key, int result)
{
    // Cleared first, as the steps below may send the next request and set it anew. key is a copy
    // because the caller passes m_pendingKey itself; a reference would be emptied here.
    m_pendingKey.clear();
    if (result < 0 && m_forLog) {
        m_hooks.busy(false);
        m_hooks.status(QStringLiteral("连接超时，无法更新会员卡数据！"));
        return;
    }
    // Outside the log, busy is not lifted on a time-out; a new Refresh lifts it at its start.
    if (result < 0) {
        m_hooks.status(QStringLiteral("连接超时，无法使用！"));
        ShowMessageBox(QStringLiteral("连接超时，请重试！"), QString());
        m_hooks.timedOut();
        return;
    }
    if (key == QLatin1String(kClearPasswordKey))
        OnPasswordAnswer(result);
    else if (key == QLatin1String(kBaseKey))
        OnCardAnswer();
    else {
        m_hooks.busy(false);
        m_hooks.status(QStringLiteral("会员卡联网更新成功！"));
        m_hooks.finished();
    }
}

void CCardOnlineRefresh::OnCardAnswer()
{
    if (m_forLog) {
        // This hook may be left empty; the others are called without a test and must be set.
        if (m_hooks.beforeOperations)
            m_hooks.beforeOperations();
        Send(kOperationsKey, QStringLiteral("select * from tessimoroper where cardid=%1").arg(SqlQuote(m_cardId)),
             kLogOperationsFlags);
        return;
    }
    CardRow card = m_cardId.isEmpty() ? CardData::ByCode(m_busSend, m_code) : CardData::ById(m_busSend, m_cardId);
    if (!card) {
        m_hooks.status(QStringLiteral("未找到相关会员卡！"));
        return;
    }
    // Taken before the card is moved away. A card asked for by number gets its id here, which the
    // operations request needs.
    m_cardId = card->GetId();
    m_hooks.reloaded(std::move(card));
    Send(kOperationsKey, QStringLiteral("select * from tessimoroper where cardid=%1").arg(SqlQuote(m_cardId)),
         kOperationsFlags);
}

void CCardOnlineRefresh::OnPasswordAnswer(int result)
{
    if (result == 1) {
        m_hooks.passwordCleared();
        m_hooks.busy(false);
        return;
    }
    m_hooks.status(QString::fromUtf8(kPasswordRetry));
    ShowMessageBox(QString::fromUtf8(kPasswordRetry), QString());
    // The card is read again even though the password was not cleared. If it is found, its
    // operations are asked for next, and their answer lifts busy.
    OnCardAnswer();
}
