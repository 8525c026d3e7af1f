#include "upgradeturn.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QStringList>

namespace {
// The lock's name holds the database's: servers hold clinics' databases side by side.
const char kTurnName[] = "CONCAT('q8 table upgrade ', MD5(DATABASE()))";
constexpr int kPollSeconds = 1;   // how often the waiting desk's window is painted
// The holder's connections: rows of table parameter of the marks' type, one per connection.
const char kSessionsName[] = "~upgrade session";
constexpr int kMarkType = 2;

QString SessionOf(IDbRecordset *recordset)
{
    return Recordset::Query(recordset, QStringLiteral("SELECT CONNECTION_ID() AS session")) > 0
               ? Recordset::Field(recordset, "session")
               : QString();
}
} // namespace

CUpgradeTurn::CUpgradeTurn(IDbRecordset *recordset)
    : m_recordset(recordset), m_lock(recordset, QString::fromLatin1(kTurnName))
{
}

// A holder that lost the turn ends its table first: its list goes only now.
CUpgradeTurn::~CUpgradeTurn()
{
    if (m_held)
        TakeListAway();
}

bool CUpgradeTurn::Take(const std::function<void()> &waiting)
{
    bool got = m_lock.Acquire(0);
    while (!got && m_lock.Answered()) {
        if (waiting)
            waiting();
        got = m_lock.Acquire(kPollSeconds);
    }
    if (!got)
        return false;
    // The last holder lost its turn while its statements went on: they end first.
    while (LastHolderStillRuns()) {
        if (waiting)
            waiting();
        Recordset::Query(m_recordset, QStringLiteral("SELECT SLEEP(%1) AS slept").arg(kPollSeconds));
    }
    TakeListAway();
    m_held = true;
    NoteSession(m_recordset);
    return true;
}

bool CUpgradeTurn::LastHolderStillRuns()
{
    const QString listed = QStringLiteral("select intValue from parameter where name=%1 and type=%2")
                               .arg(SqlQuote(QLatin1String(kSessionsName)), QString::number(kMarkType));
    return Recordset::Query(m_recordset, QStringLiteral("select count(*) as n from information_schema.processlist "
                                                        "where id in (%1) and id<>CONNECTION_ID()")
                                             .arg(listed)) > 0 &&
           Recordset::Field(m_recordset, "n").toInt() > 0;
}

void CUpgradeTurn::TakeListAway()
{
    QStringList mine;
    for (const QString &session : std::as_const(m_sessions))
        mine << SqlQuote(session);
    // A holder takes away its own rows only: a desk that took the turn since lists its own.
    const QString which = m_held ? QStringLiteral(" and intValue in (%1)").arg(mine.join(QLatin1Char(',')))
                                 : QString();
    if (m_held && mine.isEmpty())
        return;
    Recordset::Execute(m_recordset, QStringLiteral("delete from parameter where name=%1 and type=%2%3")
                                        .arg(SqlQuote(QLatin1String(kSessionsName)), QString::number(kMarkType), which));
}

bool CUpgradeTurn::StillHeld()
{
    if (!m_held || m_lost)
        return !m_lost;
    // A read on a session the server ended runs again on a new one, which
    // holds no lock: either way the answer is not 1.
    const bool held =
        Recordset::Query(m_recordset, QStringLiteral("SELECT IS_USED_LOCK(%1) = CONNECTION_ID() AS held").arg(kTurnName)) > 0 &&
        Recordset::Field(m_recordset, "held") == QLatin1String("1");
    m_lost = !held;
    return held;
}

void CUpgradeTurn::NoteSession(IDbRecordset *recordset)
{
    if (!m_held || m_lost || !recordset)
        return;
    const QString session = SessionOf(recordset);
    if (session.isEmpty() || m_sessions.contains(session))
        return;
    m_sessions.insert(session);
    Recordset::Execute(m_recordset, QStringLiteral("insert into parameter(id,name,intValue,type) VALUES(%1,%2,%3,%4)")
                                        .arg(SqlQuote(QStringLiteral("~upgrade %1").arg(session)),
                                             SqlQuote(QLatin1String(kSessionsName)), session, QString::number(kMarkType)));
}
