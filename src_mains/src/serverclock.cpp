/*
 * Answers what time it is, either from the local clock plus a stored offset or by asking the
 * database. TakeDatabaseTime sets up the offset and the trust, and has to run before Now can use
 * the local clock. Each Now first calls isTrusted, which compares the wall clock with a steady one
 * and withdraws trust after a jump. While trust is missing, every Now with a target queries the
 * database.
 */
#include "serverclock.h"

#include "bus.h"
#include "messagebus.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <time.h>
#include "recordsetlease.h"

namespace {
// A clock step larger than this is somebody setting the clock, not drift.
constexpr qint64 kClockStepMs = 2000;
const char kNowQuery[] = "select now() as time";
}

CServerClock &CServerClock::instance()
{
    static CServerClock clock;
    return clock;
}

void CServerClock::reset()
{
    m_trusted = false;
    m_databaseLocal = false;
    m_offsetMs = 0;
}

qint64 CServerClock::SteadyMs()
{
#ifdef CLOCK_BOOTTIME
    // Counts suspended time too, as the wall clock does.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    // The fallback counts from its first call. That is enough, because only differences between
    // two readings are used.
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

CServerClock::Answer CServerClock::AskDatabase(QDateTime &time)
{
    CRecordsetLease lease(MessageBus::BusSend);
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return Answer::NoRecordset;
    Answer answer = Answer::NoRows;
    if (rs->Query(kNowQuery) > 0) {
        // Text in another format gives an invalid time but still counts as Answer::Time, so
        // callers have to check validity themselves.
        time = QDateTime::fromString(QString::fromUtf8(rs->GetField("time")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        answer = Answer::Time;
    }
    return answer;
}

void CServerClock::TakeDatabaseTime()
{
    QString address;
    BusSend<PM_DB_GET_SERVER_ADDRESS>(MessageBus::BusSend, &address, 0);
    if (address.startsWith(QLatin1String("127"))) {
        m_databaseLocal = true;
        m_trusted = true;
        return;
    }
    QDateTime server;
    if (AskDatabase(server) != Answer::Time || !server.isValid())
        return;
    m_wallAtTake = QDateTime::currentMSecsSinceEpoch();
    m_steadyAtTake = SteadyMs();
    // Server 10:00:05 against local 10:00:00 gives +5000, which Now adds to the local time.
    m_offsetMs = server.toMSecsSinceEpoch() - m_wallAtTake;
    // Set last, so that whoever sees the trust also finds the offset and both reference readings
    // in place.
    m_trusted = true;
}

bool CServerClock::isTrusted()
{
    if (!m_trusted || m_databaseLocal)
        return m_trusted;
    const qint64 wall = QDateTime::currentMSecsSinceEpoch() - m_wallAtTake;
    const qint64 steady = SteadyMs() - m_steadyAtTake;
    // If the clock is put forward an hour one minute after the offset was taken, wall is about
    // 3660000 and steady about 60000; the difference of 3600000 exceeds the limit.
    if (std::llabs(wall - steady) > kClockStepMs)
        m_trusted = false;   // never trusted again during this run
    return m_trusted;
}

void CServerClock::Now(QDateTime *now, char *trusted)
{
    if (!now)
        return;
    const bool isTrustedNow = isTrusted();
    if (isTrustedNow) {
        *now = QDateTime::currentDateTime().addMSecs(m_offsetMs);
    } else {
        QDateTime server;
        const Answer answer = AskDatabase(server);
        // Returns before the flag is written, so both outputs keep the caller's values. With no
        // rows, only the time stays untouched and the flag becomes 0.
        if (answer == Answer::NoRecordset)
            return;
        if (answer == Answer::Time)
            *now = server;   // invalid when the text did not parse
    }
    if (trusted)
        *trusted = isTrustedNow ? 1 : 0;
}
