// The kind of each patient's visit of a day in a range ("初" or "复"), for
// the detail log's lines. A year holds hundreds of thousands of visits: each
// is kept as the bytes of its day and patient in one packed block with a
// small entry beside it, not as a pair of strings of its own.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

class CVisitKinds
{
public:
    // In the statement's order: a later visit of the same day and patient wins.
    void Add(const QString &time, const QString &patient, bool first);
    // Once every visit is in: ordered for the look-ups.
    void Seal();
    // "初", "复" or empty; time: a text whose first ten characters are the day.
    QString KindOf(const QString &time, const QString &patient) const;
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Entry {
        uint32_t at;
        uint32_t length;
        bool first;
    };
    static QByteArray Key(const QString &time, const QString &patient);
    std::string_view KeyOf(const Entry &entry) const;

    QByteArray m_keys;
    std::vector<Entry> m_entries;
};
