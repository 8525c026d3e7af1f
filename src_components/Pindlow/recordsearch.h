// What the search edit searches and how: the number lists its owner sets
// (fields searched, filter fields, column widths, return field) and the walk
// over the records that picks the matches for a typed text.
//
// A record is one line of fields separated by '|', numbered from 1 in every
// setter; the last field runs to the end of the record. Records come from a
// caller's text block (UTF-8 records, each NUL-terminated, the block ending
// with an empty record) or from a list of strings.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

// A text block whose owner may move it and may keep an index over it: the
// search asks for the block at every search, and for the records that may
// hold a text when the index covers the fields searched.
class RecordBlock
{
public:
    virtual ~RecordBlock() = default;
    virtual const char *Block() const = 0;
    // Calls visit with every record (its first byte) that may hold the text
    // in one of the fields (0-based), in block order, until visit returns
    // false. False when the index cannot answer (the search walks instead).
    virtual bool Candidates(std::string_view text, const std::vector<int> &fields,
                            const std::function<bool(const char *)> &visit) const = 0;
    // The typed text in the form the records hold values in (an owner whose
    // writers rewrite some characters rewrites them here too).
    virtual QString TypedForm(const QString &typed) const { return typed; }
};

// The matches of a search back to back, as the records hold them (UTF-8 for
// a text block, UTF-16 for a list): a keystroke copies its matches without
// an allocation per record, and a filled one handed back to the next search
// keeps its room. Texts are made when asked for, a list row's cells only for
// the columns it shows.
class RecordMatches
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(qsizetype i) const;
    // The first `most` fields of match i (fewer in a shorter record), the
    // record's last one to its end.
    QStringList Fields(qsizetype i, int most) const;
    QStringList ToList() const;
    void swap(RecordMatches &other) noexcept
    {
        m_bytes.swap(other.m_bytes);
        m_text.swap(other.m_text);
        m_ends.swap(other.m_ends);
        std::swap(m_utf8, other.m_utf8);
    }

    // Filling: Begin, then the records in order.
    void Begin(bool utf8)
    {
        m_utf8 = utf8;
        m_ends.clear();
        m_bytes.resize(0);   // keeps the room of an earlier fill
        m_text.resize(0);
    }
    void Append(const char *record, qsizetype length)
    {
        m_bytes.append(record, length);
        m_ends.push_back(m_bytes.size());
    }
    void Append(const char16_t *record, qsizetype length)
    {
        m_text.append(QStringView(record, length));
        m_ends.push_back(m_text.size());
    }

private:
    qsizetype Start(qsizetype i) const { return i == 0 ? 0 : m_ends[size_t(i - 1)]; }

    QByteArray m_bytes;
    QString m_text;
    std::vector<qsizetype> m_ends;
    bool m_utf8 = false;
};

class RecordSearch
{
public:
    static constexpr int MaxFields = 16;
    static constexpr int NoField = -1;

    RecordSearch();

    // "3|4|2": the fields searched, in that order.
    void SetSearchOrder(const QString &numbers);
    // "7|8": the two fields one of which must contain the filter aim.
    void SetFilterString(const QString &numbers);
    // Empty: no filter.
    void SetFilterAim(const QString &aim) { m_filterAim = aim; }
    // "60|80|1|120": column widths in pixels; 0 ends the columns, 1 or less
    // hides a column.
    void SetWidthString(const QString &numbers);
    void SetNumOfReturn(int field) { m_returnField = field - 1; }

    // The matches for a typed text (already lowered): records whose first
    // matching search field begins with the text first, the last found
    // first, then the others in source order; at most maxMatches + 1.
    QStringList Search(const char *block, const QStringList *list, const QString &typed, int maxMatches) const;
    // The same matches in the same order, over the candidates of an indexed
    // block where it answers.
    QStringList Search(const RecordBlock &block, const QString &typed, int maxMatches) const;
    // The same two into matches (their previous content dropped).
    void Search(const char *block, const QStringList *list, const QString &typed, int maxMatches,
                RecordMatches &matches) const;
    void Search(const RecordBlock &block, const QString &typed, int maxMatches, RecordMatches &matches) const;

    // The return field of a chosen record: a middle field as it stands, the
    // last one without trailing white space, empty when the record is short.
    QString ReturnText(const QString &record) const;

    // The fields of a record (the last one to the end of the record).
    static QStringList Fields(const QString &record);
    static QList<QStringView> Fields(QStringView record);
    // A value as one field of a record: a '|' inside it becomes the
    // full-width bar, so it can never split the record.
    static QString FieldText(const QString &value);
    static QByteArray FieldText(const QByteArray &utf8);
    // Match position of a text in a field (0-based), or -1: see the .cpp.
    static int MatchField(const QString &record, const QString &text, int field);

    // Reads "a|b|c" into target (first reset to resetValue), storing each
    // number plus delta; returns how many entries were read.
    static int ParseNumberList(const QString &numbers, int *target, int capacity, int resetValue, int delta);

    int ReturnField() const { return m_returnField; }
    const std::array<int, MaxFields> &Widths() const { return m_widths; }
    const std::array<int, MaxFields> &SearchOrder() const { return m_order; }
    const std::array<int, 2> &FilterFields() const { return m_filterFields; }
    const QString &FilterAim() const { return m_filterAim; }

private:
    int m_returnField = 0;
    std::array<int, MaxFields> m_widths{};
    std::array<int, MaxFields> m_order{};
    std::vector<int> m_searched;   // m_order up to its first NoField
    std::array<int, 2> m_filterFields{};
    QString m_filterAim;
};
