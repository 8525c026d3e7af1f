// A named lock of the server on one connection: desks that take the same
// name run one after the other, whatever rows they touch. Given back when
// the object goes (or by Release). Not part of a transaction: take it before
// the transaction opens and give it back after the commit.
#pragma once

#include "bus.h"

#include <QString>

class CNamedLock {
public:
    // nameExpression: an SQL expression of the lock's name, built from
    // constants and quoted values only.
    CNamedLock(IDbRecordset *recordset, const QString &nameExpression);
    ~CNamedLock();
    CNamedLock(const CNamedLock &) = delete;
    CNamedLock &operator=(const CNamedLock &) = delete;

    // Waits up to the seconds given for the lock; false when it could not be had.
    bool Acquire(int seconds = 30);
    void Release();
    // Whether the server answered the last Acquire: a wait that ran out is an
    // answer, a failed statement is not.
    bool Answered() const { return m_answered; }

private:
    IDbRecordset *m_recordset;
    QString m_name;
    bool m_held = false;
    bool m_answered = false;
};
