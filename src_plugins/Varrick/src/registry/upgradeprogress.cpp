/*
 * Keeps one table's upgrade restartable through its version row and a mark row in table parameter.
 * For a table that has a version, StatementStarting writes the mark, StepDone moves the version on
 * and removes the mark, and StepStopped removes the mark alone. For a fresh table Begin writes the
 * mark, StepDone stores nothing, and Finish writes the version and removes the mark together.
 * m_stored and m_id mirror the version row: they decide whether Store writes, and whether it
 * inserts or updates.
 */
#include "upgradeprogress.h"

#include "sqlquote.h"
#include "recordsetlease.h"
#include "trace.h"
#include "transactionguard.h"

#include <QStringList>

#include <utility>

CUpgradeProgress::CUpgradeProgress(const QString &table, const QString &id, int stored, bool fresh, StepSink onStep)
    : m_table(table), m_id(id), m_stored(stored), m_onStep(std::move(onStep)), m_fresh(fresh)
{
}

// A module may upgrade an old table of its own while it upgrades this one.
bool CUpgradeProgress::IsMine(const char *table) const
{
    return table && m_table.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0;
}

void CUpgradeProgress::StepStarting(const char *table, int from, int to)
{
    if (!IsMine(table))
        return;
    // Only StepDone clears this, so a step that stops or fails leaves it set for StepFailed().
    m_stepRunning = true;
    if (m_onStep)
        m_onStep(from, to);
}

void CUpgradeProgress::StepDone(IDbRecordset *recordset, const char *table, int version)
{
    if (!IsMine(table))
        return;
    m_stepRunning = false;
    if (m_fresh)
        return;   // stored once, at the end
    // The version goes first. A run killed between the two leaves a mark such as 3:5 beside
    // version 4, which ResumeAt passes over once steps start from 4. In the other order the step
    // from 3 would run again from its first statement.
    Store(recordset, version);
    ClearMark(recordset);
}

namespace {
constexpr int kStatementMark = 2;   // parameter.type of the marks; 0 are versions
const char kBeingMade[] = "new";    // a fresh table's mark
}

QString CUpgradeProgress::MarkId(const QString &table)
{
    // Cut to 32 characters: the tilde and at most 31 of the name. The tilde keeps the id apart
    // from that of the version row, which is inserted under the bare name.
    return (QLatin1Char('~') + table).left(32);
}

int CUpgradeProgress::ResumeAt(IDbRecordset *recordset, const char *table, int from)
{
    // Comes before the test for a fresh table, so its connections are reported too.
    if (IsMine(table) && recordset && m_watch)
        m_watch(recordset);
    if (!IsMine(table) || !recordset || m_fresh)
        return -1;
    const QString sql = QStringLiteral("select strValue from parameter where id=%1 and type=%2")
                            .arg(SqlQuote(MarkId(m_table)), QString::number(kStatementMark));
    if (Recordset::Query(recordset, sql) <= 0)
        return -1;
    const QStringList mark = Recordset::Field(recordset, "strValue").split(QLatin1Char(':'));
    bool fromOk = false, indexOk = false;
    const int markedFrom = mark.value(0).toInt(&fromOk);
    const int index = mark.value(1).toInt(&indexOk);
    // A mark 3:5 gives 5 when the step starts from 3, and -1 when it starts from 4 or the text is
    // not two numbers.
    return mark.size() == 2 && fromOk && indexOk && markedFrom == from ? index : -1;
}

void CUpgradeProgress::StatementStarting(IDbRecordset *recordset, const char *table, int from, int index)
{
    if (!IsMine(table) || !recordset)
        return;
    ClearMark(recordset);   // old parameter tables have no primary key to replace on
    Recordset::Execute(recordset, QStringLiteral("insert into parameter(id,name,strValue,type) VALUES(%1,%1,%2,%3)")
                                      .arg(SqlQuote(MarkId(m_table)), SqlQuote(QStringLiteral("%1:%2").arg(from).arg(index)),
                                           QString::number(kStatementMark)));
}

