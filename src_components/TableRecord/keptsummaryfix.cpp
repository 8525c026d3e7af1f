// See keptsummaryfix.h.
#include "keptsummaryfix.h"

#include "keptsummary.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace {

// Rows a statement when copying into the temporary table.
constexpr int kFixRowsPerInsert = 500;
// Rows of the summary read at a time.
constexpr int kFixRowsPerPage = 20000;
// Rows of the difference added in one transaction, and how often one is tried.
constexpr int kFixRowsPerPart = 200;
constexpr int kPartAttempts = 5;

QString FixNegated(const QString &value)
{
    return value.startsWith(QLatin1Char('-')) ? value.mid(1) : QLatin1Char('-') + value;
}

} // namespace

CKeptSummaryFix::CKeptSummaryFix(IDbRecordset *recordset, const KeptSummary::Definition &summary,
                                 const std::atomic<bool> *stop)
    : m_recordset(recordset)
    , m_summary(summary)
    , m_stop(stop)
    , m_fix(QString::fromLatin1(summary.table) + QStringLiteral("_fix"))
{
    const QStringList columns = QString::fromLatin1(summary.columns).split(QLatin1Char(','));
    m_keys = columns.mid(0, summary.keys);
    m_figures = columns.mid(summary.keys);
}

CKeptSummaryFix::~CKeptSummaryFix()
{
    Recordset::Execute(m_recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1, %2").arg(m_fix, Numbered()));
}

QString CKeptSummaryFix::Numbered() const
{
    return m_fix + QStringLiteral("_numbered");
}

bool CKeptSummaryFix::Run()
{
    const QString table = QString::fromLatin1(m_summary.table);
    if (!Recordset::Execute(m_recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(m_fix))
        || !Recordset::Execute(m_recordset, QStringLiteral("CREATE TEMPORARY TABLE %1 LIKE %2").arg(m_fix, table))
        || Recordset::Query(m_recordset, QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) AS "
                                                        "columns FROM information_schema.statistics WHERE "
                                                        "table_schema=DATABASE() AND table_name=%1 AND "
                                                        "index_name='PRIMARY'")
                                             .arg(SqlQuote(table)))
               <= 0)
        return false;
    m_primaryOrder = Recordset::Field(m_recordset, "columns");
    return !m_primaryOrder.isEmpty() && ReadDifference() && Apply();
}

