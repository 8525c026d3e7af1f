// See keptsummarybulk.h.
#include "keptsummarybulk.h"

#include "keptsummary.h"
#include "recordsetlease.h"

#include <utility>

// Begin puts the selected rows' figures, negated, in a temporary table for each summary; Finish
// adds the same rows' figures as they stand after the change, so the net difference is left, and
// applies that to the summary. From Begin until End a session variable keeps the triggers aside;
// the destructor calls End too, for the paths where Finish did not get that far.
CKeptSummaryBulk::CKeptSummaryBulk(IDbRecordset *recordset, std::vector<const KeptSummary::Definition *> summaries,
                                   const QString &rows)
    : m_recordset(recordset)
    , m_summaries(std::move(summaries))
    , m_rows(rows)
{
}

CKeptSummaryBulk::~CKeptSummaryBulk()
{
    End();
}

QString CKeptSummaryBulk::Difference(const KeptSummary::Definition &summary) const
{
    return QString::fromLatin1(summary.table) + QStringLiteral("_bulk");
}

// A temporary table neither ends the caller's transaction nor is undone by its rollback.
bool CKeptSummaryBulk::Begin()
{
    if (m_summaries.empty())
        return true;
    // Set before the first statement, so End also cleans up after a Begin that failed halfway.
    m_begun = true;
    if (!Recordset::Execute(m_recordset, QStringLiteral("SET " KEPT_BULK_VARIABLE "=1")))
        return false;
    for (const KeptSummary::Definition *summary : m_summaries) {
        const QString difference = Difference(*summary);
        QStringList negated;
        for (const QString &figure : QString::fromLatin1(summary->columns).split(QLatin1Char(',')).mid(summary->keys))
            negated << QStringLiteral("%1=-%1").arg(figure);
        // LIKE copies the primary key too, which Finish's ON DUPLICATE KEY UPDATE needs to meet
        // these rows.
        const QStringList statements = {
            QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(difference),
            QStringLiteral("CREATE TEMPORARY TABLE %1 LIKE %2").arg(difference, QLatin1String(summary->table)),
            QStringLiteral("INSERT INTO %1(%2) ").arg(difference, QLatin1String(summary->columns))
                + summary->RebuiltRows(m_rows),
            QStringLiteral("UPDATE %1 SET %2").arg(difference, negated.join(QLatin1Char(','))),
        };
        for (const QString &sql : statements)
            if (!Recordset::Execute(m_recordset, sql))
                return false;
    }
    return true;
}

bool CKeptSummaryBulk::Finish()
{
    for (const KeptSummary::Definition *summary : m_summaries) {
        const QString difference = Difference(*summary);
        // A group taken out as -3 and summed again as 5 leaves 2 to add; one whose key changed
        // leaves -3 under the old key and 3 under the new.
        const QStringList statements =
            QStringList{QStringLiteral("INSERT INTO %1(%2) ").arg(difference, QLatin1String(summary->columns))
                        + summary->RebuiltRows(m_rows) + summary->Upsert(difference)}
            + summary->Added(difference);
        // A failure here can leave earlier summaries already changed: the caller must roll back.
        for (const QString &sql : statements)
            if (!Recordset::Execute(m_recordset, sql))
                return false;
    }
    End();
    return true;
}

void CKeptSummaryBulk::End()
{
    if (!m_begun)
        return;
    m_begun = false;
    Recordset::Execute(m_recordset, QStringLiteral("SET " KEPT_BULK_VARIABLE "=NULL"));
    for (const KeptSummary::Definition *summary : m_summaries)
        Recordset::Execute(m_recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(Difference(*summary)));
}
