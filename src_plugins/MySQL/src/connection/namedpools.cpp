/*
 * Lends connections from one pool per name: Acquire checks the name, PoolOf finds or builds the
 * pool under the lock, and the connecting itself runs after that lock is released.
 */
#include "namedpools.h"

#include "dbsettings.h"

#include "configxml.h"

#include <QRegularExpression>

CNamedPools::~CNamedPools() = default;

bool CNamedPools::IsValidName(const QString &name)
{
    // Each part between slashes starts with a letter: "Ralliste/HeadOffice" passes, "/HeadOffice"
    // and "Ralliste//HeadOffice" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(/[A-Za-z][A-Za-z0-9_]*)*$"));
    return pattern.match(name).hasMatch() && name != QLatin1String("DBConnect");
}

CDbPool *CNamedPools::PoolOf(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    if (m_refused)
        return nullptr;
    auto found = m_pools.find(name);
    if (found != m_pools.end())
        return found->second->pool.get();
    QString dbName;
    // Nothing is stored for such a name, so the next borrow reads the configuration again.
    if (!ReadConfigValue(name, QStringLiteral("dbname"), dbName) || dbName.isEmpty())
        return nullptr;
    auto named = std::make_unique<Named>();
    named->settings.Set(ReadDbSettings(name));
    named->pool = std::make_unique<CDbPool>(named->settings);
    named->pool->SetQuestionPossible([] { return false; });
    named->pool->SetInitialised();
    // The pointer outlives the lock because entries are not erased before the destructor.
    CDbPool *pool = named->pool.get();
    m_pools.emplace(name, std::move(named));
    return pool;
}

IDbRecordset *CNamedPools::Acquire(const QString &name)
{
    if (!IsValidName(name))
        return nullptr;
    CDbPool *pool = PoolOf(name);
    return pool ? pool->Acquire() : nullptr;
}

void CNamedPools::Refuse()
{
    QMutexLocker lock(&m_mutex);
    m_refused = true;
    for (auto &[name, named] : m_pools)
        named->pool->Refuse();
}
