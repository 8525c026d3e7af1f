/*
 * Counts patients by first visit date, for up to three years side by side. AnswerAnnualQuery
 * chooses the counter by kindId: kind 1 gives twelve month rows, kinds 2 to 4 give one row per
 * term of a list fetched over the bus. Both counters run one query per year; the first year
 * appends the rows, and later years fill their own value column in those same rows.
 */
#include "annualstatistics.h"

#include "patientbus.h"

#include <QStringList>
#include "recordsetlease.h"

namespace {

constexpr int kNewPatients = 1;

struct TermKind {
    int kind;
    int termClass;
    const char *column;
};
// The kind numbers must agree with those in RegisterStatisticKinds. The column goes into the SQL
// text as it stands, so it has to be a plain column name of table patient.
const TermKind kTermKinds[] = {{2, 9, "aim"}, {3, 10, "style"}, {4, 11, "howKnow"}};

// Bounds are eight-digit dates, for 2024 '20240101' to '20241231', both included. The text ends
// with its order by, so no further condition can be appended.
QString YearCondition(int year)
{
    return QStringLiteral("first_date >='%1' and first_date <='%2' order by first_date")
        .arg(QString::number(year) + QStringLiteral("0101"), QString::number(year) + QStringLiteral("1231"));
}

// The row for label i of year index y: appended for the first year, else the existing one.
STAT_MONTH_ROW *RowFor(STAT_MONTH_ROWS &rows, qsizetype first, qsizetype i, int y, const QString &label)
{
    // Use the returned pointer before the next append, which may move the rows.
    if (y == 0) {
        rows.append(STAT_MONTH_ROW{label, {0, 0, 0}});
        return &rows.last();
    }
    return first + i < rows.size() ? &rows[first + i] : nullptr;
}

void CountNewPatients(IDbRecordset *rs, const STAT_QUERY &query, STAT_MONTH_ROWS &rows)
{
    // Rows already in the list stay untouched: with 4 there, March of the second year is found at
    // index 4 + 2.
    const qsizetype first = rows.size();
    // Capped at three because a row holds three values.
    for (int y = 0; y < qMin(query.yearCount, 3); ++y) {
        int perMonth[12] = {};
        const QString sql = QStringLiteral("select first_date from patient where ") + YearCondition(query.year[y]);
        if (rs->Query(sql.toUtf8().constData()) > 0)
            for (; !rs->IsEOF(); rs->MoveNext()) {
                // "20240315" gives 3 and counts in perMonth[2]; a missing or malformed month falls
                // outside 1 to 12 and is skipped.
                const int month = QByteArray(rs->GetField("first_date")).mid(4, 2).toInt();
                if (month >= 1 && month <= 12)
                    ++perMonth[month - 1];
            }
        // Runs even when the query found nothing, so the first year always creates its twelve
        // rows, with zeros if need be.
        for (int m = 0; m < 12; ++m)
            if (STAT_MONTH_ROW *row = RowFor(rows, first, m, y, QStringLiteral("%1月").arg(m + 1)))
                row->value[y] = perMonth[m];
    }
}

// The terms are read once, so index t means the same term in every year.
void CountTerms(IDbRecordset *rs, const TermKind &kind, const STAT_QUERY &query, STAT_MONTH_ROWS &rows)
{
    TERM_LIST terms;
    BusSend<PM_TERM_LIST>(PatientBus(), kind.termClass, &terms);
    QStringList names;
    for (const TERM_ITEM *term : terms)
        names << term->name;
    const qsizetype first = rows.size();
    for (int y = 0; y < qMin(query.yearCount, 3); ++y) {
        QList<int> counts(names.size(), 0);
        const QString sql = QStringLiteral("select %1 as date from patient where ").arg(QLatin1String(kind.column)) +
                            YearCondition(query.year[y]);
        if (rs->Query(sql.toUtf8().constData()) > 0)
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const QString text = Field(rs, "date");
                // A term counts when its name occurs anywhere in the text, so one patient can
                // count under several terms and the rows may add up to more than the patients.
                for (qsizetype t = 0; t < names.size(); ++t)
                    if (text.contains(names[t]))
                        ++counts[t];
            }
        for (qsizetype t = 0; t < names.size(); ++t)
            if (STAT_MONTH_ROW *row = RowFor(rows, first, t, y, names[t]))
                row->value[y] = counts[t];
    }
}

} // namespace

void RegisterStatisticKinds(MODULE_HANDLE self)
{
    const STAT_KIND kinds[] = {
        {1, self, "新增病人数统计", "月份", "位"},
        {2, self, "就诊目的统计", "就诊目的", "位"},
        {3, self, "就诊方式统计", "就诊方式", "位"},
        {4, self, "知晓方式统计", "知晓方式", "位"},
    };
    for (const STAT_KIND &kind : kinds)
        BusSend<PM_STAT_REGISTER_KIND>(PatientBus(), &kind, 0);
}

void AnswerAnnualQuery(const STAT_QUERY &query, STAT_MONTH_ROWS &rows)
{
    const TermKind *termKind = nullptr;
    for (const TermKind &kind : kTermKinds)
        if (kind.kind == query.kindId)
            termKind = &kind;
    // Unknown kinds leave before a recordset is leased, with rows unchanged.
    if (query.kindId != kNewPatients && !termKind)
        return;
    CRecordsetLease lease(PatientBus());
    IDbRecordset *rs = lease.Get();
    if (!rs)
        return;
    if (termKind)
        CountTerms(rs, *termKind, query, rows);
    else
        CountNewPatients(rs, query, rows);
}
