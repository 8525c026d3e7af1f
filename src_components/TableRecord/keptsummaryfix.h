// A summary's rebuild that desks' saves never wait for: the rows as they are
// summed, and the summary as it stands, are both read from one snapshot
// without a lock, into a temporary table of the summary's form as the
// difference between the two; short transactions then add that difference
// to the summary, a part of its rows each. What desks' triggers added after the snapshot
// stays added, so the summary ends equal to its rows however long the reading
// took. The mark that the summary is not known to equal its rows is cleared
// in the last one, unless it was set again after the snapshot.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace KeptSummary {
struct Definition;
}

class CKeptSummaryFix {
public:
    // A stop raised ends it between two statements, the mark left set.
    CKeptSummaryFix(IDbRecordset *recordset, const KeptSummary::Definition &summary,
                    const std::atomic<bool> *stop = nullptr);
    ~CKeptSummaryFix();
    CKeptSummaryFix(const CKeptSummaryFix &) = delete;
    CKeptSummaryFix &operator=(const CKeptSummaryFix &) = delete;

    bool Run();

private:
    bool ReadDifference();
    bool ReadRebuilt();
    bool ReadKept();
    bool AddRows(const QString &select, bool negated);
    bool Apply();
    bool Stopped() const { return m_stop && *m_stop; }
    // The difference's rows numbered in the summary's key order, for its parts.
    QString Numbered() const;

    IDbRecordset *m_recordset;
    const KeptSummary::Definition &m_summary;
    const std::atomic<bool> *m_stop;
    QString m_fix;             // the temporary table's name
    QStringList m_keys;        // the summary's key columns
    QStringList m_figures;     // its summed columns, the count last
    QString m_primaryOrder;    // its primary key's columns, for reading it in pages
    QString m_generation = QStringLiteral("0");   // the mark the snapshot saw
};
