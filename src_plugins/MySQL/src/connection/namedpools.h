// Connections to other databases than this workstation's, each named by the
// Config.xml group that holds its DBConnect keys ("Ralliste/HeadOffice"),
// one pool per name, made at the first borrow. A name whose group has no
// database name lends nothing; a failed connect asks no one and fails that
// borrow only.
#pragma once

#include "bus.h"
#include "dbpool.h"
#include "dbsettingsstore.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CNamedPools {
public:
    CNamedPools() = default;
    ~CNamedPools();   // closes every connection; borrowers must be done
    CNamedPools(const CNamedPools &) = delete;
    CNamedPools &operator=(const CNamedPools &) = delete;

    IDbRecordset *Acquire(const QString &name);
    void Refuse();   // at exit: nothing lent from now on

    static bool IsValidName(const QString &name);

private:
    struct Named {
        CDbSettingsStore settings;
        std::unique_ptr<CDbPool> pool;
    };
    CDbPool *PoolOf(const QString &name);

    QMutex m_mutex;
    std::map<QString, std::unique_ptr<Named>> m_pools;
    bool m_refused = false;
};
