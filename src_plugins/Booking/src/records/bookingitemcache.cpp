// Loading the item types and turning tag lists into names.
#include "bookingitemcache.h"

#include "bookingitemrecord.h"
#include "recordsetlease.h"

// Keeps one list of item types behind a mutex and resolves stored tags against it. Items() checks
// the list under the lock, queries the table with the lock released, then locks again to store the
// result; Names() works on the copy it returns. Put() and Remove() edit the list in memory only,
// and Reset() makes the next loading call read the table again.
std::vector<BookingItemType> CBookingItemCache::Items(bool load)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_loaded || !load)
            return m_items;
    }
    std::vector<BookingItemType> items;
    {
        CRecordsetLease recordset(m_busSend);
        if (!recordset)
            return {};
        if (recordset.Query(QStringLiteral("select * from booking_item")) > 0) {
            CBookingItemRecord record(recordset.Get());
            for (; !recordset->IsEOF(); recordset->MoveNext())
                items.push_back({record.GetId(), record.GetName(), record.GetTag(), record.GetDefLong(),
                                 record.GetColor(), record.GetType()});
        }
    }
    QMutexLocker lock(&m_mutex);
    // Two threads may both have run the query. The first to get here stores its rows; the other
    // drops its own and returns the stored list, including edits made since.
    if (!m_loaded) {
        m_items = std::move(items);
        m_loaded = true;
    }
    return m_items;
}

QString CBookingItemCache::Names(const QString &tags)
{
    if (tags.isEmpty())
        return {};
    const std::vector<BookingItemType> items = Items(true);
    QStringList pieces = tags.split(QLatin1Char(';'));
    // The split yields at least one piece, so there is one to remove; "01" without a ";" leaves
    // none and gives an empty result.
    pieces.removeLast(); // after the last ";"
    QStringList names;
    for (const QString &piece : std::as_const(pieces)) {
        const auto it = std::find_if(items.begin(), items.end(), [&](const BookingItemType &t) { return t.tag == piece; });
        names << (it == items.end() ? piece : it->name);
    }
    return names.join(QLatin1Char(';'));
}

void CBookingItemCache::Reset()
{
    QMutexLocker lock(&m_mutex);
    m_loaded = false;
    m_items.clear();
}

void CBookingItemCache::Put(const BookingItemType &item)
{
    QMutexLocker lock(&m_mutex);
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const BookingItemType &t) { return t.id == item.id; });
    if (it != m_items.end())
        *it = item;
    else
        m_items.push_back(item);
}

void CBookingItemCache::Remove(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_items, [&](const BookingItemType &t) { return t.id == id; });
}
