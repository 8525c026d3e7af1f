/*
 * Copies the workers' rows of salaryinit into table salary for one month. AnyStandard and
 * WorkersPaid are plain reads, each on a lease of its own. Pay works in one transaction: it locks
 * the month's rows of the chosen workers, stops if a worker marked fresh already has some, reads
 * the standards and lets PayWorker update or insert worker by worker. Its steps share one
 * recordset, so each result is copied into a list before the next statement replaces it.
 */
#include "salarypayment.h"

#include "salaryrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QList>

namespace SalaryPayment {

namespace {

struct PaidStandard {
    QString worker;
    QString item;
    double value = 0;
};

struct PaidRow {
    QString id;
    QString worker;
    QString item;
};

// FOR UPDATE holds the rows until the transaction ends, so this has to run inside one. ok tells a
// failed query from a month without rows, as both return an empty list.
QList<PaidRow> LockMonthRows(IDbRecordset *recordset, const QStringList &workers, const QString &month, bool *ok)
{
    QList<PaidRow> rows;
    const int found = Recordset::Query(recordset, QStringLiteral("SELECT id,worker,salary FROM salary WHERE worker "
                                                                 "IN(%1) AND date=%2 FOR UPDATE")
                                                      .arg(SqlQuoteList(workers), SqlQuote(month)));
    *ok = found >= 0;
    for (int i = 0; i < found && !recordset->IsEOF(); ++i, recordset->MoveNext())
        rows.append({Recordset::Field(recordset, "id"), Recordset::Field(recordset, "worker"),
                     Recordset::Field(recordset, "salary")});
    return rows;
}

// A worker without a row in salaryinit has no entry in the list; PayWorker then writes nothing for
// that worker and still succeeds.
QList<PaidStandard> Standards(IDbRecordset *recordset, const QStringList &workers, bool *ok)
{
    QList<PaidStandard> standards;
    const int found = Recordset::Query(recordset, QStringLiteral("SELECT worker,salary,value FROM salaryinit WHERE "
                                                                 "worker IN(%1)")
                                                      .arg(SqlQuoteList(workers)));
    *ok = found >= 0;
    for (int i = 0; i < found && !recordset->IsEOF(); ++i, recordset->MoveNext())
        standards.append({Recordset::Field(recordset, "worker"), Recordset::Field(recordset, "salary"),
                          Recordset::Field(recordset, "value").toDouble()});
    return standards;
}

bool InsertPaid(PFN_BUS_SEND busSend, IDbRecordset *recordset, const PaidStandard &standard, const QString &month)
{
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CSalaryRecord record(recordset);
    record.SetId(id);
    record.SetWorker(standard.worker);
    record.SetSalary(standard.item);
    record.SetAmount(standard.value);
    record.SetDate(month);
    // An empty id means the bus gave none; the test comes before Insert, so no row with an empty
    // key is written.
    return !id.isEmpty() && record.Insert();
}

// The amount is written with two decimals: 1234.5 goes out as 1234.50 and 0.126 as 0.13. No
// earlier value is compared, because LockMonthRows already holds the row.
bool UpdatePaid(IDbRecordset *recordset, const PaidRow &row, double value)
{
    return Recordset::Execute(recordset, QStringLiteral("UPDATE salary SET value=%1 WHERE id=%2")
                                             .arg(QString::number(value, 'f', 2), SqlQuote(row.id)));
}

// One worker's standards into the month: existing rows of an item updated,
// the other items inserted; rows of items without a standard stay.
bool PayWorker(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &worker,
               const QList<PaidStandard> &standards, const QList<PaidRow> &rows, const QString &month)
{
    // With standards of 3000 for item 1 and 200 for item 2, and a month that holds only item 1,
    // the row of item 1 becomes 3000.00 and item 2 is inserted.
    for (const PaidStandard &standard : standards) {
        if (standard.worker != worker)
            continue;
        bool updated = false;
        // The loop goes on after a hit, so several rows of one item in the month all get the
        // standard's value.
        for (const PaidRow &row : rows) {
            if (row.worker == worker && row.item == standard.item) {
                if (!UpdatePaid(recordset, row, standard.value))
                    return false;
                updated = true;
            }
        }
        if (!updated && !InsertPaid(busSend, recordset, standard, month))
            return false;
    }
    return true;
}

} // namespace

// One row settles the question, hence LIMIT 1. False also stands for no connection, a failed query
// or an empty list of workers.
bool AnyStandard(PFN_BUS_SEND busSend, const QStringList &workers)
{
    CRecordsetLease rs(busSend);
    if (!rs || workers.isEmpty())
        return false;
    return rs.Query(QStringLiteral("SELECT worker FROM salaryinit WHERE worker IN(%1) LIMIT 1").arg(SqlQuoteList(workers))) > 0;
}

QStringList WorkersPaid(PFN_BUS_SEND busSend, const QStringList &workers, const QString &month)
{
    QStringList paid;
    CRecordsetLease rs(busSend);
    if (!rs || workers.isEmpty())
        return paid;
    // Grouping gives one line per worker, so a worker with five item rows in the month is named
    // once.
    const int found = rs.Query(QStringLiteral("SELECT worker,count(*) as times FROM salary WHERE worker IN(%1) AND "
                                              "date=%2 group by worker")
                                   .arg(SqlQuoteList(workers), SqlQuote(month)));
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        if (rs.Field("times").toInt() >= 1)
            paid.append(rs.Field("worker"));
    return paid;
}

Result Pay(PFN_BUS_SEND busSend, const QMap<QString, bool> &chosen, const QString &month, QString *paidElsewhere)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::Failed;
    const QStringList workers = chosen.keys();
    // The guard may run the body again after a deadlock, so rows and standards are read inside it
    // and never carried over from the first run.
    return CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        bool ok = false;
        const QList<PaidRow> rows = LockMonthRows(rs.Get(), workers, month, &ok);
        if (!ok)
            return Result::Failed;
        // This comes after the lock and before the first write, so a refusal has nothing to undo.
        // With d1 marked true and d2 false, rows of d2 pass and will be updated, while a single
        // row of d1 ends the payment.
        for (const PaidRow &row : rows) {
            if (chosen.value(row.worker)) {
                if (paidElsewhere)
                    *paidElsewhere = row.worker;
                return Result::PaidElsewhere;
            }
        }
        const QList<PaidStandard> standards = Standards(rs.Get(), workers, &ok);
        if (!ok)
            return Result::Failed;
        for (const QString &worker : workers) {
            if (!PayWorker(busSend, rs.Get(), worker, standards, rows, month))
                return Result::Failed;
        }
        return Result::Done;
    });
}

} // namespace SalaryPayment
