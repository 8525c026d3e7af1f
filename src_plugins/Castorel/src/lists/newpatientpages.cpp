/*
 * Cuts the new-patient list into pages over a key order held in memory. ReadOrder reads and sorts
 * the keys once; ReadPage resumes from the figures at the end of the row before, reads the next
 * keys' patients and sets subtotals and the total between them. RowCount works from the keys
 * alone. Positions are indexes into the order, so it must stay the same from the first page to the
 * last.
 */
#include "newpatientpages.h"

#include "listpages.h"
#include "newpatientqueries.h"

#include <QHash>

#include <algorithm>

namespace NewPatientPages {

namespace {

const QList<const char *> kKeyColumns{"id", "howKnow", "start_patient"};
const QList<const char *> kFigureColumns{"id",     "howKnow",      "start_patient", "name",   "number",
                                         "sex",    "mobile",       "first_doctor",  "visits", "amount"};

// By source descending (the empty source last), then by day and id. Sorted
// here: the server sorts a year of a chain's new patients by re-reading
// every row from the table.
bool ListedBefore(const Key &a, const Key &b)
{
    if (const int source = a.howKnow.compare(b.howKnow, Qt::CaseInsensitive); source != 0)
        return source > 0;
    if (a.startPatient != b.startPatient)
        return a.startPatient < b.startPatient;
    return a.id < b.id;
}

// Where a page starts and what the rows before it summed.
struct Running {
    // Index in the order of the first key not yet handled.
    qsizetype next = 0;
    double subtotal = 0;
    double total = 0;
};

Running RunningAfter(const QStringList *after)
{
    if (!after)
        return {};
    return {after->value(kNextColumn).toLongLong(), after->value(kSubtotalColumn).toDouble(),
            after->value(kTotalColumn).toDouble()};
}

QStringList Ended(QStringList row, const Running &running)
{
    // Pads the short subtotal and total rows too, so the carried values sit in the same columns
    // whatever the kind.
    row.resize(kColumns);
    row[kNextColumn] = QString::number(running.next);
    // 17 significant digits bring a double back from text unchanged, so the sums do not drift from
    // page to page.
    row[kSubtotalColumn] = QString::number(running.subtotal, 'g', 17);
    row[kTotalColumn] = QString::number(running.total, 'g', 17);
    return row;
}

QStringList SubtotalRow(const Running &running)
{
    return Ended({kSubtotalRow, QString::asprintf("消费小计：￥%.2f", running.subtotal)}, running);
}

// The page's patients read with their figures, by id.
bool ReadFigures(PFN_BUS_SEND busSend, const Order &order, const Running &from, qsizetype end,
                 QHash<QString, QStringList> &byId)
{
    QStringList ids;
    for (qsizetype i = from.next; i < end; ++i)
        ids << order[i].id;
    const Page read = ListPages::ReadRows(busSend, NewPatientQueries::NewPatientsAmong(ids), kFigureColumns);
    // Kept by id because the statement returns the patients in no order; the caller walks the keys
    // instead.
    for (const QStringList &row : read.rows)
        byId.insert(row[0], row);
    return read.lent;
}

} // namespace

bool ReadOrder(PFN_BUS_SEND busSend, const QString &keysSql, Order &order)
{
    const Page read = ListPages::ReadRows(busSend, keysSql, kKeyColumns);
    order.clear();
    order.reserve(read.rows.size());
    for (const QStringList &row : read.rows)
        order.append({row[0], row[1], row[2]});
    std::stable_sort(order.begin(), order.end(), &ListedBefore);
    return read.lent;
}

Page ReadPage(PFN_BUS_SEND busSend, const Order &order, const QStringList *after, int limit)
{
    // The total is the list's last row, so after it comes an empty page that still counts as read.
    if (after && after->value(0) == kTotalRow)
        return {true, -1, {}};
    Running running = RunningAfter(after);
    // At least one patient is taken, so a limit of 0 still moves on. From 100 with limit 50 and
    // 120 keys, the page ends at 120.
    const qsizetype end = std::min<qsizetype>(order.size(), running.next + std::max(1, limit));
    QHash<QString, QStringList> byId;
    Page page;
    if (!ReadFigures(busSend, order, running, end, byId))
        return page;
    page.lent = true;
    for (; running.next < end; ++running.next) {
        const Key &key = order[running.next];
        // A patient removed since the order was read is left out.
        const auto found = byId.constFind(key.id);
        if (found == byId.cend())
            continue;
        // Compares with the key before in the order, not the row before on the page, so a change
        // of source at a page's start is seen too. A subtotal is never a page's last row: a
        // patient or the total follows it, so its sum, not yet reset, is not resumed from.
        if (running.next > 0 && key.howKnow != order[running.next - 1].howKnow) {
            page.rows.append(SubtotalRow(running));
            running.subtotal = 0;
        }
        const QStringList &figures = *found;
        const double amount = figures[9].toDouble();
        running.subtotal += amount;
        running.total += amount;
        // The row carries the position after itself. With 100 and 50 in one source and 30 in the
        // next, the patient rows end with 1/100/100, 2/150/150 and 3/30/180 (next, subtotal,
        // total).
        Running after = running;
        ++after.next;
        page.rows.append(Ended({kPatientRow, figures[1], figures[2], figures[3], figures[4], figures[5], figures[6],
                                figures[7], figures[8], QString::asprintf("￥%.2f", amount), figures[0]},
                               after));
    }
    // Reached only by the page that uses up the keys; it closes the last source, then the list.
    if (running.next == order.size()) {
        page.rows.append(SubtotalRow(running));
        page.rows.append(Ended({kTotalRow, QString::asprintf("消费合计：￥%.2f", running.total)}, running));
    }
    return page;
}

qint64 RowCount(const Order &order)
{
    qint64 sources = 1;
    for (qsizetype i = 1; i < order.size(); ++i)
        if (order[i].howKnow != order[i - 1].howKnow)
            ++sources;
    // Patients, one subtotal per source and the total: 5 patients of 2 sources make 5+2+1=8. An
    // empty order gives 2, the closing subtotal and total.
    return order.size() + sources + 1;
}

} // namespace NewPatientPages
