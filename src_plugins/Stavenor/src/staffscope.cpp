/*
 * Answers what the user may see and change by combining copies from the staff cache with facts
 * asked over the bus: who he is, his rights, the settings and how branches nest. The class itself
 * remembers none of these between calls, so they are asked again for each question. The list
 * methods filter the cached workers and add to the caller's list, while the scope and record
 * checks work from the user's id, his cached section and his rights. The out-values of the bus
 * questions start empty or zero, so one that stays unanswered reads as empty text or no.
 */
#include "staffscope.h"

#include "checkright.h"
#include "sqlquote.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include "recordsetlease.h"

namespace {

// Ids handed to CheckRight. Each one narrows what its holder may see or do, so a user holding none
// of them gets the widest answers below.
enum StaffRight {
    kRightDomainScope = 1862,       // head office: staff and statistics limited to the user's domain
    kRightOwnBranchStatistics = 1882,
    kRightEntryOnlySelf = 1871,
    kRightModifyOnlyOwn = 1867,
    kRightDeleteOnlyOwn = 1869,
    kRightChangeOnlyToday = 1890,
    kRightStatisticsOnlySelf = 1863,
};

const char kQuickCharge[] = "快速收费";

// Mask 0 lets every worker through, otherwise one shared bit is enough: mask 6 meets sort 4 but
// not sort 8.
bool MeetsMask(int mask, int sort)
{
    return mask == 0 || (mask & sort) != 0;
}

bool Listed(const WORKER_LIST &list, const QString &id)
{
    return std::any_of(list.begin(), list.end(), [&](const WORKER_ITEM &item) { return item.id == id; });
}

// The directory ids of a branch list "a;b;"; a last id without ";" counts,
// empty ids in between are kept.
QStringList BranchIds(const QString &section)
{
    // split gives at least one element even for empty text, so last() is valid. Empty text becomes
    // a single empty id, which is dropped, and a worker without branches has no ids at all.
    QStringList ids = section.split(QLatin1Char(';'));
    if (ids.last().isEmpty())
        ids.removeLast();
    return ids;
}

} // namespace

CStaffScope::CStaffScope(PFN_BUS_SEND busSend, const CWorkerCache &cache)
    : m_busSend(busSend)
    , m_cache(cache)
{
}

void CStaffScope::ListActive(int mask, WORKER_LIST *list)
{
    const QString userId = UserId();
    const bool headOffice = IsHeadOffice();
    const bool domainTest = headOffice && HasRight(kRightDomainScope);
    QString branchFilter;
    // The filter stays empty at the head office and outside chain mode, and an empty filter
    // switches off the branch test in the loop.
    if (!headOffice && Setting("IsChainMode") == QLatin1String("1"))
        branchFilter = Setting("LocalDomainID");
    const QString userSection = UserSection();

    for (const WORKER_CACHE_ITEM &worker : m_cache.Items()) {
        if (!worker.active || !MeetsMask(mask, worker.sort))
            continue;
        // Costs one bus message per worker, so it comes after the tests that need only the cached
        // row.
        if (domainTest && !IsWithin(worker.section, userSection))
            continue;
        // A worker without a section passes whatever the local branch is.
        if (!worker.section.isEmpty() && !branchFilter.isEmpty() && !worker.section.contains(branchFilter))
            continue;
        // The front is that of the caller's list, so the user also lands before entries it already
        // held.
        if (worker.id == userId)
            list->push_front({worker.id, worker.name});
        else
            list->push_back({worker.id, worker.name});
    }
    // This entry carries an empty id and comes last. Mask 0 does not bring it, although it selects
    // all workers.
    if (mask & WORKER_SORT_QUICK_CHARGE)
        list->push_back({QString(), QString::fromUtf8(kQuickCharge)});
}

void CStaffScope::ListForEntry(int mask, WORKER_LIST *list)
{
    if (!HasRight(kRightEntryOnlySelf)) {
        ListActive(mask, list);
        return;
    }
    const auto user = User();
    if (user && (mask & user->sort))
        list->push_back({user->id, user->name});
}

void CStaffScope::ListByDomain(const STAFF_DOMAIN_QUERY &query, WORKER_LIST *list)
{
    const QString domainId = QString::fromUtf8(query.domainId);
    for (const WORKER_CACHE_ITEM &worker : m_cache.Items()) {
        // Listed also sees what the caller brought in, so calls for several domains can fill one
        // list without repeating a worker.
        if (!worker.active || !MeetsMask(query.mask, worker.sort) || Listed(*list, worker.id))
            continue;
        const QStringList branches = BranchIds(worker.section);
        if (std::any_of(branches.begin(), branches.end(), [&](const QString &id) { return IsWithin(id, domainId); }))
            list->push_back({worker.id, worker.name});
    }
}