// One snapshot: its first read fixes what every later one sees. Reads of a
// snapshot take no lock, so no desk's save waits for them.
bool CKeptSummaryFix::ReadDifference()
{
    if (!Recordset::Execute(m_recordset, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")))
        return false;
    CTransactionGuard snapshot(m_recordset);
    if (!snapshot.IsOpen()
        || Recordset::Query(m_recordset, QStringLiteral("SELECT marked FROM %1 WHERE name=%2")
                                             .arg(QLatin1String(KeptSummary::kMarks), SqlQuote(QString::fromLatin1(m_summary.table))))
               < 0)
        return false;
    if (!m_recordset->IsEOF())
        m_generation = QString::number(Recordset::Field(m_recordset, "marked").toLongLong());
    if (!ReadRebuilt() || !ReadKept() || !snapshot.Commit())
        return false;
    QStringList zero;
    for (const QString &figure : m_figures)
        zero << figure + QStringLiteral("=0");
    return Recordset::Execute(m_recordset, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_fix, zero.join(QStringLiteral(" AND "))));
}

// The rows summed a month of the source at a time, named as the summary's columns.
bool CKeptSummaryFix::ReadRebuilt()
{
    const QString named = QStringLiteral("WITH g(%1) AS (%2) SELECT * FROM g").arg(QLatin1String(m_summary.columns));
    QStringList months;
    if (!KeptSummary::MonthlyRebuilt(m_recordset, m_summary, months))
        return false;
    for (const QString &month : months) {
        if (Stopped() || !AddRows(named.arg(month), false))
            return false;
    }
    return true;
}

bool CKeptSummaryFix::ReadKept()
{
    const QString page = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT %4 OFFSET %5")
                             .arg(QLatin1String(m_summary.columns), QLatin1String(m_summary.table), m_primaryOrder)
                             .arg(kFixRowsPerPage);
    for (qint64 offset = 0;; offset += kFixRowsPerPage) {
        const int rows = Recordset::Query(m_recordset, page.arg(offset));
        if (rows < 0)
            return false;
        if (!AddRows(QString(), true))
            return false;
        if (rows < kFixRowsPerPage)
            return true;
    }
}

// The current result's rows (or select's, when given) into the temporary
// table, their figures negated when asked.
bool CKeptSummaryFix::AddRows(const QString &select, bool negated)
{
    if (!select.isEmpty() && Recordset::Query(m_recordset, select) < 0)
        return false;
    const QString insert = QStringLiteral("INSERT INTO %1(%2) VALUES ").arg(m_fix, QLatin1String(m_summary.columns));
    QStringList rows;
    for (; !m_recordset->IsEOF(); m_recordset->MoveNext()) {
        QStringList values;
        for (const QString &key : m_keys)
            values << SqlQuote(Recordset::Field(m_recordset, key.toUtf8().constData()));
        for (const QString &figure : m_figures) {
            const QString value = Recordset::Field(m_recordset, figure.toUtf8().constData());
            values << SqlQuote(negated ? FixNegated(value) : value);
        }
        rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        if (rows.size() == kFixRowsPerInsert) {
            // A statement without rows keeps the current result and row.
            if (!Recordset::Execute(m_recordset, insert + rows.join(QLatin1Char(',')) + m_summary.Upsert(m_fix)))
                return false;
            rows.clear();
        }
    }
    return rows.isEmpty() || Recordset::Execute(m_recordset, insert + rows.join(QLatin1Char(',')) + m_summary.Upsert(m_fix));
}

// The difference added a part at a time in the summary's key order, each
// part its own short transaction, so that a desk's save waits for a few rows
// at most and seldom meets the rebuild in a deadlock; the last part clears the
// mark in its commit. Each part adds its share whatever the others did, so a
// rebuild stopped between parts leaves the mark and the next one adds what is
// still missing. A part the server refused (a deadlock with a desk's trigger)
// runs again: only the rebuild waits for that. The parts are the rows
// numbered once in key order: a part found by its offset read every row
// before it again, so a year's million rows took hours.
bool CKeptSummaryFix::Apply()
{
    const QString numbered = Numbered();
    if (!Recordset::Execute(m_recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(numbered))
        || !Recordset::Execute(m_recordset, QStringLiteral("CREATE TEMPORARY TABLE %1 (fix_row bigint NOT NULL "
                                                           "AUTO_INCREMENT PRIMARY KEY) SELECT * FROM %2 ORDER BY %3")
                                                .arg(numbered, m_fix, m_primaryOrder))
        || Recordset::Query(m_recordset, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(numbered)) <= 0)
        return false;
    const qint64 rows = Recordset::Field(m_recordset, "n").toLongLong();
    const QString mark = QStringLiteral("INSERT INTO %1(name,marked,rebuilt) VALUES(%2,%3,%3) ON DUPLICATE KEY UPDATE "
                                        "rebuilt=GREATEST(rebuilt,%3)")
                             .arg(QLatin1String(KeptSummary::kMarks), SqlQuote(QString::fromLatin1(m_summary.table)),
                                  m_generation);
    for (qint64 offset = 0;; offset += kFixRowsPerPart) {
        const bool last = offset + kFixRowsPerPart >= rows;
        QStringList statements = m_summary.Added(QStringLiteral("(SELECT * FROM %1 WHERE fix_row>%2 AND fix_row<=%3)")
                                                     .arg(numbered)
                                                     .arg(offset)
                                                     .arg(offset + kFixRowsPerPart));
        if (last)
            statements << mark;
        if (Stopped())
            return false;
        bool added = false;
        for (int attempt = 0; attempt < kPartAttempts && !added; ++attempt)
            added = CTransactionGuard::RunAll(m_recordset, statements);
        if (!added || last)
            return added;
    }
}
