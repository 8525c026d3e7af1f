// The tracking query's lines gathered by receipt, whatever order they come
// in: each receipt once with its items' names in line order and whether one
// of its lines qualifies; the qualifying receipts by day, then id, as the
// server's collation orders them.
#pragma once

#include "trackqueries.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <vector>

class CTrackReceiptGroups
{
public:
    // Room for the lines a query returned.
    explicit CTrackReceiptGroups(int lines = 0);

    // The receipt's place; make() gives the receipt on its first line.
    qsizetype Find(const QByteArray &id, const QByteArray &date,
                   const std::function<TrackQueries::TRACK_RECEIPT()> &make);
    void AddItem(qsizetype place, const QString &name, bool qualifies);
    QList<TrackQueries::TRACK_RECEIPT> Sorted() const;

private:
    struct Group {
        TrackQueries::TRACK_RECEIPT receipt;
        QByteArray order;   // the day, then the id in capitals
        bool qualifies = false;
    };

    QHash<QByteArray, qsizetype> m_places;
    std::vector<Group> m_groups;
};