void CUpgradeProgress::StepStopped(IDbRecordset *recordset, const char *table)
{
    // A fresh table's mark stays until its version is stored.
    if (IsMine(table) && !m_fresh)
        ClearMark(recordset);
}

void CUpgradeProgress::ClearMark(IDbRecordset *recordset)
{
    if (recordset)
        Recordset::Execute(recordset, ClearMarkStatement());
}

void CUpgradeProgress::Store(IDbRecordset *recordset, int version)
{
    // With 3 stored, a call with 3 or less writes nothing, so Finish can repeat what StepDone
    // stored.
    if (!recordset || version <= m_stored)
        return;
    bool stored = false;
    if (!m_id.isEmpty()) {
        stored = Recordset::Execute(recordset, QStringLiteral("update parameter set intValue=%1 where id=%2")
                                                   .arg(QString::number(version), SqlQuote(m_id)));
    } else {
        stored = Recordset::Execute(recordset, QStringLiteral("insert into parameter(id,name,intValue) VALUES(%1,%1,%2)")
                                                   .arg(SqlQuote(m_table), QString::number(version)));
        // The row exists now, so the next version updates it instead of inserting a second row.
        if (stored)
            m_id = m_table;
    }
    if (stored)
        m_stored = version;
}

void CUpgradeProgress::StatementFailed(const char *module, const char *table, int from, int index, uint32_t error)
{
    constexpr uint32_t kBinaryLogNeedsSuper = 1419;
    if (error == kBinaryLogNeedsSuper)
        m_triggersRefused = true;
    LogNotice("table upgrade of %s, step from %d: statement %d failed with error %u (module %s)", table, from, index,
              error, module);
}

QString CUpgradeProgress::ClearMarkStatement() const
{
    return QStringLiteral("delete from parameter where id=%1 and type=%2")
        .arg(SqlQuote(MarkId(m_table)), QString::number(kStatementMark));
}

// A fresh table's mark and its version land in one commit each.
void CUpgradeProgress::Begin(IDbRecordset *recordset)
{
    if (!m_fresh || !recordset)
        return;
    CTransactionGuard::RunAll(recordset, {ClearMarkStatement(),
                                          QStringLiteral("insert into parameter(id,name,strValue,type) VALUES(%1,%1,%2,%3)")
                                              .arg(SqlQuote(MarkId(m_table)), SqlQuote(QLatin1String(kBeingMade)),
                                                   QString::number(kStatementMark))});
}

void CUpgradeProgress::Finish(IDbRecordset *recordset, int version)
{
    if (!m_fresh || !recordset) {
        Store(recordset, version);
        return;
    }
    // Store changes both members before the commit is known. With 0 and an empty id, a failed
    // commit puts these back, so a later Store inserts again.
    const int stored = m_stored;
    const QString id = m_id;
    CTransactionGuard transaction(recordset);
    Store(recordset, version);
    // When the version could not be written the mark stays, and LeftHalfMade still reports the
    // table.
    if (m_stored == version)
        Recordset::Execute(recordset, ClearMarkStatement());
    if (transaction.IsOpen() && !transaction.Commit()) {
        m_stored = stored;   // nothing of it stands
        m_id = id;
    }
}

bool CUpgradeProgress::LeftHalfMade(IDbRecordset *recordset, const QString &table)
{
    const QString sql = QStringLiteral("select strValue from parameter where id=%1 and type=%2")
                            .arg(SqlQuote(MarkId(table)), QString::number(kStatementMark));
    // A statement mark such as 3:5 differs from this text, so a table killed inside a later step
    // is not taken for half made.
    return Recordset::Query(recordset, sql) > 0 && Recordset::Field(recordset, "strValue") == QLatin1String(kBeingMade);
}
