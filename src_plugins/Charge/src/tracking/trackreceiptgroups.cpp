#include "trackreceiptgroups.h"

#include <algorithm>
#include <numeric>

qsizetype CTrackReceiptGroups::Find(const QByteArray &id, const QByteArray &date,
                                    const std::function<TrackQueries::TRACK_RECEIPT()> &make)
{
    const auto found = m_places.constFind(id);
    if (found != m_places.constEnd())
        return found.value();
    m_groups.push_back(Group{make(), date, false});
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

// Days are digits; ids compare without letter case, as the tables' collation does.
QList<TrackQueries::TRACK_RECEIPT> CTrackReceiptGroups::Sorted() const
{
    std::vector<size_t> order(m_groups.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const Group &x = m_groups[a];
        const Group &y = m_groups[b];
        if (x.date != y.date)
            return x.date < y.date;
        return x.receipt.id.compare(y.receipt.id, Qt::CaseInsensitive) < 0;
    });
    QList<TrackQueries::TRACK_RECEIPT> sorted;
    for (size_t i : order)
        if (m_groups[i].qualifies)
            sorted.append(m_groups[i].receipt);
    return sorted;
}
