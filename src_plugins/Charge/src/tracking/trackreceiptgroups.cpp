/*
 * Collects lines under their receipt and gives the qualifying receipts back sorted. A hash leads
 * from the id to an index in m_groups; the caller hands that index to AddItem, and it stays right
 * while the vector grows.
 */
#include "trackreceiptgroups.h"

#include <algorithm>
#include <numeric>

CTrackReceiptGroups::CTrackReceiptGroups(int lines)
{
    if (lines > 0)
        m_places.reserve(lines);
}

qsizetype CTrackReceiptGroups::Find(const QByteArray &id, const QByteArray &date,
                                    const std::function<TrackQueries::TRACK_RECEIPT()> &make)
{
    const auto found = m_places.constFind(id);
    if (found != m_places.constEnd())
        return found.value();
    // make() runs only for an id not met before, while the caller's recordset still stands on that
    // line.
    Group group{make(), QByteArray(), false};
    // Days are digits of one length; ids compare as the tables' collation
    // does, without letter case.
    group.order = date + '\0' + group.receipt.id.toUpper().toUtf8();
    m_groups.push_back(std::move(group));
    const qsizetype place = qsizetype(m_groups.size()) - 1;
    m_places.insert(id, place);
    return place;
}

void CTrackReceiptGroups::AddItem(qsizetype place, const QString &name, bool qualifies)
{
    Group &group = m_groups[size_t(place)];
    group.receipt.items += name + QLatin1Char(';');
    group.qualifies = group.qualifies || qualifies;
}

// Sorts indexes and copies only qualifying receipts. Ids that differ in letter case alone have
// equal keys on the same day, and their mutual order is not set.
QList<TrackQueries::TRACK_RECEIPT> CTrackReceiptGroups::Sorted() const
{
    std::vector<size_t> order(m_groups.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return m_groups[a].order < m_groups[b].order; });
    QList<TrackQueries::TRACK_RECEIPT> sorted;
    for (size_t i : order)
        if (m_groups[i].qualifies)
            sorted.append(m_groups[i].receipt);
    return sorted;
}
