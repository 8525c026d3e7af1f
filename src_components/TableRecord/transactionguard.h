// A multi-row save in one transaction: opened in the constructor, rolled back
// in the destructor unless Commit() succeeded, so an early return or an
// exception never leaves half a save behind.
//
//   CTransactionGuard transaction(rs.Get());
//   if (!transaction.IsOpen() || !rs.Execute(updateReceipt) || !rs.Execute(insertDetail))
//       return false;                       // rolled back here
//   return transaction.Commit();
//
// Statements that are all known up front: CTransactionGuard::RunAll(rs, list),
// with the work that must stand or fall with them (its log lines) as the third
// argument, run on the same connection before the commit. A save written as
// one function: CTransactionGuard::Run(rs, work); one with outcomes of its
// own: CTransactionGuard::RunFor(rs, done, failed, work); one that writes a
// record in place: RunForRecord(rs, record, done, failed, work). They run the
// transaction once more when the server ended it for a deadlock with another
// desk (it was rolled back whole), so the user is told only of a second
// refusal; work must then start again from what it was given.
#pragma once

#include "bus.h"

#include <QStringList>

#include <functional>

class CTransactionGuard {
public:
    explicit CTransactionGuard(IDbRecordset *recordset);
    ~CTransactionGuard();
    CTransactionGuard(const CTransactionGuard &) = delete;
    CTransactionGuard &operator=(const CTransactionGuard &) = delete;

    bool IsOpen() const { return m_open; }
    // Whether the rows are stored; after a failed COMMIT the destructor rolls back.
    bool Commit();

    // Every statement or none; beforeCommit false takes them back.
    static bool RunAll(IDbRecordset *recordset, const QStringList &statements,
                       const std::function<bool()> &beforeCommit = {});
    // work's statements in one transaction, committed when it returns true.
    static bool Run(IDbRecordset *recordset, const std::function<bool()> &work);
    // work's statements in one transaction, committed when it returns done;
    // its other outcomes as it gave them, failed when the transaction did not
    // open or the commit was refused.
    template <typename Outcome>
    static Outcome RunFor(IDbRecordset *recordset, Outcome done, Outcome failed, const std::function<Outcome()> &work)
    {
        Outcome outcome = failed;
        const bool committed = Run(recordset, [&] {
            outcome = work();
            return outcome == done;
        });
        return committed ? done : outcome == done ? failed : outcome;
    }

    // RunFor for a save that writes record in place (a record marks what it
    // stored): each run starts from record as given, and an outcome other
    // than done leaves it so, so the next save writes the same columns again.
    template <typename Outcome, typename Record>
    static Outcome RunForRecord(IDbRecordset *recordset, Record &record, Outcome done, Outcome failed,
                                const std::function<Outcome()> &work)
    {
        const Record given = record;
        const Outcome outcome = RunFor<Outcome>(recordset, done, failed, [&] {
            record = given;
            return work();
        });
        if (outcome != done)
            record = given;
        return outcome;
    }

private:
    IDbRecordset *m_recordset;
    bool m_open = false;
};
