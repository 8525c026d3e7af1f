// The rights held by the role of the logged-in user: empty until a login
// loads them, so every check answers "not held" before. Checks come from any
// thread; the login and the role editor change the list on the user-interface
// thread, so every access takes the lock.
#pragma once

#include "bus.h"

#include <QList>
#include <QMutex>
#include <QString>

class CRightsList {
public:
    bool Holds(int right) const;

    // Empties the list, then takes every right the role holds in the
    // database, in the order the rows come. No role: the list stays empty.
    // False when the query failed (the list is then empty).
    bool LoadForRole(IDbRecordset *recordset, const QString &roleId);
    void Clear();

    // The role editor saved the logged-in user's role: changes take effect at once.
    void Grant(int right);    // appended unless already held
    void Revoke(int right);   // first occurrence removed

    QList<int> Snapshot() const;

private:
    mutable QMutex m_mutex;
    QList<int> m_rights;
};