void CStaffScope::ListWithRight(int right, WORKER_LIST *list)
{
    CRecordsetLease lease(m_busSend);
    IDbRecordset *recordset = lease.Get();
    if (!recordset)
        return;
    const QString sql = QStringLiteral("select distinct id_user from _SAFE_AUTHORITY, _safe_subjectto where id_module=%1 "
                                       "and _safe_subjectto.id_role=_SAFE_AUTHORITY.id_role")
                            .arg(right);
    // The rows give only ids. Names come from the cache afterwards, and an id that is not cached
    // or belongs to an inactive worker is dropped.
    QStringList users;
    if (recordset->Query(sql.toUtf8().constData()) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            users.append(QString::fromUtf8(recordset->GetField("id_user")));
    }
    for (const QString &userId : users) {
        const auto worker = m_cache.Find(userId);
        if (worker && worker->active)
            list->push_back({userId, worker->name});
    }
}

// The branch condition takes the column's table prefix ("a.Server" gives
// "a.section=..."), so it stays unambiguous in a query over joined tables.
QString CStaffScope::ScopeCondition(const QString &column)
{
    // At the head office right 1862 alone decides, and right 1863 is asked only in a branch.
    if (IsHeadOffice()) {
        if (HasRight(kRightDomainScope)) {
            const qsizetype dot = column.lastIndexOf(QLatin1Char('.'));
            // In "a.Server" the dot is at 1, so left(2) gives "a."; a bare column gives no prefix.
            const QString prefix = dot < 0 ? QString() : column.left(dot + 1);
            return prefix + QStringLiteral("section=") + SqlQuote(UserSection());
        }
        // A condition that is true for every row, so the caller can join the result with "and"
        // without testing for an empty text.
        return QStringLiteral("1=1");
    }
    if (HasRight(kRightStatisticsOnlySelf))
        return column + QLatin1Char('=') + SqlQuote(UserId());
    return QStringLiteral("1=1");
}

bool CStaffScope::SectionAllowed(const QString &branchId)
{
    if (!HasRight(kRightOwnBranchStatistics))
        return true;
    return UserSection().contains(branchId);
}

bool CStaffScope::CanModify(const RECORD_STAMP &stamp)
{
    return MayChange(stamp, kRightModifyOnlyOwn);
}

bool CStaffScope::CanDelete(const RECORD_STAMP &stamp)
{
    return MayChange(stamp, kRightDeleteOnlyOwn);
}

// The two limits add up: a holder of both rights may change only his own records of today. A null
// owner is compared as empty text, and a null date becomes one too short to be today.
bool CStaffScope::MayChange(const RECORD_STAMP &stamp, int ownRecordsRight)
{
    if (HasRight(ownRecordsRight) && QString::fromUtf8(stamp.owner ? stamp.owner : "") != UserId())
        return false;
    if (!HasRight(kRightChangeOnlyToday))
        return true;
    return IsToday(stamp.date ? stamp.date : "");
}

// "YYYYMMDD" with at most one more character, or "YYYY-MM-DD" with anything
// behind it, against the server's date. No server time: not today.
bool CStaffScope::IsToday(const char *date)
{
    const size_t length = strlen(date);
    if (length < 8)
        return false;
    QDateTime now;
    BusSend<PM_HOST_NOW>(m_busSend, &now, 0);
    if (!now.isValid())
        return false;
    // The length picks the form: 8 or 9 characters are compared by their first 8 as yyyyMMdd, 10
    // or more by their first 10 as yyyy-MM-dd. "2024-05-06 10:30" is thus cut to "2024-05-06".
    const bool digitsOnly = length <= 9;
    const QByteArray today = now.toString(digitsOnly ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd")).toLatin1();
    return QByteArray(date, digitsOnly ? 8 : 10) == today;
}

QString CStaffScope::UserId()
{
    QString userId;
    BusSend<PM_USER_GET_ID>(m_busSend, 0, &userId);
    return userId;
}

std::optional<WORKER_CACHE_ITEM> CStaffScope::User()
{
    const QString userId = UserId();
    // Without a login the cache is not searched, so an empty id cannot match a cached row.
    return userId.isEmpty() ? std::nullopt : m_cache.Find(userId);
}

QString CStaffScope::UserSection()
{
    const auto user = User();
    return user ? user->section : QString();
}

QString CStaffScope::UserName()
{
    const auto user = User();
    return user ? user->name : QString();
}

bool CStaffScope::HasRight(int right)
{
    return CheckRight(m_busSend, right, false) != 0;
}

bool CStaffScope::IsHeadOffice()
{
    int32_t headOffice = 0;
    BusSend<PM_HOST_IS_HEAD_OFFICE>(m_busSend, 0, &headOffice);
    return headOffice != 0;
}

QString CStaffScope::Setting(const char *name)
{
    QString value;
    BusSend<PM_SETTING_GET>(m_busSend, name, &value);
    return value;
}

bool CStaffScope::IsWithin(const QString &id, const QString &ancestorId)
{
    // The pair holds bare pointers, so both byte arrays must stay alive until the bus call
    // returns.
    const QByteArray idText = id.toUtf8();
    const QByteArray ancestorText = ancestorId.toUtf8();
    DOMAIN_PAIR pair{idText.constData(), ancestorText.constData()};
    uint8_t within = 0;
    BusSend<PM_ORG_IS_WITHIN>(m_busSend, &pair, &within);
    return within != 0;
}
